#include "platform/video/ChangedRows.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
constexpr int kWidth = 800, kHeight = 600;

std::vector<uint8_t> Converted(const std::vector<uint8_t>& bgr)
{
    std::vector<uint8_t> out(size_t(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y)
        mPlatform::BgrRowToXrgb(&bgr[size_t(y) * kWidth * 3], &out[size_t(y) * kWidth * 4], 0, kWidth);
    return out;
}

bool Covered(const std::vector<mPlatform::sChangedRect>& rects, int x, int y)
{
    for (const auto& r : rects)
        if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return true;
    return false;
}
} // namespace

// After a change of some pixels the surface shows the new frame exactly, every changed pixel
// lies in a rectangle, and the rectangles cover little more than the change: a typed glyph, a
// pixel at each edge and corner, a full row, and the whole frame.
TEST(ChangedRows, SurfaceShowsTheNewFrameAndTheRectanglesCoverTheChange)
{
    struct sCase
    {
        const char* name;
        int x, y, width, height;
        long maxArea;
    };
    const sCase cases[] = {
        {"glyph", 320, 430, 28, 28, 28 * 40},
        {"top left", 0, 0, 1, 1, 8},
        {"top right", kWidth - 1, 0, 1, 1, 8},
        {"bottom left", 0, kHeight - 1, 1, 1, 8},
        {"bottom right", kWidth - 1, kHeight - 1, 1, 1, 8},
        {"a row", 0, 301, kWidth, 1, kWidth},
        {"the gauge", 34, 276, 740, 110, 740L * 120},
        {"everything", 0, 0, kWidth, kHeight, long(kWidth) * kHeight},
    };
    std::mt19937 rng(21);
    std::vector<uint8_t> frame(size_t(kWidth) * kHeight * 3);
    for (auto& b : frame)
        b = uint8_t(rng());
    for (const sCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> surface = Converted(frame);
        std::vector<uint8_t> next = frame;
        for (int y = c.y; y < c.y + c.height; ++y)
            for (int x = c.x; x < c.x + c.width; ++x)
                next[(size_t(y) * kWidth + x) * 3 + size_t(rng() % 3)] ^= uint8_t(1 + rng() % 255);
        std::vector<mPlatform::sChangedRect> rects;
        mPlatform::UpdateChangedRows(next.data(), kWidth * 3, surface.data(), kWidth * 4, kWidth, kHeight,
                                     false, rects);
        EXPECT_EQ(surface, Converted(next));
        long area = 0;
        for (const auto& r : rects)
            area += long(r.width) * r.height;
        EXPECT_LE(area, c.maxArea);
        for (int y = c.y; y < c.y + c.height; ++y)
            for (int x = c.x; x < c.x + c.width; ++x)
                ASSERT_TRUE(Covered(rects, x, y)) << x << "," << y;
    }
}

// Nothing changed: no rectangle and no pixel written. A surface that does not show the last
// frame (whole) takes every pixel and one rectangle of the frame.
TEST(ChangedRows, UnchangedFrameGivesNothingAndWholeGivesTheFrame)
{
    std::vector<uint8_t> frame(size_t(kWidth) * kHeight * 3, 77);
    std::vector<uint8_t> surface = Converted(frame);
    std::vector<mPlatform::sChangedRect> rects;
    mPlatform::UpdateChangedRows(frame.data(), kWidth * 3, surface.data(), kWidth * 4, kWidth, kHeight, false,
                                 rects);
    EXPECT_TRUE(rects.empty());

    std::vector<uint8_t> stale(surface.size(), 0xEE);
    mPlatform::UpdateChangedRows(frame.data(), kWidth * 3, stale.data(), kWidth * 4, kWidth, kHeight, true,
                                 rects);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].width, kWidth);
    EXPECT_EQ(rects[0].height, kHeight);
    EXPECT_EQ(stale, surface);
}
