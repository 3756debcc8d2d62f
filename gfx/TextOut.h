// The text renderer: Shift-JIS strings drawn glyph by glyph into type-3 or type-4 images,
// anti-aliased in 17 levels, with an optional one-pixel shadow, a pen that advances per
// glyph and a layout rectangle whose right (or bottom) edge wraps lines.
#pragma once

#include "gfx/Image.h"

#include <cstdint>

namespace mPlatform
{
class cGlyphFont;
struct sGlyphBitmap;
} // namespace mPlatform

// Face codes of SetFont.
enum eFace : uint8_t
{
    FaceNone = 0,
    FaceMincho = 1,         // "ＭＳ 明朝"
    FaceMinchoVertical = 2, // "@ＭＳ 明朝"
    FaceGothic = 3,         // "ＭＳ ゴシック"
    FaceGothicVertical = 4, // "@ＭＳ ゴシック"
    FaceTimes = 5,          // "Times New Roman"
};

class cTextOut
{
  public:
    cTextOut() = default;
    ~cTextOut();
    cTextOut(const cTextOut&) = delete;
    cTextOut& operator=(const cTextOut&) = delete;

    // Chooses the face (codes above), the cell height in pixels, the extra line spacing
    // and the shadow. False for a negative size or spacing.
    bool SetFont(uint8_t faceCode, int32_t cellSize, int32_t spacing, bool withShadow);
    // The pen to the start of the first line: (left, top), or (right, top) for vertical text.
    void Home();
    // Next line: down by the pitch, or one column to the left in vertical writing.
    void NewLine();
    // Draws every character of a NUL-terminated Shift-JIS string from the pen on.
    bool DrawString(sImageHeader& image, const char* text, bool wrap);
    // Draws the one character (one or two bytes) at p; false when nothing could be drawn.
    bool DrawChar(sImageHeader& image, const char* p, bool wrap);

    // True for a character that never begins a line ("、", "。", small kana, closing brackets...).
    static bool IsLineStartForbidden(uint32_t code);
    // The image rows glyphs were drawn on since the last call, [top, bottom) (the shadow
    // included, not clipped to the image); top >= bottom when none. Forgets them.
    void TakeDrawnRows(int32_t& top, int32_t& bottom);
    // Blends a 17-level glyph bitmap in a colour (red, green, blue) into a type-3 or type-4
    // image with its black box's top-left corner at (gx, gy), clipped to the image.
    static void BlendGlyph(sImageHeader& image, const mPlatform::sGlyphBitmap& glyph, int32_t gx, int32_t gy,
                           const uint8_t colour[3]);

    // Pen position and layout rectangle in image pixels.
    int32_t x = 0, y = 0;
    int32_t left = 0, top = 0, right = kScreenWidth, bottom = kScreenHeight;
    // Text colour: red, green, blue.
    uint8_t colour[3] = {255, 255, 255};
    // Glyphs about 1.5 times their size while not 0.
    uint8_t large = 0;
    int32_t size = 0;
    int32_t pitch = 0;
    uint8_t shadow = 0;
    uint8_t vertical = 0;
    mPlatform::cGlyphFont* font = nullptr;
    uint8_t face = FaceNone;

  private:
    bool RenderGlyph(uint32_t code, sImageHeader& image);

    // The cell height the font object was made for.
    int32_t fontSize = 0;
    int32_t drawnTop = 0, drawnBottom = 0;
};
