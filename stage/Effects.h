// Screen effects that take over the screen until they finish: a colour flash, a shake of
// the whole picture and a wipe that reveals the new stage in the order of a grey mask.
#pragma once

#include <cstdint>

// Fills the screen with a colour (red, green, blue) and shows the stage again, count times
// (clamped to 1..10).
void Flash(int32_t count, const uint8_t colour[3]);

// Shakes the stage picture: offsets sin(t * rate / duration) * amplitude on each axis.
bool Shake(int32_t xAmplitude, int32_t yAmplitude, int32_t xRate, int32_t yRate, int32_t durationMs);

// Reveals the new stage picture through the mask "img\<maskName>": hard switches each pixel
// when the sweep passes its mask level, soft blends over a band of 256 levels.
bool Wipe(const char* maskName, int32_t durationMs, bool soft);
