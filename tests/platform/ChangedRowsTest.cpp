#include "platform/video/ChangedRows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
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

// Every span of a row is converted by the formula (blue, green, red bytes into 0x00RRGGBB
// words), whatever its start and length, and nothing outside it is written; the row is read
// from a buffer of exactly its size, so a vector step that reads past it shows under ASan.
TEST(ChangedRows, RowSpansAreConvertedExactlyAndNothingElse)
{
    const int spans[][2] = {
        {0, kWidth},           {1, kWidth - 1},      {0, 9},   {0, 10}, {3, 13}, {5, 6}, {7, 7},
        {kWidth - 11, kWidth}, {kWidth - 1, kWidth}, {17, 530}};
    std::mt19937 rng(5);
    for (const auto& span : spans)
    {
        SCOPED_TRACE(std::to_string(span[0]) + ".." + std::to_string(span[1]));
        const int to = span[1];
        std::vector<uint8_t> row(size_t(to) * 3);
        for (auto& b : row)
            b = uint8_t(rng());
        std::vector<uint8_t> out(size_t(kWidth) * 4, 0xAB);
        mPlatform::BgrRowToXrgb(row.data(), out.data(), span[0], to);
        for (int x = 0; x < kWidth; ++x)
        {
            const bool inside = x >= span[0] && x < to;
            const uint8_t* p = &out[size_t(x) * 4];
            const uint8_t want[4] = {
                inside ? row[size_t(x) * 3] : uint8_t(0xAB), inside ? row[size_t(x) * 3 + 1] : uint8_t(0xAB),
                inside ? row[size_t(x) * 3 + 2] : uint8_t(0xAB), inside ? uint8_t(0) : uint8_t(0xAB)};
            ASSERT_EQ(0, std::memcmp(p, want, 4)) << "pixel " << x;
        }
    }
}

// The helpers of a row converter convert what the caller alone would, frame after frame (a
// piece left from the frame before would show as an old pixel): the whole frame, large and
// small rectangles, overlapping ones, none. Also run under TSan.
TEST(ChangedRows, ConverterWithHelpersWritesWhatOneThreadWrites)
{
    using mPlatform::sChangedRect;
    const std::vector<std::vector<sChangedRect>> jobs = {
        {{0, 0, kWidth, kHeight}},
        {{0, 0, kWidth, 300}, {100, 250, 500, 350}},
        {{320, 430, 28, 28}},
        {},
        {{0, 0, kWidth, kHeight}, {0, 0, kWidth, kHeight}},
        {{1, 3, 799, 597}},
    };
    mPlatform::cRowConverter converter(3);
    std::mt19937 rng(9);
    std::vector<uint8_t> frame(size_t(kWidth) * kHeight * 3);
    std::vector<uint8_t> ours(size_t(kWidth) * kHeight * 4, 0), want = ours;
    for (int round = 0; round < 3; ++round)
        for (size_t j = 0; j < jobs.size(); ++j)
        {
            SCOPED_TRACE("round " + std::to_string(round) + ", job " + std::to_string(j));
            for (auto& b : frame)
                b = uint8_t(rng());
            converter.Convert(frame.data(), kWidth * 3, ours.data(), kWidth * 4, jobs[j]);
            mPlatform::ConvertRects(frame.data(), kWidth * 3, want.data(), kWidth * 4, jobs[j]);
            ASSERT_EQ(ours, want);
        }
}

// Finding the changes gives the rectangles that updating gives and writes nothing.
TEST(ChangedRows, FindingTheChangesWritesNothing)
{
    std::mt19937 rng(13);
    std::vector<uint8_t> frame(size_t(kWidth) * kHeight * 3);
    for (auto& b : frame)
        b = uint8_t(rng());
    const std::vector<uint8_t> shown = Converted(frame);
    for (int y = 100; y < 140; ++y)
        frame[(size_t(y) * kWidth + 300 + y) * 3] ^= 0x40;
    frame[(size_t(kHeight - 1) * kWidth + kWidth - 1) * 3 + 2] ^= 1;
    std::vector<mPlatform::sChangedRect> found, updated;
    mPlatform::FindChangedRows(frame.data(), kWidth * 3, shown.data(), kWidth * 4, kWidth, kHeight, found);
    std::vector<uint8_t> surface = shown;
    mPlatform::UpdateChangedRows(frame.data(), kWidth * 3, surface.data(), kWidth * 4, kWidth, kHeight, false,
                                 updated);
    ASSERT_EQ(found.size(), updated.size());
    for (size_t i = 0; i < found.size(); ++i)
    {
        EXPECT_EQ(found[i].x, updated[i].x);
        EXPECT_EQ(found[i].y, updated[i].y);
        EXPECT_EQ(found[i].width, updated[i].width);
        EXPECT_EQ(found[i].height, updated[i].height);
    }
    EXPECT_EQ(surface, Converted(frame));
}
