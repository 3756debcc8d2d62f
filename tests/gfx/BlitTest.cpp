#include "gfx/Blit.h"
#include "gfx/BlitKernels.h"
#include "gfx/Canvas.h"
#include "gfx/Frame.h"
#include "gfx/Sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
// An image whose buffers live in vectors, so a test can shape any header it needs.
struct sTestImage
{
    sTestImage(uint8_t type, int32_t width, int32_t height, uint8_t fill = 0)
        : bytes(size_t(width) * height * size_t(BytesPerPixelOf(type) ? BytesPerPixelOf(type) : 1), fill),
          palette(768, 0)
    {
        header.type = type;
        header.width = width;
        header.height = height;
        header.bytesPerPixel = BytesPerPixelOf(type);
        header.pixels = bytes.data();
        if (type == ImagePalette) header.palette = palette.data();
    }
    uint8_t* At(int32_t x, int32_t y)
    {
        return bytes.data() + (size_t(y) * header.width + x) * header.bytesPerPixel;
    }
    void FillPixel(const std::vector<uint8_t>& pixel)
    {
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = pixel[i % pixel.size()];
    }

    sImageHeader header;
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> palette;
};

struct sKernelCase
{
    const char* what;
    uint8_t dstType;
    uint8_t srcType;
    std::vector<uint8_t> src; // one source pixel
    std::vector<uint8_t> dst; // the destination pixel before
    std::vector<uint8_t> expected;
};

// Palette entry 5 is red 200, green 100, blue 50: luma (76*200 + 150*100 + 29*50) >> 8 = 123.
// The blended source is alpha 128, blue 200, green 10, red 255 (luma 104).
const sKernelCase kKernelCases[] = {
    {"grey from palette", 2, 1, {5}, {9}, {123}},
    {"grey from grey", 2, 2, {77}, {9}, {77}},
    {"grey from pure red", 2, 3, {0, 0, 255}, {9}, {75}},
    {"grey from pure blue", 2, 3, {255, 0, 0}, {9}, {28}},
    {"grey from white", 2, 3, {255, 255, 255}, {9}, {254}},
    {"grey from alpha 0", 2, 4, {0, 255, 255, 255}, {40}, {40}},
    {"grey from alpha 255", 2, 4, {255, 0, 0, 255}, {40}, {75}},
    {"grey from alpha 128", 2, 4, {128, 200, 10, 255}, {40}, {71}},
    {"colour from palette", 3, 1, {5}, {1, 2, 3}, {50, 100, 200}},
    {"colour from grey", 3, 2, {77}, {1, 2, 3}, {77, 77, 77}},
    {"colour from colour", 3, 3, {4, 5, 6}, {1, 2, 3}, {4, 5, 6}},
    {"colour from alpha 0", 3, 4, {0, 200, 10, 255}, {100, 20, 0}, {100, 20, 0}},
    {"colour from alpha 1", 3, 4, {1, 200, 10, 255}, {100, 20, 0}, {100, 19, 0}},
    {"colour from alpha 128", 3, 4, {128, 200, 10, 255}, {100, 20, 0}, {149, 14, 127}},
    {"colour from alpha 254 white on white", 3, 4, {254, 255, 255, 255}, {255, 255, 255}, {254, 254, 254}},
    {"colour from alpha 255", 3, 4, {255, 200, 10, 255}, {100, 20, 0}, {200, 10, 255}},
    {"layer from palette", 4, 1, {5}, {0, 1, 2, 3}, {255, 50, 100, 200}},
    {"layer from grey", 4, 2, {77}, {0, 1, 2, 3}, {255, 77, 77, 77}},
    {"layer from colour keeps clear alpha", 4, 3, {4, 5, 6}, {0, 1, 2, 3}, {0, 4, 5, 6}},
    {"layer from colour keeps set alpha", 4, 3, {4, 5, 6}, {99, 1, 2, 3}, {99, 4, 5, 6}},
    {"layer from alpha 0", 4, 4, {0, 200, 10, 255}, {7, 100, 20, 0}, {7, 100, 20, 0}},
    {"layer from alpha 128 over clear", 4, 4, {128, 200, 10, 255}, {0, 100, 20, 0}, {128, 149, 14, 127}},
    {"layer from alpha 128 over 100", 4, 4, {128, 200, 10, 255}, {100, 100, 20, 0}, {178, 149, 14, 127}},
    {"layer from alpha 128 over opaque", 4, 4, {128, 200, 10, 255}, {255, 100, 20, 0}, {255, 149, 14, 127}},
    {"layer from alpha 255", 4, 4, {255, 200, 10, 255}, {3, 100, 20, 0}, {255, 200, 10, 255}},
    {"mask from palette", 5, 1, {5}, {9}, {123}},
    {"mask from grey", 5, 2, {77}, {9}, {77}},
    {"mask from pure red", 5, 3, {0, 0, 255}, {9}, {75}},
    {"mask from alpha", 5, 4, {128, 200, 10, 255}, {9}, {128}},
    {"mask from alpha 0", 5, 4, {0, 200, 10, 255}, {9}, {0}},
};

void SetPaletteEntry5(sTestImage& image)
{
    image.palette[15] = 200;
    image.palette[16] = 100;
    image.palette[17] = 50;
}
} // namespace

// Each case is drawn as one pixel and as a row of 37, so that both the plain kernels and
// any vector form (which works on blocks of pixels) meet the same table.
TEST(Blit, KernelsFollowTheTable)
{
    for (const sKernelCase& c : kKernelCases)
        for (int32_t width : {1, 37})
        {
            SCOPED_TRACE(testing::Message() << c.what << ", width " << width);
            sTestImage src(c.srcType, width, 2);
            sTestImage dst(c.dstType, width + 2, 3);
            src.FillPixel(c.src);
            dst.FillPixel(c.dst);
            SetPaletteEntry5(src);
            ASSERT_TRUE(DrawRect(dst.header, src.header, 1, 1, width, 1, 0, 0));
            for (int32_t x = 0; x < width + 2; ++x)
                for (int32_t y = 0; y < 3; ++y)
                {
                    const bool drawn = y == 1 && x >= 1 && x <= width;
                    const std::vector<uint8_t> pixel(dst.At(x, y), dst.At(x, y) + dst.header.bytesPerPixel);
                    ASSERT_EQ(pixel, drawn ? c.expected : c.dst) << "at " << x << ", " << y;
                }
        }
}

TEST(Blit, PairsWithoutAKernelAreRefused)
{
    for (uint8_t srcType : {1, 2, 3, 4, 5})
    {
        sTestImage src(srcType, 4, 4, 200);
        sTestImage palette(ImagePalette, 4, 4, 3);
        EXPECT_FALSE(Draw(palette.header, src.header, 0, 0)) << int(srcType);
        EXPECT_EQ(palette.bytes, std::vector<uint8_t>(16, 3));
    }
    for (uint8_t dstType : {2, 3, 4, 5})
    {
        sTestImage dst(dstType, 4, 4, 3);
        sTestImage mask(ImageMask, 4, 4, 200);
        EXPECT_FALSE(Draw(dst.header, mask.header, 0, 0)) << int(dstType);
        EXPECT_EQ(dst.bytes, std::vector<uint8_t>(dst.bytes.size(), 3));
    }

    sTestImage dst(ImageBgr, 4, 4);
    sTestImage src(ImagePalette, 4, 4, 1);
    src.header.palette = nullptr;
    EXPECT_FALSE(Draw(dst.header, src.header, 0, 0));

    sTestImage noPixels(ImageBgr, 4, 4);
    noPixels.header.pixels = nullptr;
    EXPECT_FALSE(Draw(dst.header, noPixels.header, 0, 0));
    EXPECT_FALSE(Draw(noPixels.header, dst.header, 0, 0));
    sImageHeader empty;
    EXPECT_FALSE(Draw(empty, empty, 0, 0));

    // A header whose pixel size contradicts its type is not trusted.
    sTestImage wrong(ImageAbgr, 4, 4);
    wrong.header.type = ImageBgr;
    EXPECT_FALSE(Draw(dst.header, wrong.header, 0, 0));
}

// Clipping against every edge of both images matches a pixel-by-pixel reference that
// draws exactly the pixels lying inside both.
TEST(Blit, ClippingDrawsTheOverlapOfBothImages)
{
    struct sRect
    {
        int32_t dx, dy, w, h, sx, sy;
    };
    const sRect cases[] = {
        {0, 0, 8, 6, 0, 0},     {-3, 0, 8, 6, 0, 0},    {0, -2, 8, 6, 0, 0},  {15, 0, 8, 6, 0, 0},
        {0, 12, 8, 6, 0, 0},    {-3, -2, 30, 30, 0, 0}, {2, 3, 8, 6, -5, 0},  {2, 3, 8, 6, 0, -4},
        {-2, -1, 8, 6, -3, -2}, {4, 4, 3, 2, 2, 1},     {4, 4, 10, 10, 5, 4}, {20, 0, 8, 6, 0, 0},
        {0, 15, 8, 6, 0, 0},    {-8, 0, 8, 6, 0, 0},    {0, 0, 8, 6, 8, 0},   {0, 0, 0, 6, 0, 0},
        {0, 0, -4, 6, 0, 0},    {3, 3, 8, 6, -9, 0},    {19, 14, 8, 6, 0, 0}, {5, 5, 8, 6, 7, 5},
    };
    sTestImage src(ImageBgr, 8, 6);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 8; ++x)
        {
            src.At(x, y)[0] = uint8_t(x + 1);
            src.At(x, y)[1] = uint8_t(y + 1);
            src.At(x, y)[2] = 0xEE;
        }
    for (const sRect& r : cases)
    {
        SCOPED_TRACE(testing::Message() << "dx " << r.dx << " dy " << r.dy << " w " << r.w << " h " << r.h
                                        << " sx " << r.sx << " sy " << r.sy);
        sTestImage dst(ImageBgr, 20, 15);
        sTestImage expected(ImageBgr, 20, 15);
        for (int32_t j = 0; j < r.h; ++j)
            for (int32_t i = 0; i < r.w; ++i)
            {
                const int32_t x = r.dx + i, y = r.dy + j, sx = r.sx + i, sy = r.sy + j;
                if (x >= 0 && y >= 0 && x < 20 && y < 15 && sx >= 0 && sy >= 0 && sx < 8 && sy < 6)
                    std::copy(src.At(sx, sy), src.At(sx, sy) + 3, expected.At(x, y));
            }
        EXPECT_TRUE(DrawRect(dst.header, src.header, r.dx, r.dy, r.w, r.h, r.sx, r.sy));
        EXPECT_EQ(dst.bytes, expected.bytes);
    }
}

TEST(Blit, DrawingOnTheScreenClipsAtItsEdges)
{
    cCanvas canvas;
    ASSERT_TRUE(canvas.Create());
    std::fill(canvas.header.pixels, canvas.header.pixels + kFrameBytes, 0);
    cSprite square;
    ASSERT_TRUE(square.Create(ImageBgr, 100, 100));
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 100; ++x)
        {
            square.header.pixels[(y * 100 + x) * 3] = uint8_t(x);
            square.header.pixels[(y * 100 + x) * 3 + 1] = uint8_t(y);
            square.header.pixels[(y * 100 + x) * 3 + 2] = 1;
        }
    auto at = [&](int32_t x, int32_t y) { return canvas.header.pixels + (size_t(y) * 800 + x) * 3; };

    // Its lower-right 70 x 60 part lands at (0, 0).
    ASSERT_TRUE(Draw(canvas, square, -30, -40));
    EXPECT_EQ(at(0, 0)[0], 30);
    EXPECT_EQ(at(0, 0)[1], 40);
    EXPECT_EQ(at(69, 59)[0], 99);
    EXPECT_EQ(at(69, 59)[1], 99);
    EXPECT_EQ(at(70, 0)[2], 0);
    EXPECT_EQ(at(0, 60)[2], 0);

    ASSERT_TRUE(Draw(canvas, square, 790, 590));
    EXPECT_EQ(at(790, 590)[2], 1);
    EXPECT_EQ(at(799, 599)[0], 9);
    EXPECT_EQ(at(799, 599)[1], 9);
    EXPECT_EQ(at(789, 599)[2], 0);

    std::vector<uint8_t> before(canvas.header.pixels, canvas.header.pixels + kFrameBytes);
    EXPECT_TRUE(Draw(canvas, square, 800, 0));
    EXPECT_TRUE(Draw(canvas, square, 0, 600));
    EXPECT_TRUE(Draw(canvas, square, INT32_MIN, INT32_MAX));
    EXPECT_TRUE(DrawAnchored(canvas, square, INT32_MIN, INT32_MIN, 4));
    EXPECT_TRUE(DrawRect(canvas, square, 0, 0, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN));
    EXPECT_EQ(std::vector<uint8_t>(canvas.header.pixels, canvas.header.pixels + kFrameBytes), before);
}

TEST(Blit, AnchorsMoveThePosition)
{
    // A 5 x 3 picture drawn at (10, 10): where its top-left corner lands.
    const int32_t expected[][2] = {{10, 10}, {5, 10}, {8, 10}, {10, 7}, {5, 7},
                                   {8, 7},   {10, 9}, {5, 9},  {8, 9}};
    sTestImage src(ImageGrey, 5, 3, 255);
    for (int32_t anchor = -1; anchor <= 9; ++anchor)
    {
        sTestImage dst(ImageGrey, 20, 20);
        ASSERT_TRUE(DrawAnchored(dst.header, src.header, 10, 10, anchor));
        const int32_t* corner = (anchor >= 0 && anchor <= 8) ? expected[anchor] : expected[0];
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 20; ++x)
            {
                const bool inside =
                    x >= corner[0] && x < corner[0] + 5 && y >= corner[1] && y < corner[1] + 3;
                ASSERT_EQ(*dst.At(x, y), inside ? 255 : 0) << "anchor " << anchor << " at " << x << ", " << y;
            }
    }

    // Anchor 8 centres on the screen; anchor 4 puts the bottom-right pixel at (x-1, y-1).
    sTestImage screen(ImageGrey, 800, 600);
    sTestImage odd(ImageGrey, 7, 5, 1);
    *odd.At(6, 4) = 9;
    ASSERT_TRUE(DrawAnchored(screen.header, odd.header, 400, 300, 8));
    EXPECT_EQ(*screen.At(397, 298), 1);
    EXPECT_EQ(*screen.At(396, 298), 0);
    ASSERT_TRUE(DrawAnchored(screen.header, odd.header, 50, 60, 4));
    EXPECT_EQ(*screen.At(49, 59), 9);
}

// The vector kernels give the very bytes of the scalar ones on random images, with
// random rectangles so that every tail length and alignment occurs.
TEST(Blit, VectorKernelsMatchScalarKernels)
{
    std::mt19937 rng(12345);
    auto alpha = [&]() -> uint8_t
    {
        switch (rng() % 5)
        {
        case 0:
            return 0;
        case 1:
            return 255;
        default:
            return uint8_t(rng());
        }
    };
    int compared = 0;
    for (uint8_t dstType : {2, 3, 4, 5})
        for (uint8_t srcType : {1, 2, 3, 4})
        {
            const mBlitKernels::tKernel scalar = mBlitKernels::FindScalar(dstType, srcType);
            ASSERT_NE(scalar, nullptr);
            const mBlitKernels::tKernel preferred = mBlitKernels::FindVector(dstType, srcType);
            const mBlitKernels::tKernel ssse3 = mBlitKernels::FindSsse3(dstType, srcType);
            for (const mBlitKernels::tKernel vector : {preferred, ssse3 != preferred ? ssse3 : nullptr})
                for (int round = 0; vector && round < 200; ++round)
                {
                    const int32_t width = 1 + int32_t(rng() % 70), height = 1 + int32_t(rng() % 5);
                    sTestImage src(srcType, width, height);
                    for (size_t i = 0; i < src.bytes.size(); ++i)
                        src.bytes[i] = (srcType == ImageAbgr && i % 4 == 0) ? alpha() : uint8_t(rng());
                    // Runs of one alpha value make whole blocks clear or opaque.
                    if (srcType == ImageAbgr && round % 3 == 0)
                        for (size_t i = 0; i < src.bytes.size(); i += 4)
                            src.bytes[i] = (i / 4 / 8) % 2 ? 255 : 0;
                    sTestImage a(dstType, width + 3, height);
                    for (size_t i = 0; i < a.bytes.size(); ++i)
                        a.bytes[i] = (dstType == ImageAbgr && i % 4 == 0) ? alpha() : uint8_t(rng());
                    sTestImage b = a;
                    b.header.pixels = b.bytes.data();

                    mBlitKernels::sBlock block;
                    block.width = width - int32_t(rng() % width);
                    block.height = height;
                    block.srcStride = size_t(width) * src.header.bytesPerPixel;
                    block.dstStride = size_t(width + 3) * a.header.bytesPerPixel;
                    block.src = src.bytes.data();
                    block.palette = src.palette.data();
                    block.dst = a.bytes.data() + size_t(rng() % 4) * a.header.bytesPerPixel;
                    vector(block);
                    block.dst = b.bytes.data() + (block.dst - a.bytes.data());
                    scalar(block);
                    ASSERT_EQ(a.bytes, b.bytes)
                        << "pair " << int(dstType) << " <- " << int(srcType) << ", round " << round;
                    ++compared;
                }
        }
    if (compared == 0) GTEST_SKIP() << "no vector kernels on this processor";
}

namespace
{
// A vector kernel and the destination type it draws onto from type 4.
struct sVectorKernel
{
    uint8_t dstType;
    mBlitKernels::tKernel kernel;
    const char* name;
};

// Every vector form this processor can run: the one Draw takes and the SSSE3 one.
std::vector<sVectorKernel> VectorKernels()
{
    std::vector<sVectorKernel> kernels;
    for (uint8_t dstType : {2, 3, 4, 5})
    {
        const mBlitKernels::tKernel preferred = mBlitKernels::FindVector(dstType, ImageAbgr);
        const mBlitKernels::tKernel ssse3 = mBlitKernels::FindSsse3(dstType, ImageAbgr);
        if (preferred) kernels.push_back({dstType, preferred, "preferred"});
        if (ssse3 && ssse3 != preferred) kernels.push_back({dstType, ssse3, "SSSE3"});
    }
    return kernels;
}

// Draws a type-4 source with the given alpha bytes (random colours) at (x, y), clipped,
// onto equal destinations filled with random bytes: through the vector kernel and through
// the scalar one, and, where Draw takes this vector kernel, through Draw as well. All must
// come out byte for byte the same.
void ExpectDrawMatchesScalar(const sVectorKernel& vector, int32_t width, int32_t height,
                             const std::vector<uint8_t>& alphas, int32_t x, int32_t y, std::mt19937& rng,
                             const std::string& what)
{
    sTestImage src(ImageAbgr, width, height);
    for (size_t i = 0; i < src.bytes.size(); ++i)
        src.bytes[i] = i % 4 == 0 ? alphas[i / 4] : uint8_t(rng());
    // Odd sizes, so that no row of the destination ends where a group of pixels would.
    sTestImage viaScalar(vector.dstType, 61, 7);
    for (size_t i = 0; i < viaScalar.bytes.size(); ++i)
    {
        const uint32_t r = rng();
        // Layer destinations meet clear, opaque and partial alphas of their own.
        viaScalar.bytes[i] =
            (vector.dstType == ImageAbgr && i % 4 == 0 && r % 3 != 0) ? uint8_t(r % 2 ? 255 : 0) : uint8_t(r);
    }
    sTestImage viaVector = viaScalar, viaDraw = viaScalar;
    viaVector.header.pixels = viaVector.bytes.data();
    viaDraw.header.pixels = viaDraw.bytes.data();

    const int32_t sx = std::max(0, -x), sy = std::max(0, -y), dx = std::max(0, x), dy = std::max(0, y);
    const int32_t w = std::min(width - sx, viaScalar.header.width - dx);
    const int32_t h = std::min(height - sy, viaScalar.header.height - dy);
    if (w > 0 && h > 0)
    {
        mBlitKernels::sBlock block;
        block.width = w;
        block.height = h;
        block.srcStride = size_t(width) * 4;
        block.dstStride = size_t(viaScalar.header.width) * viaScalar.header.bytesPerPixel;
        block.src = src.bytes.data() + size_t(sy) * block.srcStride + size_t(sx) * 4;
        block.dst = viaScalar.At(dx, dy);
        mBlitKernels::FindScalar(vector.dstType, ImageAbgr)(block);
        block.dst = viaVector.At(dx, dy);
        vector.kernel(block);
    }
    ASSERT_EQ(viaVector.bytes, viaScalar.bytes)
        << vector.name << ", " << what << " at (" << x << ", " << y << ")";
    if (vector.kernel != mBlitKernels::FindVector(vector.dstType, ImageAbgr)) return;
    ASSERT_TRUE(Draw(viaDraw.header, src.header, x, y)) << what;
    ASSERT_EQ(viaDraw.bytes, viaScalar.bytes) << "Draw, " << what << " at (" << x << ", " << y << ")";
}
} // namespace

// Pictures of figures are long runs of alpha 0 and 255 with a few blended pixels between:
// the vector kernels skip and copy whole groups there, so runs must give the scalar bytes
// wherever they start and end, including partial alphas next to the extremes, rows whose
// width is no multiple of a group, and sources clipped at every edge.
TEST(Blit, VectorKernelsMatchScalarOnRunsOfClearAndOpaque)
{
    const std::vector<sVectorKernel> kernels = VectorKernels();
    if (kernels.empty()) GTEST_SKIP() << "no vector kernels on this processor";
    std::mt19937 rng(777);
    const uint8_t partials[] = {1, 2, 127, 128, 253, 254};
    for (const sVectorKernel& vector : kernels)
        for (int round = 0; round < 150; ++round)
        {
            const int32_t width = 1 + int32_t(rng() % 90), height = 1 + int32_t(rng() % 6);
            std::vector<uint8_t> alphas;
            while (alphas.size() < size_t(width) * height)
            {
                const uint32_t kind = rng() % 3;
                const uint8_t value = kind == 0 ? 0 : kind == 1 ? 255 : partials[rng() % 6];
                alphas.insert(alphas.end(), 1 + rng() % 40, value);
            }
            alphas.resize(size_t(width) * height);
            const int32_t x = int32_t(rng() % 90) - 40, y = int32_t(rng() % 12) - 5;
            ASSERT_NO_FATAL_FAILURE(ExpectDrawMatchesScalar(vector, width, height, alphas, x, y, rng,
                                                            "runs, round " + std::to_string(round)));
        }
}

// A short run of one alpha inside a row of another, at every start in a row of two
// groups and a tail, and with the row clipped on the left so that the groups fall
// elsewhere in the source.
TEST(Blit, VectorKernelsMatchScalarOnMixedGroupsAtEveryAlignment)
{
    const std::vector<sVectorKernel> kernels = VectorKernels();
    if (kernels.empty()) GTEST_SKIP() << "no vector kernels on this processor";
    std::mt19937 rng(4242);
    const int32_t width = 21, height = 2;
    for (const sVectorKernel& vector : kernels)
        for (uint8_t base : {0, 255, 100})
            for (uint8_t odd : {0, 1, 254, 255})
                for (int32_t length : {1, 3, 8})
                    for (int32_t start = 0; start < width; ++start)
                        for (int32_t x : {0, -3, 5})
                        {
                            if (odd == base) continue;
                            std::vector<uint8_t> alphas(size_t(width) * height, base);
                            for (int32_t row = 0; row < height; ++row)
                                for (int32_t i = start; i < std::min(width, start + length); ++i)
                                    alphas[size_t(row) * width + i] = odd;
                            const std::string what = "alpha " + std::to_string(odd) + " in " +
                                                     std::to_string(base) + ", " + std::to_string(length) +
                                                     " from " + std::to_string(start);
                            ASSERT_NO_FATAL_FAILURE(
                                ExpectDrawMatchesScalar(vector, width, height, alphas, x, 1, rng, what));
                        }
}

// A typing frame draws anew only some rows of the screen: the stage's rows, then the box over
// them. Band by band, in any order and at any placement of the box, that must give the very
// bytes of the whole frame drawn at once.
TEST(Blit, RowBandsGiveTheWholeFramesBytes)
{
    cCanvas stage, whole, banded;
    ASSERT_TRUE(stage.Create() && whole.Create() && banded.Create());
    uint32_t seed = 12345;
    auto next = [&seed]
    {
        seed = seed * 1103515245u + 12345u;
        return uint8_t(seed >> 16);
    };
    for (size_t i = 0; i < kFrameBytes; ++i)
        stage.header.pixels[i] = next();
    // Translucent, clear and opaque runs, as a message box with text has.
    sTestImage box(ImageAbgr, 750, 200);
    for (size_t i = 0; i < box.bytes.size(); i += 4)
    {
        const uint8_t kind = next() % 4;
        box.bytes[i] = kind == 0 ? 0 : kind == 1 ? 255 : next();
        box.bytes[i + 1] = next(), box.bytes[i + 2] = next(), box.bytes[i + 3] = next();
    }
    struct sBand
    {
        int32_t top, bottom;
    };
    const sBand bands[] = {{400, 437}, {0, 1},     {590, 700}, {-20, 30}, {437, 500},
                           {380, 400}, {100, 380}, {500, 590}, {30, 100}};
    for (const int32_t y : {380, 24, -50, 480, 600, -200})
    {
        ASSERT_TRUE(CopyFrame(whole, stage));
        ASSERT_TRUE(Draw(whole, box.header, 24, y));
        // The screen as the frame before left it: something else entirely.
        std::fill(banded.header.pixels, banded.header.pixels + kFrameBytes, uint8_t(7));
        for (const sBand& band : bands)
        {
            ASSERT_TRUE(CopyFrameRows(banded, stage, band.top, band.bottom));
            ASSERT_TRUE(DrawRows(banded, box.header, 24, y, band.top, band.bottom));
        }
        EXPECT_EQ(std::memcmp(whole.header.pixels, banded.header.pixels, kFrameBytes), 0) << "box at y " << y;
    }
    // Rows outside the frame or an empty band change nothing.
    const std::vector<uint8_t> before(banded.header.pixels, banded.header.pixels + kFrameBytes);
    EXPECT_TRUE(CopyFrameRows(banded, whole, 600, 900));
    EXPECT_TRUE(CopyFrameRows(banded, whole, 50, 50));
    EXPECT_TRUE(DrawRows(banded, box.header, 24, 0, 300, 600));
    EXPECT_TRUE(DrawRows(banded, box.header, 24, INT32_MAX, INT32_MIN, INT32_MAX));
    EXPECT_EQ(std::memcmp(before.data(), banded.header.pixels, kFrameBytes), 0);
    cCanvas empty;
    EXPECT_FALSE(CopyFrameRows(empty, stage, 0, 10));
}
