// Rain streaks, rain splashes and fireflies, drawn straight into the stage canvas.
#include "stage/Rain.h"

#include "stage/Anime.h"
#include "stage/Stage.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace mRainEffect
{

namespace
{

// Rows in one streak. The same number widens the range of start rows, so that streaks can enter
// from above the rectangle, and sets how far a slanted one may drift.
constexpr int32_t kStreakLength = 160;

// r mod n as a non-negative value; 0 when n is 0.
int64_t RandomBelow(int64_t n)
{
    // Returning here avoids a division by zero and leaves the generator where it was. A negative n
    // is accepted and yields 0 to |n| - 1.
    if (n == 0) return 0;
    const int64_t r = AnimeRandom() % n;
    return r < 0 ? -r : r;
}

// Address of the first of a pixel's three bytes, with rows packed without padding, or null off the
// canvas. Callers compute positions freely and rely on the null for cutting at the edges.
uint8_t* PixelAt(int64_t x, int64_t y)
{
    sImageHeader& canvas = gStageCanvas.header;
    if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) return nullptr;
    return canvas.pixels + (size_t(y) * size_t(canvas.width) + size_t(x)) * 3;
}

// Brightens a pixel toward white: byte x (224 - k) / 256 + k + 32.
void Brighten(int64_t x, int64_t y, int32_t k)
{
    // With k in 0..31 the sum fits a byte: 0 becomes k + 32, and 255 stays 255, as in 255 * 193 /
    // 256 + 31 + 32 = 192 + 63 for k = 31.
    uint8_t* p = PixelAt(x, y);
    if (!p) return;
    for (int i = 0; i < 3; ++i)
        p[i] = uint8_t(p[i] * (224 - k) / 256 + k + 32);
}

void AddGlow(int64_t x, int64_t y, int32_t a)
{
    uint8_t* p = PixelAt(x, y);
    if (!p || a <= 0) return;
    // The middle byte gains twice as much as its neighbours, which tints the glow. Each byte
    // saturates at 255 instead of wrapping to dark.
    p[0] = uint8_t(std::min(255, p[0] + a));
    p[1] = uint8_t(std::min(255, p[1] + 2 * a));
    p[2] = uint8_t(std::min(255, p[2] + a));
}

enum class eStamp
{
    Point,
    Small, // 3 x 3
    Large, // 5 x 5 without corners
};

struct sFirefly
{
    // Centre of the path. offsetMs shifts the clock of this firefly, so that those sharing a
    // centre do not move and glow in step.
    int32_t cx, cy;
    int32_t offsetMs;
    eStamp stamp;
};

constexpr sFirefly kFireflies[] = {
    {300, 200, 0, eStamp::Point},    {200, 100, 800, eStamp::Point},  {140, 120, 1200, eStamp::Point},
    {220, 180, 5000, eStamp::Point}, {260, 160, 8000, eStamp::Point}, {300, 280, 1000, eStamp::Small},
    {200, 300, 2000, eStamp::Small}, {140, 320, 4600, eStamp::Small}, {220, 340, 9000, eStamp::Small},
    {260, 360, 7200, eStamp::Small}, {300, 280, 0, eStamp::Large},    {200, 300, 1400, eStamp::Large},
    {140, 320, 1600, eStamp::Large}, {220, 340, 4000, eStamp::Large}, {260, 380, 9200, eStamp::Large},
};

int32_t Clamp(int32_t value, int32_t low, int32_t high)
{
    return value < low ? low : value > high ? high : value;
}

} // namespace

bool cRainTable::Allocate(int32_t points)
{
    Clear();
    if (points <= 0) return false;
    block.reset(new (std::nothrow) int32_t[size_t(points) * 2]);
    if (!block) return false;
    capacity = points;
    return true;
}

// Scans each column downwards for opaque pixels where drops can land. False means there is no
// usable picture or no memory, and the table then holds no points.
bool BuildSplashPoints(cRainTable& table, const cSprite& base)
{
    const int32_t w = base.header.width, h = base.header.height;
    table.Clear();
    if (w <= 0 || h <= 0 || !base.header.pixels) return false;
    // Room for four points per column on average; columns further left are served first.
    if (!table.Allocate(4 * w)) return false;
    for (int32_t x = 0; x < w; ++x)
    {
        int32_t gap = 0;
        for (int32_t y = 0; y < h; ++y)
        {
            // Only transparent pixels count the gap down, so a solid area gets one point at its
            // top. After a point, ten transparent pixels must pass: with rows 21 to 30 clear, an
            // opaque row 31 gets the next one.
            if (!base.IsOpaque(x, y))
                --gap;
            else if (gap < 1)
            {
                if (!table.Add(x, y)) return true;
                gap = 10;
            }
        }
    }
    return true;
}

void DrawRainStreaks(int32_t count, int32_t slant, const int32_t clip[4])
{
    if (!gStageCanvas.header.pixels) return;
    const int64_t left = clip[0], top = clip[1], right = clip[2], bottom = clip[3];
    // Rows per pixel of sideways drift: slant 0 gives 6, slant 2 gives 4, and 5 or more in either
    // direction gives 1. With slant 2, reach is 160 / 4 = 40 pixels.
    const int64_t g = std::max<int64_t>(1, 6 - std::llabs(int64_t(slant)));
    const int64_t reach = kStreakLength / g;
    count = std::min(count, kMaxRainStreaks);
    for (int32_t n = 0; n < count; ++n)
    {
        int64_t y0 = top + RandomBelow(bottom - top + kStreakLength) - kStreakLength / 2;
        int64_t y1 = y0 + kStreakLength;
        y0 = std::max<int64_t>(y0, 0);
        y1 = std::min<int64_t>(y1, 598);
        const int64_t x0 = left + RandomBelow(right - left);
        const int32_t k = int32_t(RandomBelow(32));
        // A positive slant drifts left and a negative one right, so streaks starting too near that
        // side are dropped. They are not drawn again elsewhere, so fewer than count may appear.
        if (slant > 0 && x0 < left + reach) continue;
        if (slant < 0 && x0 > right - reach) continue;
        const int64_t step = slant == 0 ? 0 : g + RandomBelow(2);
        // The pen goes down a row and one pixel left, touches, and comes back one pixel
        // right; on every step-th row a slanted streak is moved one pixel further.
        int64_t x = x0;
        // Rows to the next multiple of step, counted down instead of divided for each row.
        int64_t untilStep = step == 0 ? -1 : (step - y0 % step) % step;
        for (int64_t j = y0; j < y1; ++j)
        {
            if (untilStep == 0)
            {
                // With the x += 1 below, a positive slant nets one pixel left here. A negative
                // slant skips the usual step back and nets one pixel right.
                x += slant > 0 ? -2 : 0;
                untilStep = step;
            }
            else
                x -= 1;
            --untilStep;
            Brighten(x, j + 1, k);
            x += 1;
        }
    }
}

void DrawSplashes(int32_t x, int32_t y, const cRainTable& table, const int32_t clip[4])
{
    if (!gStageCanvas.header.pixels) return;
    const int64_t areaLeft = std::max(clip[0], 0), areaRight = std::min(clip[2], kScreenWidth - 1);
    const int64_t areaTop = std::max(clip[1], 0), areaBottom = std::min(clip[3], kScreenHeight - 1);
    for (int32_t i = 0; i < table.Count(); ++i)
    {
        int64_t sx = int64_t(table.X(i)) + x;
        // Splashes flicker 3 to 5 pixels above the stored surface point.
        const int64_t sy = int64_t(table.Y(i)) + y - 3 - RandomBelow(3);
        if (sx < areaLeft || sx >= areaRight || sy < areaTop || sy >= areaBottom) continue;
        // Three independent draws of falling brightness; each of the first two that hits moves the
        // next one pixel right. The area test above saw only the starting pixel, so PixelAt must
        // be asked again each time.
        if (RandomBelow(16) == 0)
        {
            if (uint8_t* p = PixelAt(sx, sy))
                for (int b = 0; b < 3; ++b)
                    p[b] = uint8_t(p[b] / 4 + 192);
            ++sx;
        }
        if (RandomBelow(8) == 0)
        {
            if (uint8_t* p = PixelAt(sx, sy))
                for (int b = 0; b < 3; ++b)
                    p[b] = uint8_t(p[b] / 2 + 128);
            ++sx;
        }
        if (RandomBelow(4) == 0)
        {
            if (uint8_t* p = PixelAt(sx, sy))
                for (int b = 0; b < 3; ++b)
                    p[b] = uint8_t(p[b] / 4 + p[b] / 2 + 64);
        }
    }
}

void DrawFireflies(uint32_t elapsedMs)
{
    if (!gStageCanvas.header.pixels) return;
    for (const sFirefly& fly : kFireflies)
    {
        const double u = double(elapsedMs) + fly.offsetMs;
        // The negative half of the sine is clamped to 0, so a firefly is dark for about half of
        // each 1.9 second cycle and peaks at 80.
        const int32_t v = Clamp(int32_t(80 * std::sin(u / 300)), 0, 255);
        const int32_t dx = int32_t(80 * std::sin(u / 1000));
        const int32_t dy = int32_t(60 * std::sin(u / 2000));
        switch (fly.stamp)
        {
        case eStamp::Point:
            AddGlow(Clamp(fly.cx + dx / 2, 0, 639), Clamp(fly.cy + dy / 2, 0, 479), v);
            break;
        case eStamp::Small:
        {
            // The margin of one pixel keeps the whole 3 x 3 stamp within 640 x 480. At v = 80 the
            // centre gains 80, the sides 20 and the corners 10.
            const int32_t x = Clamp(fly.cx + dx, 1, 638), y = Clamp(fly.cy + dy, 1, 478);
            static constexpr int32_t kWeights[3][3] = {{8, 4, 8}, {4, 1, 4}, {8, 4, 8}};
            for (int32_t row = 0; row < 3; ++row)
                for (int32_t col = 0; col < 3; ++col)
                    AddGlow(x + col - 1, y + row - 1, v / kWeights[row][col]);
            break;
        }
        case eStamp::Large:
        {
            const int32_t x = Clamp(fly.cx + dx, 2, 637), y = Clamp(fly.cy + dy, 2, 477);
            // Divisors of the brightness; 0 leaves the corner pixels alone.
            static constexpr int32_t kWeights[5][5] = {
                {0, 8, 4, 8, 0}, {8, 4, 2, 4, 8}, {4, 2, 1, 2, 4}, {8, 4, 2, 4, 8}, {0, 8, 4, 8, 0}};
            for (int32_t row = 0; row < 5; ++row)
                for (int32_t col = 0; col < 5; ++col)
                    if (kWeights[row][col] != 0) AddGlow(x + col - 2, y + row - 2, v / kWeights[row][col]);
            break;
        }
        }
    }
}

} // namespace mRainEffect

// Uses the layer's current clip rectangle, which clip statements in RunProgram overwrite, so a
// program run beforehand decides where splashes may show.
void DrawSplashes(int32_t layer, int32_t x, int32_t y)
{
    if (layer < 0 || layer >= kLayerCount) return;
    const mAnime::cAnimeData& data = gStage.layers[layer];
    mRainEffect::DrawSplashes(x, y, data.rain, data.clip);
}
