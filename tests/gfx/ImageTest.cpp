/*
 * Covers the image records behind sprites, canvases and masks, first without files and then by
 * loading PNG files. The ImageRecord tests create, fill, clear, free and probe records directly.
 * The ImageFiles tests build PNG bytes, write them as loose files or into an archive, and load
 * them by name. Throughout, a record that was freed or failed to load must be wholly empty, and
 * colour pixels are stored in reverse order: blue, green, red for type 3 and alpha, blue, green,
 * red for type 4.
 */
#include "gfx/Canvas.h"
#include "gfx/GfxFixture.h"
#include "gfx/Mask.h"
#include "gfx/PngDecode.h"
#include "gfx/PngTestFiles.h"
#include "gfx/Sprite.h"
#include "support/ArchiveWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

using namespace mPngTest;

namespace
{
// Every field has to be back to zero or null, so a stale size or pointer left by a failed call is
// caught.
bool IsEmpty(const sImageHeader& h)
{
    return h.type == 0 && h.width == 0 && h.height == 0 && h.bytesPerPixel == 0 && !h.palette && !h.pixels;
}

std::string PictureFile(uint8_t colourType, uint32_t width, uint32_t height,
                        const std::vector<uint8_t>& samples, const std::vector<uint8_t>& palette = {})
{
    sPngPlan plan;
    plan.colourType = colourType;
    plan.width = width;
    plan.height = height;
    plan.samples = samples;
    plan.palette = palette;
    // In PNG, filter 1 is Sub and filter 4 is Paeth. Both store differences from neighbouring
    // bytes, so the samples come back right only if the decoder undoes them.
    plan.filters = {1, 4};
    return Build(plan);
}
} // namespace

class ImageFiles : public cGfxFixture
{
};

TEST(ImageRecord, CreateAcceptsOnlyColourTypes)
{
    cSprite sprite;
    ASSERT_TRUE(sprite.Create(3, 10, 2));
    EXPECT_EQ(sprite.header.type, 3);
    EXPECT_EQ(sprite.header.bytesPerPixel, 3);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(sprite.header.pixels) % 8, 0u);
    // 10 x 2 pixels of 3 bytes make 60 bytes, all zero after Create.
    EXPECT_EQ(std::vector<uint8_t>(sprite.header.pixels, sprite.header.pixels + 60),
              std::vector<uint8_t>(60, 0));

    ASSERT_TRUE(sprite.Create(4, 3, 3));
    EXPECT_EQ(sprite.header.bytesPerPixel, 4);
    EXPECT_EQ(sprite.header.pixels[35], 0);

    // Types 1, 2 and 5 do occur in records, but through Load or cMask, not through this call. A
    // good record is made first each time, so a refusal must also drop the old picture.
    for (uint8_t type : {0, 1, 2, 5, 6})
    {
        sprite.Create(3, 4, 4);
        EXPECT_FALSE(sprite.Create(type, 4, 4)) << int(type);
        EXPECT_TRUE(IsEmpty(sprite.header)) << int(type);
    }
    EXPECT_FALSE(sprite.Create(3, 0, 4));
    EXPECT_FALSE(sprite.Create(3, 4, -1));
    // This would need 40,000,000,000 bytes. Worked out in 32 bits, the size would wrap to
    // 1,345,294,336 and look possible.
    EXPECT_FALSE(sprite.Create(4, 100000, 100000));
    EXPECT_TRUE(IsEmpty(sprite.header));
}

TEST(ImageRecord, FreeAndClearOnEmptyRecordsDoNothing)
{
    cSprite sprite;
    sprite.Free();
    sprite.Clear();
    EXPECT_TRUE(IsEmpty(sprite.header));
    cMask mask;
    mask.Clear();
    mask.Free();
    EXPECT_TRUE(IsEmpty(mask.header));

    ASSERT_TRUE(sprite.Create(4, 2, 2));
    sprite.header.pixels[5] = 9;
    // Clear zeroes the pixels and keeps the size, while Free empties the whole record.
    sprite.Clear();
    EXPECT_EQ(sprite.header.pixels[5], 0);
    EXPECT_EQ(sprite.header.width, 2);
    sprite.Free();
    EXPECT_TRUE(IsEmpty(sprite.header));
}

TEST(ImageRecord, FillSetsEveryPixelOfEverySize)
{
    // Fill stores these bytes in the order given, without swapping channels; a type 3 sprite uses
    // only the first three.
    const uint8_t colour[4] = {1, 2, 3, 4};
    struct sCase
    {
        uint8_t type;
        int32_t width, height;
    };
    // One pixel, sizes that are not a power of two, a full page.
    for (const sCase& c : {sCase{3, 1, 1}, sCase{3, 7, 5}, sCase{4, 3, 3}, sCase{4, 640, 480}})
    {
        cSprite sprite;
        ASSERT_TRUE(sprite.Create(c.type, c.width, c.height));
        sprite.Fill(colour);
        const int32_t bpp = sprite.header.bytesPerPixel;
        int32_t wrong = 0;
        // Each comparison adds 0 or 1, so a bad fill gives one failure with a count, not one for
        // each byte.
        for (int32_t i = 0; i < c.width * c.height * bpp; ++i)
            wrong += sprite.header.pixels[i] != colour[i % bpp];
        EXPECT_EQ(wrong, 0) << c.width << "x" << c.height << " type " << int(c.type);
    }
    cSprite empty;
    empty.Fill(colour);
    EXPECT_TRUE(IsEmpty(empty.header));
}

TEST(ImageRecord, CanvasAndMaskAreScreenSized)
{
    cCanvas canvas;
    ASSERT_TRUE(canvas.Create());
    EXPECT_EQ(canvas.header.type, 3);
    EXPECT_EQ(canvas.header.width, 800);
    EXPECT_EQ(canvas.header.height, 600);
    EXPECT_EQ(canvas.header.bytesPerPixel, 3);
    EXPECT_EQ(canvas.header.palette, nullptr);
    canvas.Free();
    EXPECT_TRUE(IsEmpty(canvas.header));

    cMask mask;
    ASSERT_TRUE(mask.Create());
    EXPECT_EQ(mask.header.type, 5);
    EXPECT_EQ(mask.header.bytesPerPixel, 1);
    // The mask has one byte per pixel, so 800 x 600 makes 479999 the last index.
    mask.header.pixels[479999] = 7;
    mask.Clear();
    EXPECT_EQ(mask.header.pixels[479999], 0);
}

TEST(ImageRecord, IsOpaqueFollowsTheType)
{
    cSprite rgba;
    ASSERT_TRUE(rgba.Create(4, 3, 2));
    rgba.header.pixels[0 * 4] = 1;   // (0, 0) barely visible
    // Pixel (1, 1) of a sprite 3 wide is number 1 * 3 + 1 = 4, and its alpha is the first of its
    // four bytes. Any alpha above zero counts as opaque, even 1.
    rgba.header.pixels[4 * 4] = 255; // (1, 1)
    EXPECT_TRUE(rgba.IsOpaque(0, 0));
    EXPECT_FALSE(rgba.IsOpaque(1, 0));
    EXPECT_TRUE(rgba.IsOpaque(1, 1));
    // Without a range check, (3, 0) would read pixel 3, which is really (0, 1). Points outside
    // count as clear.
    EXPECT_FALSE(rgba.IsOpaque(3, 0));
    EXPECT_FALSE(rgba.IsOpaque(0, 2));
    EXPECT_FALSE(rgba.IsOpaque(-1, 0));

    cSprite rgb;
    // Type 3 has no alpha, so every point inside is opaque, even in the black picture that Create
    // leaves.
    ASSERT_TRUE(rgb.Create(3, 3, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_TRUE(rgb.IsOpaque(x, y));
    EXPECT_FALSE(rgb.IsOpaque(3, 1));
    EXPECT_FALSE(rgb.IsOpaque(2, 2));

    cSprite empty;
    EXPECT_FALSE(empty.IsOpaque(0, 0));
}

TEST_F(ImageFiles, SpriteLoadsPicturesOfEveryType)
{
    // The first argument is PNG's own colour type, numbered differently from the sprite's: 0 grey
    // loads as 2, 2 RGB as 3, 6 RGBA as 4 and 3 palette as 1.
    WritePicture("grey.png", PictureFile(0, 2, 2, {0, 50, 100, 255}));
    WritePicture("rgb.png", PictureFile(2, 2, 1, {1, 2, 3, 4, 5, 6}));
    WritePicture("rgba.png", PictureFile(6, 1, 2, {1, 2, 3, 0, 4, 5, 6, 7}));
    WritePicture("pal.png", PictureFile(3, 3, 1, {0, 1, 1}, {10, 20, 30, 40, 50, 60}));

    cSprite sprite;
    ASSERT_TRUE(sprite.Load("Grey.PNG")); // names fold to lower case
    EXPECT_EQ(sprite.header.type, 2);
    EXPECT_EQ(std::vector<uint8_t>(sprite.header.pixels, sprite.header.pixels + 4),
              (std::vector<uint8_t>{0, 50, 100, 255}));

    ASSERT_TRUE(sprite.Load("rgb.png"));
    EXPECT_EQ(sprite.header.type, 3);
    EXPECT_EQ(std::vector<uint8_t>(sprite.header.pixels, sprite.header.pixels + 6),
              (std::vector<uint8_t>{3, 2, 1, 6, 5, 4}));

    // Alpha moves to the front and the colours turn round, so 1, 2, 3, 0 in the file becomes 0, 3,
    // 2, 1.
    ASSERT_TRUE(sprite.Load("rgba.png"));
    EXPECT_EQ(sprite.header.type, 4);
    EXPECT_EQ(std::vector<uint8_t>(sprite.header.pixels, sprite.header.pixels + 8),
              (std::vector<uint8_t>{0, 3, 2, 1, 7, 6, 5, 4}));
    EXPECT_FALSE(sprite.IsOpaque(0, 0));
    EXPECT_TRUE(sprite.IsOpaque(0, 1));

    ASSERT_TRUE(sprite.Load("pal.png"));
    EXPECT_EQ(sprite.header.type, 1);
    ASSERT_NE(sprite.header.palette, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(sprite.header.palette) % 8, 0u);
    // Unlike pixels, palette entries keep the file's red, green, blue order. The file has two
    // entries, and those after them are zero.
    EXPECT_EQ(std::vector<uint8_t>(sprite.header.palette, sprite.header.palette + 9),
              (std::vector<uint8_t>{10, 20, 30, 40, 50, 60, 0, 0, 0}));
    // In a palette picture index 0 is clear, although its colour here is 10, 20, 30.
    EXPECT_FALSE(sprite.IsOpaque(0, 0));
    EXPECT_TRUE(sprite.IsOpaque(1, 0));
    EXPECT_TRUE(Log().empty());
}

TEST_F(ImageFiles, FailedLoadLeavesTheRecordEmpty)
{
    const std::string good = PictureFile(2, 4, 4, std::vector<uint8_t>(48, 77));
    // The end chunk takes 12 bytes, so cutting 20 also removes the CRC before it and the last 4
    // bytes of image data.
    WritePicture("cut.png", good.substr(0, good.size() - 20));
    WritePicture("good.png", good);
    std::string noPalette = PictureFile(3, 2, 2, {0, 0, 0, 0});
    WritePicture("nopal.png", noPalette);

    cSprite sprite;
    for (const char* name : {"cut.png", "nopal.png", "missing.png"})
    {
        // Loading a good picture first gives the failing load something to drop.
        ASSERT_TRUE(sprite.Load("good.png"));
        EXPECT_FALSE(sprite.Load(name)) << name;
        EXPECT_TRUE(IsEmpty(sprite.header)) << name;
    }
    // Only the missing file is reported, by the file layer.
    EXPECT_NE(Log().find("img\\missing.png"), std::string::npos);
    EXPECT_EQ(Log().find("cut.png"), std::string::npos);
}

// A picture inside a scrambled archive entry decodes like the loose file, its image data
// split by an empty "IDAT" chunk and another chunk between the parts.
TEST_F(ImageFiles, SpriteLoadsFromAnArchive)
{
    sPngPlan plan;
    plan.colourType = 6;
    plan.width = 19;
    plan.height = 7;
    plan.samples = RandomSamples(19 * 7 * 4, 4);
    plan.filters = {0, 1, 2, 3, 4};
    plan.idatChunks = 3;
    plan.fillers = true;
    cArchiveWriter pack(1);
    pack.Add("img\\packed.png", Build(plan), 0x5A);
    temp.Write("data/pics.dat", pack.Build());
    // The fixture starts with an empty archive index and no loose packed.png is written, so the
    // load depends on this scan coming after the write.
    ASSERT_TRUE(ScanArchives());

    cSprite sprite;
    ASSERT_TRUE(sprite.Load("PACKED.png"));
    ASSERT_EQ(sprite.header.type, 4);
    // Pixel (5, 3) in the sprite's order: alpha, blue, green, red.
    const uint8_t* file = &plan.samples[(3 * 19 + 5) * 4];
    // Pixel (5, 3) is number 3 * 19 + 5 = 62, at byte 248. The offset is the same in the file's
    // samples, as both use four bytes per pixel.
    const uint8_t* pixel = sprite.header.pixels + (3 * 19 + 5) * 4;
    EXPECT_EQ(pixel[0], file[3]);
    EXPECT_EQ(pixel[1], file[2]);
    EXPECT_EQ(pixel[2], file[1]);
    EXPECT_EQ(pixel[3], file[0]);
}

// A file read through cFile decodes as the same bytes held in memory do, or fails alike:
// image data split with empty and other chunks, wrong CRCs, cuts inside the last image
// data chunk and after it, data after the last row.
TEST_F(ImageFiles, FilesDecodeLikeTheSameBytesInMemory)
{
    sPngPlan plan;
    plan.colourType = 2;
    plan.width = 33;
    plan.height = 9;
    plan.samples = RandomSamples(33 * 9 * 3, 8);
    plan.filters = {0, 1, 2, 3, 4};
    plan.idatChunks = 4;
    plan.fillers = true;
    const std::string split = Build(plan);
    plan.wrongCrc = true;
    const std::string wrongCrc = Build(plan);
    // The plan is reused, so the CRC fault has to be switched off before the next file is built.
    plan.wrongCrc = false;
    plan.idatChunks = 1;
    plan.fillers = false;
    // Nine rows of one filter byte and 33 * 3 samples make 900 bytes; the added 300 inflate to
    // data beyond the last row.
    const std::string longer = BuildWithData(plan, Compress(FilterRows(plan) + std::string(300, '\x07')));
    // Cutting 20 bytes reaches into the image data, 12 removes just the end chunk, and 5 leaves
    // that chunk incomplete.
    const std::string files[] = {split,
                                 wrongCrc,
                                 split.substr(0, split.size() - 20),
                                 split.substr(0, split.size() - 12),
                                 split.substr(0, split.size() - 5),
                                 longer};
    for (size_t i = 0; i < std::size(files); ++i)
    {
        SCOPED_TRACE(testing::Message() << "file " << i);
        WritePicture("case.png", files[i]);
        const sDecoded inMemory = DecodeWithLoader(files[i]);
        cSprite sprite;
        // The memory decode sets the expected outcome, so success isn't demanded of any file here,
        // only agreement.
        ASSERT_EQ(sprite.Load("case.png"), inMemory.ok);
        if (!inMemory.ok) continue;
        EXPECT_EQ(std::vector<uint8_t>(sprite.header.pixels, sprite.header.pixels + inMemory.pixels.size()),
                  inMemory.pixels);
    }
}

TEST_F(ImageFiles, LoadWithoutANameTouchesNoFile)
{
    cSprite sprite;
    EXPECT_FALSE(sprite.Load(""));
    EXPECT_FALSE(sprite.Load(nullptr));
    EXPECT_TRUE(IsEmpty(sprite.header));
    // A missing file would be logged, so an empty log shows that both calls return before the file
    // layer is asked.
    EXPECT_TRUE(Log().empty());
}

// A mask takes grey levels, luma or alpha from its picture, centred on the screen.
TEST_F(ImageFiles, MaskLoadCentresThePictureOnAClearedMask)
{
    WritePicture("grey.png", PictureFile(0, 4, 2, {1, 2, 3, 4, 5, 6, 7, 8}));
    WritePicture("red.png", PictureFile(2, 2, 2, {255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255}));
    WritePicture("alpha.png", PictureFile(6, 1, 1, {255, 255, 255, 33}));

    cMask mask;
    ASSERT_TRUE(mask.Load("grey.png"));
    uint8_t* m = mask.header.pixels;
    // 4 x 2 centred at (400, 300): x from 398, y from 299.
    EXPECT_EQ(m[299 * 800 + 398], 1);
    // The picture's last pixel lands at (401, 300). The two checks after it look just left of the
    // picture and just below it.
    EXPECT_EQ(m[300 * 800 + 401], 8);
    EXPECT_EQ(m[299 * 800 + 397], 0);
    EXPECT_EQ(m[301 * 800 + 398], 0);

    m[0] = 99;
    ASSERT_TRUE(mask.Load("red.png"));
    EXPECT_EQ(m[0], 0);
    // The 2 x 2 picture starts at (399, 299), with red above and blue below. As luma, full red
    // gives 75 and full blue 28.
    EXPECT_EQ(mask.header.pixels[299 * 800 + 399], 75);
    EXPECT_EQ(mask.header.pixels[300 * 800 + 400], 28);

    ASSERT_TRUE(mask.Load("alpha.png"));
    // Half of a width or height of 1 rounds down to 0, so the pixel lands at (400, 300). Its
    // colour is white, yet the mask takes the alpha of 33. The red picture's pixel at (399, 299)
    // is gone.
    EXPECT_EQ(mask.header.pixels[300 * 800 + 400], 33);
    EXPECT_EQ(mask.header.pixels[299 * 800 + 399], 0);

    EXPECT_FALSE(mask.Load("missing.png"));
}
