/*
 * Checks the operations on whole 800 x 600 frames of three bytes per pixel, stored blue, green,
 * red, along with colour lookup and the hand-over to the platform backend. The shift tests start
 * from a frame in which no two pixels are alike, so comparing single pixels shows where each one
 * came from.
 */
#include "gfx/Frame.h"

#include "platform/headless/Headless.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// A frame whose every pixel says where it is: blue = x mod 256, green = y mod 256,
// red = x / 256 + 16 * (y / 256).
void FillWithCoordinates(uint8_t* frame)
{
    for (int32_t y = 0; y < kScreenHeight; ++y)
        for (int32_t x = 0; x < kScreenWidth; ++x)
        {
            uint8_t* p = frame + size_t(y) * kFrameStride + size_t(x) * 3;
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            // x / 256 is at most 3, so it never runs into the y part. Pixel (799, 599) becomes 31,
            // 87, 35, the last being 3 + 16 * 2.
            p[2] = uint8_t(x / 256 + 16 * (y / 256));
        }
}

std::vector<uint8_t> Pixel(const uint8_t* frame, int32_t x, int32_t y)
{
    const uint8_t* p = frame + size_t(y) * kFrameStride + size_t(x) * 3;
    return {p[0], p[1], p[2]};
}
} // namespace

TEST(Frame, ClearFillAndCopy)
{
    cCanvas a, b;
    ASSERT_TRUE(a.Create());
    ASSERT_TRUE(b.Create());
    // The colour is given red first while the frame stores blue first, so 255 is expected in each
    // pixel's third byte.
    const uint8_t red[3] = {255, 0, 0};
    ASSERT_TRUE(FillFrame(a, red));
    for (size_t i = 0; i < kFrameBytes; i += 3)
        ASSERT_TRUE(a.header.pixels[i] == 0 && a.header.pixels[i + 1] == 0 && a.header.pixels[i + 2] == 255)
            << i;

    ASSERT_TRUE(CopyFrame(b, a));
    EXPECT_EQ(std::memcmp(a.header.pixels, b.header.pixels, kFrameBytes), 0);
    ClearFrame(b);
    EXPECT_EQ(std::vector<uint8_t>(b.header.pixels, b.header.pixels + kFrameBytes),
              std::vector<uint8_t>(kFrameBytes, 0));

    // A canvas without pixels has to be tolerated by all three calls; fill and copy report it,
    // whichever side of the copy it is on.
    cCanvas none;
    ClearFrame(none);
    EXPECT_FALSE(FillFrame(none, red));
    EXPECT_FALSE(CopyFrame(none, a));
    EXPECT_FALSE(CopyFrame(a, none));
}

TEST(Frame, ShiftMovesThePictureAndLeavesUncoveredStrips)
{
    std::vector<uint8_t> src(kFrameBytes), dst(kFrameBytes);
    FillWithCoordinates(src.data());

    ShiftFrame(dst.data(), src.data(), 0, 0);
    EXPECT_EQ(dst, src);

    // A positive dx moves the picture right, so column x takes source column x - 10 and 799 takes
    // 789. Columns 0 to 9 show the source unshifted.
    ShiftFrame(dst.data(), src.data(), 10, 0);
    EXPECT_EQ(Pixel(dst.data(), 10, 5), Pixel(src.data(), 0, 5));
    EXPECT_EQ(Pixel(dst.data(), 799, 5), Pixel(src.data(), 789, 5));
    for (int32_t x = 0; x < 10; ++x)
        EXPECT_EQ(Pixel(dst.data(), x, 7), Pixel(src.data(), x, 7));

    // Column x now takes x + 7 and row y takes y - 13, so (792, 599) comes from (799, 586). Before
    // this call dst held source pixel (785, 100) at (795, 100), so the strips must be written from
    // the source, not just left alone.
    ShiftFrame(dst.data(), src.data(), -7, 13);
    EXPECT_EQ(Pixel(dst.data(), 0, 13), Pixel(src.data(), 7, 0));
    EXPECT_EQ(Pixel(dst.data(), 792, 599), Pixel(src.data(), 799, 586));
    EXPECT_EQ(Pixel(dst.data(), 795, 100), Pixel(src.data(), 795, 100)); // right strip
    EXPECT_EQ(Pixel(dst.data(), 300, 12), Pixel(src.data(), 300, 12));   // top strip

    for (auto [dx, dy] :
         {std::pair{800, 0}, std::pair{0, -600}, std::pair{-5000, 3}, std::pair{INT32_MIN, INT32_MIN}})
    {
        // These offsets leave no overlap, so the whole source is expected unshifted. Zeroing dst
        // keeps the previous pass from satisfying the check. INT32_MIN has no positive counterpart
        // in 32 bits.
        std::fill(dst.begin(), dst.end(), 0);
        ShiftFrame(dst.data(), src.data(), dx, dy);
        EXPECT_EQ(dst, src) << dx << ", " << dy;
    }
}

// Shaking in place gives what shaking into another frame gives.
TEST(Frame, ShiftWithinOneFrameMatchesShiftIntoAnother)
{
    std::vector<uint8_t> src(kFrameBytes), expected(kFrameBytes), inPlace(kFrameBytes);
    FillWithCoordinates(src.data());
    // In place, pixels still to be read can be overwritten, so the copying order depends on the
    // direction. The four pairs cover every combination of signs.
    for (auto [dx, dy] : {std::pair{3, 4}, std::pair{-3, -4}, std::pair{5, -2}, std::pair{-6, 9}})
    {
        ShiftFrame(expected.data(), src.data(), dx, dy);
        std::memcpy(inPlace.data(), src.data(), kFrameBytes);
        ShiftFrame(inPlace.data(), inPlace.data(), dx, dy);
        EXPECT_EQ(inPlace, expected) << dx << ", " << dy;
    }
}

TEST(Frame, LookupColourIgnoresAsciiCase)
{
    uint8_t colour[3] = {1, 2, 3};
    for (const char* name : {"SKYBLUE", "skyblue", "SkyBlue"})
    {
        ASSERT_TRUE(LookupColour(name, colour)) << name;
        EXPECT_EQ(colour[0], 142);
        EXPECT_EQ(colour[1], 208);
        EXPECT_EQ(colour[2], 255);
    }
    ASSERT_TRUE(LookupColour("brown", colour));
    EXPECT_EQ(colour[2], 10);

    uint8_t kept[3] = {1, 2, 3};
    // A name has to match as a whole, so neither a prefix nor a longer name will do, and a failed
    // lookup leaves the caller's bytes as they were.
    for (const char* name : {"", "SKYBLUEX", "SKY", "GREY", "\x82\x60" /* Ａ */})
    {
        EXPECT_FALSE(LookupColour(name, kept)) << name;
        EXPECT_EQ(kept[0], 1);
        EXPECT_EQ(kept[1], 2);
        EXPECT_EQ(kept[2], 3);
    }
    EXPECT_FALSE(LookupColour(nullptr, kept));
}

TEST(Frame, PresentHandsTheCanvasOverAsItIs)
{
    struct sBackendScope
    {
        mPlatform::cHeadlessBackend backend;
        sBackendScope() { mPlatform::SetBackend(&backend); }
        // Unregisters the backend before the member is destroyed, also when an ASSERT leaves the
        // test early.
        ~sBackendScope() { mPlatform::SetBackend(nullptr); }
    } scope;
    mPlatform::cHeadlessBackend& backend = scope.backend;
    cCanvas canvas;
    // A canvas without pixels is refused before anything reaches the backend, so the frame count
    // stays at 0.
    EXPECT_FALSE(PresentCanvas(canvas));
    EXPECT_EQ(backend.framesPresented, 0u);

    ASSERT_TRUE(canvas.Create());
    FillWithCoordinates(canvas.header.pixels);
    EXPECT_TRUE(PresentCanvas(canvas));
    EXPECT_EQ(backend.framesPresented, 1u);
    EXPECT_EQ(backend.lastFrameWidth, 800);
    EXPECT_EQ(backend.lastFrameHeight, 600);
    EXPECT_EQ(backend.lastFrame,
              std::vector<uint8_t>(canvas.header.pixels, canvas.header.pixels + kFrameBytes));
}
