// Text: the Shift-JIS conversion (the only place where text changes encoding) and the
// glyphs of installed outline fonts that the text renderer draws.
#pragma once

#include <cstdint>
#include <string>

namespace mPlatform
{

// ---------------------------------------------------------------------------------------
// Shift-JIS (code page 932) conversion. The only place where text changes encoding.
bool SjisToUtf8(const char* sjis, std::string& out);
bool Utf8ToSjis(const char* utf8, std::string& out);

// ---------------------------------------------------------------------------------------
// Glyphs: installed outline fonts rendered anti-aliased and reduced to 17 grey levels
// (0 = untouched .. 16 = full colour), with the metrics the text renderer places them by.
// Main thread only.

class cGlyphFont;

struct sGlyphBitmap
{
    // Size of the black box (the bitmap) in pixels; 0 x 0 for a glyph that draws nothing.
    int32_t blackBoxX = 0, blackBoxY = 0;
    // Top-left corner of the black box relative to the pen, y pointing up. Vertical fonts
    // give it for the line turned a quarter clockwise, its ascent side facing right.
    int32_t originX = 0, originY = 0;
    // How far the pen moves (vertical fonts: cellIncY < 0, the pen goes down).
    int32_t cellIncX = 0, cellIncY = 0;
    // Rows of ((blackBoxX + 3) & ~3) bytes, top row first; null when the box is empty.
    // Valid until the next RenderGlyph, DeleteGlyphFont or ReleaseGlyphService call.
    const uint8_t* levels = nullptr;
};

// A font for a face name in Shift-JIS ("@" in front asks for vertical writing) whose cell
// height (ascent + descent) is cellHeight pixels. Null when no font can be found.
cGlyphFont* CreateGlyphFont(const char* faceSjis, int32_t cellHeight);
void DeleteGlyphFont(cGlyphFont* font);
// The font's ascent in pixels (0 for a null font).
int32_t GlyphFontAscent(const cGlyphFont* font);
// One character given as a Shift-JIS code (lead * 256 + trail, or a single byte); large
// scales it by 1 + 0x7FFF / 65536. False when the code has no character.
bool RenderGlyph(cGlyphFont* font, uint32_t sjisCode, bool large, sGlyphBitmap& out);
// Frees the font library and every font still open (shutdown).
void ReleaseGlyphService();
// Starts reading the installed fonts' configuration on a thread of its own, so that the first
// font is found without waiting for it. Optional; a first font without it reads it then.
void PrepareGlyphService();

} // namespace mPlatform
