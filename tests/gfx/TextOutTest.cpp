// The text renderer on the installed fonts: pen movement, wrapping, blending, shadows,
// vertical writing.
#include "gfx/Sprite.h"
#include "gfx/TextOut.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// Draws Shift-JIS strings through cTextOut into small sprites, then checks the returned flags, the
// pen position and the pixels. Where wrapping matters, a test calls SetFont first, then sets the
// box edges, then places the pen by Home or by hand. InkOf turns a drawn image back into a
// bounding box, so placement is tested without a stored picture. The tests share no cTextOut, but
// the glyph fonts come from one common service: one test shuts it down, and the next SetFont
// brings it back.
const char* const A = "\x82\xA0"; // あ
// The literal is split because a hex escape takes every hex digit that follows: "\x81A" would be
// read as one escape, not as the byte 0x81 and the letter A.
const char* const Comma = "\x81"
                          "A"; // 、

// A bounding box with both ends inclusive. The start values are reversed, so the first pixel found
// replaces all four; until then the box means nothing, hence Any() before the edges are used.
struct sInk
{
    int32_t minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    int count = 0;
    bool Any() const { return count > 0; }
};

// Where a type-4 image has been drawn on (alpha not 0).
sInk InkOf(const cSprite& s)
{
    // Alpha is byte 0 of a four-byte pixel, so an ImageBgr sprite would be misread here. An
    // untouched sprite must hold alpha 0 throughout, or the background would count as ink.
    sInk ink;
    for (int32_t y = 0; y < s.header.height; ++y)
        for (int32_t x = 0; x < s.header.width; ++x)
            if (s.header.pixels[(size_t(y) * s.header.width + x) * 4] != 0)
            {
                ink.minX = std::min(ink.minX, x);
                ink.minY = std::min(ink.minY, y);
                ink.maxX = std::max(ink.maxX, x);
                ink.maxY = std::max(ink.maxY, y);
                ++ink.count;
            }
    return ink;
}

// The unit is a whole string, so a two-byte character counts once and the result holds 2 * n
// bytes.
std::string Repeat(const char* ch, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += ch;
    return s;
}

} // namespace

TEST(TextOut, NewLineMovesByPitchInBothDirections)
{
    cTextOut t;
    ASSERT_TRUE(t.SetFont(FaceGothic, 22, 6, false));
    t.left = 40, t.top = 40, t.right = 600, t.bottom = 440;
    t.Home();
    EXPECT_EQ(t.x, 40);
    // Moved off the edge so that the return to the left is visible. The pitch is 22 + 6 = 28,
    // hence y = 40 + 28 = 68.
    t.x = 300;
    t.NewLine();
    EXPECT_EQ(t.x, 40);
    EXPECT_EQ(t.y, 68);

    // Columns run from right to left: Home puts the pen at the right edge, and a new line takes it
    // to 600 - 28 = 572 and back to the top.
    ASSERT_TRUE(t.SetFont(FaceGothicVertical, 22, 6, true));
    t.Home();
    EXPECT_EQ(t.x, 600);
    EXPECT_EQ(t.y, 40);
    t.y = 200;
    t.NewLine();
    EXPECT_EQ(t.x, 572);
    EXPECT_EQ(t.y, 40);
}

TEST(TextOut, SetFontRefusesNegativeSizes)
{
    cTextOut t;
    EXPECT_FALSE(t.SetFont(FaceGothic, -1, 6, false));
    EXPECT_FALSE(t.SetFont(FaceGothic, 22, -1, false));
    EXPECT_TRUE(t.SetFont(FaceGothic, 22, 6, false));
    // Size plus gap: 22 + 6.
    EXPECT_EQ(t.pitch, 28);
    EXPECT_NE(t.font, nullptr);
}

// Full-width characters per line (or column) in each layout of the message window.
TEST(TextOut, WrapHoldsTheExpectedCharactersPerLine)
{
    struct sCase
    {
        uint8_t face;
        int32_t size, left, top, right, bottom;
        int perLine;
    };
    // Across, a character fits while x + size <= right: 216 + 18 * 28 = 720 fits in 734, a 19th
    // would end at 748. Down, two sizes must fit: y = 40 + 16 * 22 = 392 still passes (392 + 44 =
    // 436), the next at 414 does not, which makes 17.
    const sCase cases[] = {
        {FaceGothic, 28, 216, 16, 734, 184, 18},        // lower box with a face
        {FaceGothic, 28, 16, 16, 734, 184, 25},         // box without a face
        {FaceGothic, 22, 40, 40, 600, 440, 25},         // novel page
        {FaceGothicVertical, 22, 40, 40, 600, 440, 17}, // vertical novel page
    };
    for (const sCase& c : cases)
    {
        cSprite img;
        ASSERT_TRUE(img.Create(ImageAbgr, 750, 480));
        cTextOut t;
        ASSERT_TRUE(t.SetFont(c.face, c.size, 6, false));
        t.left = c.left, t.top = c.top, t.right = c.right, t.bottom = c.bottom;
        t.Home();
        // Longer than any expected line, so the loop ends by a wrap and not by running out of
        // text.
        const std::string line = Repeat(A, 40);
        int drawn = 0;
        for (size_t i = 0; i < line.size(); i += 2)
        {
            // The coordinate that changes only on a line break: x for columns, y for rows.
            const int32_t before = t.vertical ? t.x : t.y;
            ASSERT_TRUE(t.DrawChar(img, line.c_str() + i, true));
            // The character that wraps is already drawn on the next line, so it must not be
            // counted.
            if ((t.vertical ? t.x : t.y) != before) break;
            ++drawn;
        }
        EXPECT_EQ(drawn, c.perLine) << "size " << c.size << " left " << c.left;
    }
}

TEST(TextOut, LineStartCharacterIsDrawnPastTheEdge)
{
    cSprite img;
    ASSERT_TRUE(img.Create(ImageAbgr, 500, 100));
    cTextOut t;
    ASSERT_TRUE(t.SetFont(FaceGothic, 22, 6, false));
    t.left = 10, t.top = 0, t.right = 440, t.bottom = 100;

    // 420 + 22 = 442 is past the right edge of 440, so an ordinary character goes to the next line
    // and ends at 10 + 22.
    t.x = 420, t.y = 0;
    ASSERT_TRUE(t.DrawChar(img, A, true));
    EXPECT_EQ(t.y, 28) << "an ordinary character wraps first";
    EXPECT_EQ(t.x, 10 + 22);

    t.x = 420, t.y = 0;
    // The same position with a character that may not begin a line: it stays on this one and
    // leaves the pen at 442, beyond the box.
    ASSERT_TRUE(t.DrawChar(img, Comma, true));
    EXPECT_EQ(t.y, 0);
    EXPECT_EQ(t.x, 442);
    EXPECT_TRUE(cTextOut::IsLineStartForbidden(0x8141));
    EXPECT_FALSE(cTextOut::IsLineStartForbidden(0x82A0));

    // Without the wrap flag nothing breaks.
    t.x = 420, t.y = 0;
    ASSERT_TRUE(t.DrawChar(img, A, false));
    EXPECT_EQ(t.y, 0);
}

TEST(TextOut, VerticalTextWrapsAtTwiceTheSize)
{
    cSprite img;
    ASSERT_TRUE(img.Create(ImageAbgr, 640, 480));
    cTextOut t;
    ASSERT_TRUE(t.SetFont(FaceGothicVertical, 22, 6, false));
    t.left = 40, t.top = 40, t.right = 600, t.bottom = 440;
    t.Home();
    t.y = 396; // 396 + 44 = 440: still fits
    ASSERT_TRUE(t.DrawChar(img, A, true));
    EXPECT_EQ(t.x, 600);
    EXPECT_EQ(t.y, 418);
    ASSERT_TRUE(t.DrawChar(img, A, true)); // 418 + 44 > 440
    // The wrap comes before drawing: the column moves left by the pitch, 600 - 28, and the
    // character then advances the pen from the top, 40 + 22.
    EXPECT_EQ(t.x, 572);
    EXPECT_EQ(t.y, 62);
}

TEST(TextOut, SpacesMoveThePenAndDrawNothing)
{
    struct sCase
    {
        uint8_t face;
        int32_t size;
        const char* text;
        int32_t dx, dy;
    };
    // A half-width space is half the size, rounded down, so 22 and 23 both give 11; the
    // ideographic one is a full cell. In vertical writing the same amounts go to y.
    const sCase cases[] = {
        {FaceGothic, 22, " ", 11, 0},         {FaceGothic, 23, " ", 11, 0},
        {FaceGothic, 22, "\x81\x40", 22, 0}, // ideographic space
        {FaceGothicVertical, 22, " ", 0, 11}, {FaceGothicVertical, 22, "\x81\x40", 0, 22},
    };
    for (const sCase& c : cases)
    {
        cSprite img;
        ASSERT_TRUE(img.Create(ImageAbgr, 200, 100));
        cTextOut t;
        ASSERT_TRUE(t.SetFont(c.face, c.size, 6, false));
        t.x = 50, t.y = 20;
        ASSERT_TRUE(t.DrawString(img, c.text, true));
        EXPECT_EQ(t.x - 50, c.dx);
        EXPECT_EQ(t.y - 20, c.dy);
        EXPECT_FALSE(InkOf(img).Any());
    }
}

TEST(TextOut, BlendsLevelsIntoBothImageTypes)
{
    // One row: levels 0, 8, 16, 1, 15; the stride pads it to 8 bytes.
    uint8_t levels[8] = {0, 8, 16, 1, 15, 99, 99, 99};
    // Levels run from 0 to 16. The 99s in the row's padding lie outside that scale, and blackBoxX
    // keeps them from being drawn.
    mPlatform::sGlyphBitmap g;
    g.blackBoxX = 5;
    g.blackBoxY = 1;
    g.levels = levels;
    const uint8_t white[3] = {255, 255, 255};

    cSprite bgr;
    ASSERT_TRUE(bgr.Create(ImageBgr, 5, 1));
    cTextOut::BlendGlyph(bgr, g, 0, 0, white);
    // Three bytes a pixel, over black: each channel is (255 * level + old * (16 - level)) >> 4, so
    // level 8 gives 127, level 1 gives 15 and level 15 gives 239.
    const uint8_t* p = bgr.header.pixels;
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[3], 127);
    EXPECT_EQ(p[4], 127);
    EXPECT_EQ(p[5], 127);
    EXPECT_EQ(p[6], 255);
    EXPECT_EQ(p[9], 15);
    EXPECT_EQ(p[12], 239);

    cSprite abgr;
    ASSERT_TRUE(abgr.Create(ImageAbgr, 5, 1));
    uint8_t* q = abgr.header.pixels;
    // Pixel 3 starts opaque red, pixel 4 half transparent blue.
    q[12] = 255, q[13] = 0, q[14] = 0, q[15] = 255;
    q[16] = 100, q[17] = 200, q[18] = 0, q[19] = 0;
    cTextOut::BlendGlyph(abgr, g, 0, 0, white);
    EXPECT_EQ(q[0], 0); // level 0: untouched
    // Over alpha 0 there is no old colour to mix with: the level goes into the alpha alone, (255 *
    // 8) >> 4 = 127, and the colour is stored at full strength.
    EXPECT_EQ(q[4], 127);
    EXPECT_EQ(q[5], 255);
    EXPECT_EQ(q[6], 255);
    EXPECT_EQ(q[7], 255);
    EXPECT_EQ(q[8], 255);
    EXPECT_EQ(q[9], 255);
    // Level 1 over opaque red: alpha stays, channels blend.
    EXPECT_EQ(q[12], 255);
    // These come to 15 and 255.
    EXPECT_EQ(q[13], (255 * 1 + 0 * 15) >> 4);
    EXPECT_EQ(q[15], (255 * 1 + 255 * 15) >> 4);
    // Level 15 over alpha 100: a = 239, alpha = a + A - ((a * A) >> 8) - 1.
    EXPECT_EQ(q[16], 239 + 100 - ((239 * 100) >> 8) - 1);
    // The channels are mixed by the level alone, whatever the old alpha: (3825 + 200) >> 4 = 251
    // here and 239 below. The alpha above comes to 239 + 100 - 93 - 1 = 245.
    EXPECT_EQ(q[17], (255 * 15 + 200 * 1) >> 4);
    EXPECT_EQ(q[18], (255 * 15) >> 4);
}

TEST(TextOut, GlyphCutAtTheEdgeKeepsItsColumns)
{
    // A 5 x 2 glyph whose rows differ, drawn 2 pixels past the right and left edges.
    uint8_t levels[16] = {16, 8, 4, 2, 1, 0, 0, 0, 1, 2, 4, 8, 16, 0, 0, 0};
    mPlatform::sGlyphBitmap g;
    // Rows are 8 bytes apart although the glyph is 5 wide, so the second row begins at levels[8].
    g.blackBoxX = 5;
    g.blackBoxY = 2;
    g.levels = levels;
    const uint8_t white[3] = {255, 255, 255};
    cSprite img;
    ASSERT_TRUE(img.Create(ImageAbgr, 6, 3));
    cTextOut::BlendGlyph(img, g, 3, 1, white);   // columns 0..2 visible at x 3..5
    cTextOut::BlendGlyph(img, g, -2, -1, white); // row 1, columns 2..4 visible at x 0..2
    auto alpha = [&](int x, int y) { return img.header.pixels[(size_t(y) * 6 + x) * 4]; };
    // Alpha over an empty image is (255 * level) >> 4: levels 16, 8, 4, 2, 1 give 255, 127, 63,
    // 31, 15. Clipping on the left must skip source columns too; starting at column 0 would give
    // 15, 31, 63 in the last table instead of 63, 127, 255.
    const int expectTop[3] = {255, 127, 63};
    const int expectBottom[3] = {15, 31, 63};
    const int expectCutLeft[3] = {63, 127, 255};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(alpha(3 + i, 1), expectTop[i]) << i;
        EXPECT_EQ(alpha(3 + i, 2), expectBottom[i]) << i;
        EXPECT_EQ(alpha(i, 0), expectCutLeft[i]) << i;
    }
    // Out of range positions draw nothing and do not crash.
    cTextOut::BlendGlyph(img, g, 1000, 0, white);
    cTextOut::BlendGlyph(img, g, -1000, -1000, white);
}

TEST(TextOut, ShadowIsABlackCopyOnePixelRightAndDown)
{
    auto render = [](bool shadow, cSprite& img)
    {
        ASSERT_TRUE(img.Create(ImageBgr, 80, 60));
        // Mid grey leaves room both ways: the glyph makes pixels lighter, the shadow darker. Even
        // a level 1 shadow pixel shows, as (128 * 15) >> 4 = 120.
        std::memset(img.header.pixels, 128, size_t(80) * 60 * 3);
        cTextOut t;
        ASSERT_TRUE(t.SetFont(FaceGothic, 28, 6, shadow));
        t.x = 10, t.y = 10;
        ASSERT_TRUE(t.DrawString(img, "\x8C\xA2", false)); // 犬
    };
    cSprite plain, shadowed;
    render(false, plain);
    render(true, shadowed);
    int32_t lightMaxX = -1, darkMaxX = -1, lightMaxY = -1, darkMaxY = -1;
    for (int32_t y = 0; y < 60; ++y)
        for (int32_t x = 0; x < 80; ++x)
        {
            const uint8_t p = plain.header.pixels[(size_t(y) * 80 + x) * 3];
            const uint8_t s = shadowed.header.pixels[(size_t(y) * 80 + x) * 3];
            EXPECT_GE(p, 128) << "no shadow: nothing darker than the background";
            if (p > 128) lightMaxX = std::max(lightMaxX, x), lightMaxY = std::max(lightMaxY, y);
            if (s < 128) darkMaxX = std::max(darkMaxX, x), darkMaxY = std::max(darkMaxY, y);
        }
    // Without this a glyph that drew nothing would leave -1 here and make the comparisons below
    // meaningless.
    ASSERT_GE(lightMaxX, 0);
    // The shadow is partly covered by the glyph, so it is measured at the right and bottom
    // extremes, where it sticks out.
    EXPECT_EQ(darkMaxX, lightMaxX + 1);
    EXPECT_EQ(darkMaxY, lightMaxY + 1);
}

TEST(TextOut, StringEndingInALeadByteStopsAtTheTerminator)
{
    cSprite img;
    ASSERT_TRUE(img.Create(ImageAbgr, 200, 60));
    cTextOut t;
    ASSERT_TRUE(t.SetFont(FaceGothic, 22, 6, false));
    // Exactly sized heap copies so a read past the end is caught by the sanitizer.
    std::vector<char> whole = {'\x82', '\xA0', '\x82', '\0'};
    // A lead byte followed by the terminator ends the string but is no failure: the call still
    // returns true, unlike the null pointers below.
    ASSERT_TRUE(t.DrawString(img, whole.data(), true));
    EXPECT_EQ(t.x, 22) << "the cut character draws nothing and leaves the pen";
    EXPECT_FALSE(t.DrawString(img, nullptr, true));
    EXPECT_FALSE(t.DrawChar(img, nullptr, true));
}

TEST(TextOut, PlacesGlyphsInsideTheirCell)
{
    cSprite img;
    ASSERT_TRUE(img.Create(ImageAbgr, 200, 200));
    cTextOut t;
    ASSERT_TRUE(t.SetFont(FaceGothic, 28, 6, false));
    t.x = 50, t.y = 40;
    ASSERT_TRUE(t.DrawString(img, A, false));
    EXPECT_EQ(t.x, 78);
    const sInk ink = InkOf(img);
    ASSERT_TRUE(ink.Any());
    EXPECT_GE(ink.minX, 50);
    // The ink box is inclusive and the cell [50, 78) x [40, 68) half open, hence LT against its
    // far edges.
    EXPECT_LT(ink.maxX, 78);
    EXPECT_GE(ink.minY, 40);
    EXPECT_LT(ink.maxY, 68);
}

TEST(TextOut, VerticalWritingUsesVerticalFormsAndTurnsLatin)
{
    // "、" sits at the bottom left of its cell across and at the top right down.
    for (bool vertical : {false, true})
    {
        cSprite img;
        ASSERT_TRUE(img.Create(ImageAbgr, 200, 200));
        cTextOut t;
        ASSERT_TRUE(t.SetFont(vertical ? FaceGothicVertical : FaceGothic, 28, 6, false));
        // Across, the pen is the left edge of the cell; down, it is the right edge, so the cell
        // starts at 100 - 28 = 72.
        t.x = 100, t.y = 50;
        ASSERT_TRUE(t.DrawString(img, Comma, false));
        const sInk ink = InkOf(img);
        ASSERT_TRUE(ink.Any());
        // The cell: across [100, 128) x [50, 78); down [72, 100) x [50, 78).
        const int32_t cellLeft = vertical ? 72 : 100;
        const int32_t midX = cellLeft + 14, midY = 50 + 14;
        if (vertical)
        {
            EXPECT_EQ(t.y, 78);
            // The vertical form lies in the top right quarter. The horizontal form, merely stacked
            // in a column, would lie bottom left and fail here.
            EXPECT_GE(ink.minX, midX);
            EXPECT_LT(ink.maxY, midY);
            EXPECT_LT(ink.maxX, 100);
        }
        else
        {
            EXPECT_EQ(t.x, 128);
            EXPECT_LT(ink.maxX, midX);
            EXPECT_GE(ink.minY, midY);
        }
    }

    // A Latin letter lies on its side: its box is wider than tall in vertical writing.
    cTextOut across, down;
    ASSERT_TRUE(across.SetFont(FaceGothic, 28, 6, false));
    ASSERT_TRUE(down.SetFont(FaceGothicVertical, 28, 6, false));
    mPlatform::sGlyphBitmap a, d;
    // Asked of the glyph service directly, since the box and advance are wanted and not pixels. An
    // 'l' is much taller than wide, so a quarter turn is plain from its box.
    ASSERT_TRUE(mPlatform::RenderGlyph(across.font, 'l', false, a));
    EXPECT_GT(a.blackBoxY, a.blackBoxX);
    ASSERT_TRUE(mPlatform::RenderGlyph(down.font, 'l', false, d));
    EXPECT_GT(d.blackBoxX, d.blackBoxY);
    // The advance turns with the letter: no step in x, and the width it had across becomes a
    // negative step in y.
    EXPECT_EQ(d.cellIncX, 0);
    EXPECT_EQ(-d.cellIncY, a.cellIncX);
}

TEST(TextOut, LargeScalesGlyphsByOneAndAHalf)
{
    cSprite img;
    ASSERT_TRUE(img.Create(ImageAbgr, 300, 100));
    cTextOut t;
    ASSERT_TRUE(t.SetFont(FaceGothic, 22, 6, false));
    t.x = 0, t.y = 0;
    t.large = 1;
    ASSERT_TRUE(t.DrawString(img, A, false));
    // 22 * 3 / 2.
    EXPECT_EQ(t.x, 33);
    const sInk ink = InkOf(img);
    // An unscaled glyph fits in 22 columns, so a wider box shows that the glyph itself grew and
    // not just the advance.
    EXPECT_GT(ink.maxX - ink.minX, 22);
}

TEST(TextOut, EveryFaceHasAFont)
{
    // Walks the face numbers, so they must stay consecutive from FaceMincho to FaceTimes.
    for (uint8_t face = FaceMincho; face <= FaceTimes; ++face)
    {
        cTextOut t;
        ASSERT_TRUE(t.SetFont(face, 16, 2, false));
        EXPECT_NE(t.font, nullptr) << int(face);
        EXPECT_GT(mPlatform::GlyphFontAscent(t.font), 8);
    }
    // Same face, another size: the glyphs follow the new size.
    cTextOut t;
    ASSERT_TRUE(t.SetFont(FaceGothic, 16, 2, false));
    ASSERT_TRUE(t.SetFont(FaceGothic, 28, 2, false));
    cSprite img;
    ASSERT_TRUE(img.Create(ImageAbgr, 100, 100));
    ASSERT_TRUE(t.DrawString(img, A, false));
    EXPECT_EQ(t.x, 28);
}

TEST(TextOut, ALetGoFontIsRefusedAndComesBackWhole)
{
    mPlatform::cGlyphFont* first = mPlatform::CreateGlyphFont("Times New Roman", 22);
    ASSERT_NE(first, nullptr);
    mPlatform::sGlyphBitmap before;
    ASSERT_TRUE(mPlatform::RenderGlyph(first, 'A', false, before));
    mPlatform::DeleteGlyphFont(first);
    // The handle is not its holder's any more, even while the font is kept open.
    EXPECT_EQ(mPlatform::GlyphFontAscent(first), 0);
    mPlatform::sGlyphBitmap refused;
    EXPECT_FALSE(mPlatform::RenderGlyph(first, 'A', false, refused));
    mPlatform::DeleteGlyphFont(first); // a second release changes nothing

    // Asked for again (after more fonts than are kept idle came and went), the font draws
    // the same glyph.
    for (int32_t size = 10; size < 18; ++size)
        mPlatform::DeleteGlyphFont(mPlatform::CreateGlyphFont("Arial", size));
    mPlatform::cGlyphFont* again = mPlatform::CreateGlyphFont("Times New Roman", 22);
    ASSERT_NE(again, nullptr);
    mPlatform::sGlyphBitmap after;
    ASSERT_TRUE(mPlatform::RenderGlyph(again, 'A', false, after));
    // Box and advance are compared, not the levels.
    EXPECT_EQ(after.blackBoxX, before.blackBoxX);
    EXPECT_EQ(after.blackBoxY, before.blackBoxY);
    EXPECT_EQ(after.cellIncX, before.cellIncX);
    mPlatform::DeleteGlyphFont(again);
}

TEST(TextOut, FontsReleasedAtShutdownAreNotUsedAgain)
{
    cTextOut t;
    ASSERT_TRUE(t.SetFont(FaceGothic, 22, 6, false));
    // t still holds its font handle, which is now dead: drawing must report failure and the ascent
    // must be 0, rather than the old font being touched.
    mPlatform::ReleaseGlyphService();
    cSprite img;
    ASSERT_TRUE(img.Create(ImageAbgr, 100, 100));
    EXPECT_FALSE(t.DrawChar(img, A, false));
    EXPECT_EQ(mPlatform::GlyphFontAscent(t.font), 0);
    // The service comes back on the next font asked for.
    cTextOut again;
    ASSERT_TRUE(again.SetFont(FaceGothic, 22, 6, false));
    EXPECT_TRUE(again.DrawChar(img, A, false));
}

// The rows a typing loop draws anew come from here: every row the glyphs (and their shadows)
// changed must lie inside them, and a call forgets what it gave.
TEST(TextOut, DrawnRowsHoldEveryChangedRow)
{
    for (const bool shadow : {false, true})
    {
        cSprite img;
        ASSERT_TRUE(img.Create(ImageBgr, 200, 120));
        // Grey, so that both the light glyphs and the black shadow change bytes.
        std::memset(img.header.pixels, 128, size_t(200) * 120 * 3);
        const std::vector<uint8_t> before(img.header.pixels, img.header.pixels + size_t(200) * 120 * 3);
        cTextOut t;
        ASSERT_TRUE(t.SetFont(FaceGothic, 28, 6, shadow));
        t.x = 10, t.y = 30;
        int32_t top = 0, bottom = 0;
        // The range is half open, top included and bottom not, so top >= bottom means no rows.
        t.TakeDrawnRows(top, bottom);
        EXPECT_GE(top, bottom) << "nothing drawn yet";
        ASSERT_TRUE(t.DrawString(img, "Ag\x8C\xA2 ", false)); // A g 犬 and a space
        // The second line starts at y = 30 + 28 + 6 = 64, and the enlarged letter's cell of 42
        // ends at 106, inside the image. Two lines in different sizes make the range a union of
        // several glyphs.
        t.NewLine();
        t.x = 10;
        t.large = 1;
        ASSERT_TRUE(t.DrawString(img, "Q", false));
        t.TakeDrawnRows(top, bottom);
        ASSERT_LT(top, bottom);
        int32_t firstChanged = -1, lastChanged = -1;
        for (int32_t y = 0; y < 120; ++y)
            if (std::memcmp(img.header.pixels + size_t(y) * 600, before.data() + size_t(y) * 600, 600) != 0)
            {
                // Set once, while lastChanged follows along; 600 is one row of 200 pixels at three
                // bytes.
                if (firstChanged < 0) firstChanged = y;
                lastChanged = y;
            }
        ASSERT_GE(firstChanged, 0);
        EXPECT_LE(top, firstChanged) << "shadow " << shadow;
        EXPECT_GT(bottom, lastChanged) << "shadow " << shadow;
        // Not the whole image: the rows are those of the two lines.
        EXPECT_GT(top, 0);
        // Both cells span rows 30 to 106, so about 76 rows are expected; the bound rejects an
        // answer that simply names nearly everything.
        EXPECT_LT(bottom - top, 100);

        t.TakeDrawnRows(top, bottom);
        EXPECT_GE(top, bottom) << "taken once";
        // The space after the kanji above could not show this, as its rows would be hidden among
        // those of the glyphs.
        ASSERT_TRUE(t.DrawString(img, " ", false));
        t.TakeDrawnRows(top, bottom);
        EXPECT_GE(top, bottom) << "a space draws nothing";
    }
}
