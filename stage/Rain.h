// Rain and fireflies: drawn straight into the stage canvas by layer programs while the
// layer is composed, so they are redrawn every frame.
#pragma once

#include "gfx/Sprite.h"
#include "stage/RainTable.h"

#include <cstdint>

namespace mRainEffect
{

// Fills the table with the top edge of every solid run of each column of the base that
// starts the column or follows at least ten clear pixels; at most 4 x width points. False
// for an empty base or when the table cannot be allocated.
bool BuildSplashPoints(cRainTable& table, const cSprite& base);
// Streaks drawn per frame at most: heavy rain is a few thousand, and each costs 160 pixel
// writes, so a larger count from a definition would hold the frame loop for seconds. The
// makers' lint reports a larger count.
constexpr int32_t kMaxRainStreaks = 4000;

// count bright streaks (at most kMaxRainStreaks) thrown at random over the clip rectangle
// (left, top, right, bottom); slant 0 falls straight, a positive slant drifts left, a
// negative one right.
void DrawRainStreaks(int32_t count, int32_t slant, const int32_t clip[4]);
// Flickers the table's splash points with the base picture placed at (x, y).
void DrawSplashes(int32_t x, int32_t y, const cRainTable& table, const int32_t clip[4]);
// The fifteen fireflies elapsedMs after the program's time base.
void DrawFireflies(uint32_t elapsedMs);

} // namespace mRainEffect
