#include "gfx/TextOut.h"

#include "platform/Text.h"
#include "res/Bytes.h"

#include <algorithm>
#include <cstdlib>

namespace
{

// Face names as the fonts are asked for, in Shift-JIS; index = face code.
const char* const FaceNames[] = {
    nullptr,
    "\x82l\x82r \x96\xBE\x92\xA9",  // ＭＳ 明朝
    "@\x82l\x82r \x96\xBE\x92\xA9", // @ＭＳ 明朝
    "\x82l\x82r \x83S\x83V\x83"
    "b\x83N", // ＭＳ ゴシック
    "@\x82l\x82r \x83S\x83V\x83"
    "b\x83N", // @ＭＳ ゴシック
    "Times New Roman",
};

// The characters that never begin a line, as one Shift-JIS string of two-byte codes.
const char kLineStartChars[] =
    "\x81X\x81R\x81S\x81T\x81U\x81V\x81"
    "A\x81"
    "B\x81H\x81I\x81v\x81x\x81j\x81z\x82\x9F\x82\xA1\x82\xA3"
    "\x82\xA5\x82\xA7\x82\xC1\x82\xE1\x82\xE3\x82\xE5\x82\xEC\x83@\x83"
    "B\x83"
    "D\x83"
    "F\x83H\x83"
    "b\x83\x83\x83\x85\x83\x87\x83\x8E"; // 々ヽヾゝゞ〃、。？！」』）】ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮ

struct sLineStartTable
{
    uint16_t codes[100] = {};
    int count = 0;

    sLineStartTable()
    {
        for (const char* p = kLineStartChars; p[0] && p[1] && count < 99; p += 2)
            codes[count++] = uint16_t(uint8_t(p[0]) << 8 | uint8_t(p[1]));
    }
};

const sLineStartTable& LineStartTable()
{
    static const sLineStartTable table;
    return table;
}

// One glyph bitmap blended into a 3-byte (blue, green, red) or 4-byte (alpha, blue, green,
// red) image at (gx, gy), clipped to the image. Rows of the bitmap are always stepped by the
// padded width of the whole glyph, so a cut glyph keeps its shape.
// One level blended into one pixel by the rules of the image type.
template <bool Alpha> inline void BlendPixel(uint8_t* px, uint32_t l, uint32_t r, uint32_t g, uint32_t b)
{
    uint8_t* c = Alpha ? px + 1 : px;
    if (l >= 16)
    {
        if (Alpha) px[0] = 255;
        c[0] = uint8_t(b);
        c[1] = uint8_t(g);
        c[2] = uint8_t(r);
        return;
    }
    if (Alpha)
    {
        const uint32_t a = 16 * l - 1;
        const uint32_t A = px[0];
        if (A == 0)
        {
            px[0] = uint8_t(a);
            c[0] = uint8_t(b);
            c[1] = uint8_t(g);
            c[2] = uint8_t(r);
            return;
        }
        if (A != 255) px[0] = uint8_t(a + A - ((a * A) >> 8) - 1);
    }
    c[0] = uint8_t((b * l + c[0] * (16 - l)) >> 4);
    c[1] = uint8_t((g * l + c[1] * (16 - l)) >> 4);
    c[2] = uint8_t((r * l + c[2] * (16 - l)) >> 4);
}

// A glyph bitmap blended Times times over into a 3-byte (blue, green, red) or 4-byte (alpha,
// blue, green, red) image at (gx, gy), clipped to the image. Blending twice in one pass
// gives the same pixels as two passes, since each pixel only depends on itself. Rows of the
// bitmap are always stepped by the padded width of the whole glyph, so a cut glyph keeps
// its shape.
template <bool Alpha, int Times>
void BlendLevels(sImageHeader& image, const mPlatform::sGlyphBitmap& g, int32_t gx, int32_t gy,
                 const uint8_t colour[3])
{
    const int32_t stride = (g.blackBoxX + 3) & ~3;
    const int32_t x0 = gx < 0 ? -gx : 0;
    const int32_t y0 = gy < 0 ? -gy : 0;
    const int32_t x1 = gx + g.blackBoxX > image.width ? image.width - gx : g.blackBoxX;
    const int32_t y1 = gy + g.blackBoxY > image.height ? image.height - gy : g.blackBoxY;
    if (x0 >= x1 || y0 >= y1) return;
    const uint32_t r = colour[0], gr = colour[1], b = colour[2];
    constexpr int32_t kBpp = Alpha ? 4 : 3;
    for (int32_t row = y0; row < y1; ++row)
    {
        const uint8_t* src = g.levels + size_t(row) * stride;
        uint8_t* dst = image.pixels + (size_t(gy + row) * image.width + gx) * kBpp;
        for (int32_t col = x0; col < x1; ++col)
        {
            const uint32_t l = src[col];
            if (l == 0) continue;
            for (int t = 0; t < Times; ++t)
                BlendPixel<Alpha>(dst + size_t(col) * kBpp, l, r, gr, b);
        }
    }
}

} // namespace

cTextOut::~cTextOut()
{
    mPlatform::DeleteGlyphFont(font);
}

bool cTextOut::IsLineStartForbidden(uint32_t code)
{
    const sLineStartTable& table = LineStartTable();
    for (int i = 0; i < table.count; ++i)
        if (table.codes[i] == code) return true;
    return false;
}

bool cTextOut::SetFont(uint8_t faceCode, int32_t cellSize, int32_t spacing, bool withShadow)
{
    if (cellSize < 0 || spacing < 0) return false;
    size = cellSize;
    pitch = cellSize + spacing;
    shadow = withShadow ? 1 : 0;
    vertical = (faceCode == FaceMinchoVertical || faceCode == FaceGothicVertical) ? 1 : 0;
    // The font object is kept while the face stays; a new size needs a new font as well,
    // or the glyphs would keep their old height while the layout used the new one.
    if (faceCode == face && (cellSize == fontSize || faceCode < FaceMincho || faceCode > FaceTimes))
        return true;
    face = faceCode;
    if (faceCode >= FaceMincho && faceCode <= FaceTimes)
    {
        mPlatform::DeleteGlyphFont(font);
        font = mPlatform::CreateGlyphFont(FaceNames[faceCode], cellSize);
        fontSize = cellSize;
    }
    return true;
}

void cTextOut::Home()
{
    x = vertical ? right : left;
    y = top;
}

void cTextOut::NewLine()
{
    if (vertical)
    {
        x -= pitch;
        y = top;
    }
    else
    {
        x = left;
        y += pitch;
    }
}

bool cTextOut::DrawString(sImageHeader& image, const char* text, bool wrap)
{
    if (!text) return false;
    for (const char* p = text; *p;)
    {
        DrawChar(image, p, wrap);
        // A lead byte right before the terminator is a character cut short: step over it alone.
        p += (IsSjisLeadByte(uint8_t(*p)) && p[1]) ? 2 : 1;
    }
    return true;
}

bool cTextOut::DrawChar(sImageHeader& image, const char* p, bool wrap)
{
    if (!p) return false;
    const uint8_t first = uint8_t(p[0]);
    const uint32_t code = IsSjisLeadByte(first) ? (uint32_t(first) << 8 | uint8_t(p[1])) : first;
    if (wrap && !IsLineStartForbidden(code))
    {
        const bool pastEdge = vertical ? (y + 2 * size > bottom) : (x + size > right);
        if (pastEdge) NewLine();
    }
    return RenderGlyph(code, image);
}

bool cTextOut::RenderGlyph(uint32_t code, sImageHeader& image)
{
    if (code == 0 || !image.pixels) return false;
    if (code == 0x20 || code == 0x8140)
    {
        // Spaces only move the pen: half a cell, a whole one for the ideographic space.
        const int32_t step = code == 0x20 ? size / 2 : size;
        (vertical ? y : x) += step;
        return true;
    }

    mPlatform::sGlyphBitmap g;
    if (!mPlatform::RenderGlyph(font, code, large != 0, g)) return false;
    int32_t ascent = mPlatform::GlyphFontAscent(font);
    if (large) ascent += ascent >> 2;

    int32_t gx = x + g.originX;
    int32_t gy = y - g.originY;
    if (vertical)
        gx -= ascent;
    else
        gy += ascent;
    x += std::abs(g.cellIncX);
    y += std::abs(g.cellIncY);

    if (!((image.type == ImageBgr && image.bytesPerPixel == 3) ||
          (image.type == ImageAbgr && image.bytesPerPixel == 4)))
        return false;
    if (!g.levels || g.blackBoxX <= 0 || g.blackBoxY <= 0) return true;
    // In 64 bits: a pen driven far off the image must not wrap the row count.
    const auto rowsEnd = int32_t(std::min<int64_t>(int64_t(gy) + g.blackBoxY + (shadow ? 1 : 0), INT32_MAX));
    if (drawnTop >= drawnBottom)
    {
        drawnTop = gy;
        drawnBottom = rowsEnd;
    }
    else
    {
        drawnTop = std::min(drawnTop, gy);
        drawnBottom = std::max(drawnBottom, rowsEnd);
    }
    if (!shadow)
    {
        BlendGlyph(image, g, gx, gy, colour);
        return true;
    }
    // The text colour goes on twice over the shadow so the edges stay crisp.
    static const uint8_t kBlack[3] = {0, 0, 0};
    BlendGlyph(image, g, gx + 1, gy + 1, kBlack);
    if (image.type == ImageBgr)
        BlendLevels<false, 2>(image, g, gx, gy, colour);
    else
        BlendLevels<true, 2>(image, g, gx, gy, colour);
    return true;
}

void cTextOut::TakeDrawnRows(int32_t& top, int32_t& bottom)
{
    top = drawnTop;
    bottom = drawnBottom;
    drawnTop = drawnBottom = 0;
}

void cTextOut::BlendGlyph(sImageHeader& image, const mPlatform::sGlyphBitmap& glyph, int32_t gx, int32_t gy,
                          const uint8_t colour[3])
{
    if (!image.pixels || !glyph.levels || glyph.blackBoxX <= 0 || glyph.blackBoxY <= 0) return;
    if (image.type == ImageBgr && image.bytesPerPixel == 3)
        BlendLevels<false, 1>(image, glyph, gx, gy, colour);
    else if (image.type == ImageAbgr && image.bytesPerPixel == 4)
        BlendLevels<true, 1>(image, glyph, gx, gy, colour);
}
