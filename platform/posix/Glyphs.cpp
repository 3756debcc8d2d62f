// The glyph service: fontconfig finds the installed font for a face name, FreeType renders
// its outlines anti-aliased, HarfBuzz picks the vertical forms for vertical writing.
//
// The game asks for Windows faces by name; they are mapped onto their free counterparts
// (IPA Mincho and IPA Gothic for the two Japanese faces, Liberation Serif, which keeps the
// metrics of Times New Roman). A font's cell height is its ascender plus descender, so for
// the IPA faces a full-width character is exactly one cell wide, as the layout expects.
//
// Fonts are shared: asking twice for the same face and height gives the same record, and
// every record keeps the glyphs it has rendered. The cache never changes a pixel: a glyph
// is rendered exactly once per font, code and scale.
#include "platform/Text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>
#include <hb.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

namespace mPlatform
{

namespace
{

struct sCachedGlyph
{
    bool ok = false;
    sGlyphBitmap metrics;
    std::vector<uint8_t> levels;
};

// A font is never allowed to keep more glyphs than this; past it the cache starts afresh
// (a caller keeps a glyph's levels only until its next RenderGlyph call).
constexpr size_t kMaxCachedGlyphs = 8192;
constexpr int32_t kMaxCellHeight = 1024;
// Fonts no longer asked for stay open, glyphs and all, this many at a time, so a program
// that changes between faces (writing across and down, say) does not open them anew.
constexpr int kIdleFonts = 4;

// 1 + 0x7FFF / 65536 in 16.16 fixed point: the scale of enlarged text.
constexpr FT_Fixed kLargeScale = 0x17FFF;

} // namespace

class cGlyphFont
{
  public:
    ~cGlyphFont()
    {
        if (hbFont) hb_font_destroy(hbFont);
        if (face) FT_Done_Face(face);
    }

    std::string file;
    int index = 0;
    int32_t cellHeight = 0;
    bool vertical = false;
    int refs = 0;
    // When the last holder let go (a count of releases): the oldest idle font goes first.
    uint64_t idleSince = 0;

    FT_Face face = nullptr;
    hb_font_t* hbFont = nullptr;
    int32_t ascent = 0;
    std::unordered_map<uint32_t, sCachedGlyph> cache;
};

namespace
{

FT_Library gLibrary = nullptr;
// Our own fontconfig configuration, so that releasing it never pulls the shared one away
// from a toolkit that also uses fontconfig.
FcConfig* gFontConfig = nullptr;
// Made on first use and freed by ReleaseGlyphService (also at exit), so a renderer that
// outlives it finds no font rather than a destroyed table.
std::vector<std::unique_ptr<cGlyphFont>>* gFonts = nullptr;
// The file fontconfig chose for each family asked for: its answer does not change while the
// configuration lives, and a match is costly.
struct sFontFile
{
    std::string file;
    int index = 0;
};
std::unordered_map<std::string, sFontFile>* gMatches = nullptr;

// Reading fontconfig's configuration and font lists takes milliseconds: PrepareGlyphService
// has a thread of its own read them while the program sets up the rest, and the first use
// takes its result over. Until it is joined the thread touches nothing but its result.
struct sConfigLoader
{
    std::thread thread;
    FcConfig* config = nullptr;

    FcConfig* Take()
    {
        if (!thread.joinable()) return nullptr;
        thread.join();
        FcConfig* taken = config;
        config = nullptr;
        return taken;
    }

    // A program that ends without ever asking for a font still joins the thread.
    ~sConfigLoader()
    {
        if (FcConfig* left = Take()) FcConfigDestroy(left);
    }
} gConfigLoader;

bool EnsureLibrary()
{
    if (!gLibrary)
    {
        if (FT_Init_FreeType(&gLibrary) != 0)
        {
            gLibrary = nullptr;
            return false;
        }
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            std::atexit(ReleaseGlyphService);
        }
    }
    if (!gFontConfig) gFontConfig = gConfigLoader.Take();
    if (!gFontConfig) gFontConfig = FcInitLoadConfigAndFonts();
    if (!gFonts) gFonts = new std::vector<std::unique_ptr<cGlyphFont>>();
    if (!gMatches) gMatches = new std::unordered_map<std::string, sFontFile>();
    return gFontConfig != nullptr;
}

// The free family that stands in for a face the game names.
const char* FamilyFor(const std::string& faceUtf8)
{
    struct sAlias
    {
        const char* face;
        const char* family;
    };
    static const sAlias aliases[] = {
        {"ＭＳ 明朝", "IPAMincho"},
        {"ＭＳ ゴシック", "IPAGothic"},
        {"ＭＳ Ｐ明朝", "IPAPMincho"},
        {"ＭＳ Ｐゴシック", "IPAPGothic"},
        {"Times New Roman", "Liberation Serif"},
        {"Arial", "Liberation Sans"},
        {"Courier New", "Liberation Mono"},
    };
    for (const sAlias& a : aliases)
        if (faceUtf8 == a.face) return a.family;
    return faceUtf8.c_str();
}

bool MatchFontFile(const std::string& family, std::string& file, int& index)
{
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(gFontConfig, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(gFontConfig, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    FcChar8* path = nullptr;
    int idx = 0;
    bool ok = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path;
    if (ok)
    {
        if (FcPatternGetInteger(match, FC_INDEX, 0, &idx) != FcResultMatch) idx = 0;
        file = reinterpret_cast<const char*>(path);
        index = idx;
    }
    FcPatternDestroy(match);
    return ok;
}

bool FindFontFile(const std::string& family, std::string& file, int& index)
{
    const auto known = gMatches->find(family);
    if (known != gMatches->end())
    {
        file = known->second.file;
        index = known->second.index;
        return true;
    }
    if (!MatchFontFile(family, file, index)) return false;
    // Families are the few a game names, but a table fed from outside stays bounded.
    if (gMatches->size() >= 256) gMatches->clear();
    gMatches->emplace(family, sFontFile{file, index});
    return true;
}

bool OpenFont(cGlyphFont& font)
{
    if (FT_New_Face(gLibrary, font.file.c_str(), font.index, &font.face) != 0)
    {
        font.face = nullptr;
        return false;
    }
    if (!FT_IS_SCALABLE(font.face)) return false;
    FT_Select_Charmap(font.face, FT_ENCODING_UNICODE);

    // The cell is ascender + descender; scale the em so that it spans cellHeight pixels.
    const int32_t asc = font.face->ascender;
    const int32_t desc = -font.face->descender;
    const int32_t cellUnits = asc + desc > 0 ? asc + desc : font.face->units_per_EM;
    const FT_F26Dot6 emPixels =
        static_cast<FT_F26Dot6>((int64_t(font.cellHeight) * 64 * font.face->units_per_EM) / cellUnits);
    if (FT_Set_Char_Size(font.face, 0, emPixels, 72, 72) != 0) return false;
    font.ascent = static_cast<int32_t>((int64_t(asc) * font.cellHeight * 2 + cellUnits) / (2 * cellUnits));

    if (font.vertical)
    {
        hb_blob_t* blob = hb_blob_create_from_file(font.file.c_str());
        hb_face_t* hbFace = hb_face_create(blob, static_cast<unsigned>(font.index));
        font.hbFont = hb_font_create(hbFace);
        hb_face_destroy(hbFace);
        hb_blob_destroy(blob);
    }
    return true;
}

// The one Unicode character a Shift-JIS code stands for; 0 when it has none.
uint32_t UnicodeOf(uint32_t code)
{
    char sjis[3] = {0, 0, 0};
    if (code > 0xFF)
    {
        sjis[0] = static_cast<char>(code >> 8);
        sjis[1] = static_cast<char>(code & 0xFF);
    }
    else
        sjis[0] = static_cast<char>(code);
    std::string utf8;
    if (!SjisToUtf8(sjis, utf8) || utf8.empty()) return 0;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    if (s[0] < 0x80) return n == 1 ? s[0] : 0;
    if ((s[0] & 0xE0) == 0xC0 && n == 2) return (uint32_t(s[0] & 0x1F) << 6) | (s[1] & 0x3F);
    if ((s[0] & 0xF0) == 0xE0 && n == 3)
        return (uint32_t(s[0] & 0x0F) << 12) | (uint32_t(s[1] & 0x3F) << 6) | (s[2] & 0x3F);
    if ((s[0] & 0xF8) == 0xF0 && n == 4)
        return (uint32_t(s[0] & 0x07) << 18) | (uint32_t(s[1] & 0x3F) << 12) | (uint32_t(s[2] & 0x3F) << 6) |
               (s[3] & 0x3F);
    return 0;
}

// The glyph for vertical writing: the font's 'vert'/'vrt2' substitute where it has one.
FT_UInt VerticalGlyph(cGlyphFont& font, uint32_t unicode)
{
    if (!font.hbFont) return FT_Get_Char_Index(font.face, unicode);
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_codepoints(buffer, &unicode, 1, 0, 1);
    hb_buffer_set_direction(buffer, HB_DIRECTION_TTB);
    hb_buffer_guess_segment_properties(buffer);
    hb_feature_t features[2];
    hb_feature_from_string("vert", -1, &features[0]);
    hb_feature_from_string("vrt2", -1, &features[1]);
    hb_shape(font.hbFont, buffer, features, 2);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    FT_UInt glyph = count > 0 ? info[0].codepoint : FT_Get_Char_Index(font.face, unicode);
    hb_buffer_destroy(buffer);
    return glyph;
}

int32_t Round26(FT_Pos v)
{
    return static_cast<int32_t>((v + 32) >> 6);
}

// FreeType's 256 coverage levels reduced to 0..16.
uint8_t Level17(uint8_t coverage)
{
    return static_cast<uint8_t>((coverage * 16 + 127) / 255);
}

int32_t PaddedWidth(int32_t w)
{
    return (w + 3) & ~3;
}

bool Render(cGlyphFont& font, uint32_t code, bool large, sCachedGlyph& out)
{
    const uint32_t unicode = UnicodeOf(code);
    if (unicode == 0) return false;
    // Single-byte characters (ASCII, half-width kana) lie on their side in vertical writing;
    // full-width ones stand upright in their vertical forms.
    const bool upright = font.vertical && code > 0xFF;
    const bool sideways = font.vertical && code <= 0xFF;
    const FT_UInt glyph = upright ? VerticalGlyph(font, unicode) : FT_Get_Char_Index(font.face, unicode);

    FT_Matrix scale = {kLargeScale, 0, 0, kLargeScale};
    FT_Set_Transform(font.face, large ? &scale : nullptr, nullptr);
    const bool loaded = FT_Load_Glyph(font.face, glyph, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0 &&
                        FT_Render_Glyph(font.face->glyph, FT_RENDER_MODE_NORMAL) == 0;
    FT_Set_Transform(font.face, nullptr, nullptr);
    if (!loaded) return false;

    const FT_GlyphSlot slot = font.face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    const int32_t w = static_cast<int32_t>(bm.width);
    const int32_t h = static_cast<int32_t>(bm.rows);
    const int32_t advance = Round26(slot->advance.x);
    sGlyphBitmap& m = out.metrics;
    m = sGlyphBitmap();
    out.levels.clear();

    if (w > 0 && h > 0 && bm.buffer && bm.pixel_mode == FT_PIXEL_MODE_GRAY)
    {
        const int32_t outW = sideways ? h : w;
        const int32_t outH = sideways ? w : h;
        const int32_t stride = PaddedWidth(outW);
        out.levels.assign(size_t(stride) * outH, 0);
        for (int32_t r = 0; r < h; ++r)
        {
            const uint8_t* row = bm.buffer + ptrdiff_t(r) * bm.pitch;
            for (int32_t c = 0; c < w; ++c)
            {
                // A quarter turn clockwise: source row r becomes column h - 1 - r.
                const size_t at = sideways ? size_t(c) * stride + (h - 1 - r) : size_t(r) * stride + c;
                out.levels[at] = Level17(row[c]);
            }
        }
        m.blackBoxX = outW;
        m.blackBoxY = outH;
    }

    if (!font.vertical)
    {
        m.originX = slot->bitmap_left;
        m.originY = slot->bitmap_top;
        m.cellIncX = advance;
    }
    else if (sideways)
    {
        // The line turned clockwise: the glyph's up is the page's right, its advance is down.
        m.originX = slot->bitmap_top - h;
        m.originY = -slot->bitmap_left;
        m.cellIncY = -advance;
    }
    else
    {
        // Upright in a column one cell wide: the em box stands where the turned line's cell
        // is, the glyph centred across it.
        const double s = large ? double(kLargeScale) / 65536.0 : 1.0;
        const int32_t cell = static_cast<int32_t>(std::lround(font.cellHeight * s));
        const int32_t descent = static_cast<int32_t>(std::lround((font.cellHeight - font.ascent) * s));
        const int32_t ascent = static_cast<int32_t>(std::lround(font.ascent * s));
        m.originX = slot->bitmap_left - descent + (cell - advance) / 2;
        m.originY = slot->bitmap_top - ascent;
        m.cellIncY = -cell;
    }
    m.levels = out.levels.empty() ? nullptr : out.levels.data();
    out.ok = true;
    return true;
}

} // namespace

cGlyphFont* CreateGlyphFont(const char* faceSjis, int32_t cellHeight)
{
    if (!faceSjis || cellHeight <= 0 || cellHeight > kMaxCellHeight || !EnsureLibrary()) return nullptr;
    std::string face;
    if (!SjisToUtf8(faceSjis, face)) return nullptr;
    bool vertical = false;
    if (!face.empty() && face[0] == '@')
    {
        vertical = true;
        face.erase(0, 1);
    }
    std::string file;
    int index = 0;
    if (!FindFontFile(FamilyFor(face), file, index)) return nullptr;

    // An open font is shared, an idle one taken up again.
    for (const auto& f : *gFonts)
        if (f->file == file && f->index == index && f->cellHeight == cellHeight && f->vertical == vertical)
        {
            ++f->refs;
            return f.get();
        }

    auto font = std::make_unique<cGlyphFont>();
    font->file = file;
    font->index = index;
    font->cellHeight = cellHeight;
    font->vertical = vertical;
    if (!OpenFont(*font)) return nullptr;
    font->refs = 1;
    gFonts->push_back(std::move(font));
    return gFonts->back().get();
}

void DeleteGlyphFont(cGlyphFont* font)
{
    if (!font || !gFonts) return;
    static uint64_t releases = 0;
    bool found = false;
    for (const auto& f : *gFonts)
        if (f.get() == font && f->refs > 0)
        {
            found = true;
            if (--f->refs == 0) f->idleSince = ++releases;
        }
    if (!found) return;
    // Past the idle allowance the longest idle font is closed.
    for (;;)
    {
        int idle = 0;
        size_t oldest = gFonts->size();
        for (size_t i = 0; i < gFonts->size(); ++i)
        {
            const cGlyphFont& f = *(*gFonts)[i];
            if (f.refs > 0) continue;
            ++idle;
            if (oldest == gFonts->size() || f.idleSince < (*gFonts)[oldest]->idleSince) oldest = i;
        }
        if (idle <= kIdleFonts) return;
        gFonts->erase(gFonts->begin() + ptrdiff_t(oldest));
    }
}

namespace
{
// A handle that was let go, outlived ReleaseGlyphService or was never ours is refused,
// not followed (an idle font kept open is not its holder's any more).
bool IsLive(const cGlyphFont* font)
{
    if (!font || !gFonts) return false;
    for (const auto& f : *gFonts)
        if (f.get() == font) return f->refs > 0;
    return false;
}
} // namespace

int32_t GlyphFontAscent(const cGlyphFont* font)
{
    return IsLive(font) ? font->ascent : 0;
}

bool RenderGlyph(cGlyphFont* font, uint32_t sjisCode, bool large, sGlyphBitmap& out)
{
    if (!IsLive(font) || !font->face || sjisCode == 0 || sjisCode > 0xFFFF) return false;
    const uint32_t key = sjisCode | (large ? 0x10000u : 0u);
    auto it = font->cache.find(key);
    if (it == font->cache.end())
    {
        if (font->cache.size() >= kMaxCachedGlyphs) font->cache.clear();
        it = font->cache.emplace(key, sCachedGlyph()).first;
        Render(*font, sjisCode, large, it->second);
    }
    if (!it->second.ok) return false;
    out = it->second.metrics;
    out.levels = it->second.levels.empty() ? nullptr : it->second.levels.data();
    return true;
}

void PrepareGlyphService()
{
    if (gFontConfig || gConfigLoader.thread.joinable()) return;
    try
    {
        gConfigLoader.thread = std::thread(
            []
            {
                // A new thread may start on its maker's processor and take turns with it; after
                // a moment's sleep it wakes on an idle one instead.
                std::this_thread::sleep_for(std::chrono::microseconds(50));
                gConfigLoader.config = FcInitLoadConfigAndFonts();
            });
    }
    catch (const std::system_error&)
    {
        // No thread: the first font reads the configuration itself.
    }
}

void ReleaseGlyphService()
{
    if (FcConfig* unused = gConfigLoader.Take()) FcConfigDestroy(unused);
    delete gFonts;
    gFonts = nullptr;
    delete gMatches;
    gMatches = nullptr;
    if (gFontConfig)
    {
        FcConfigDestroy(gFontConfig);
        gFontConfig = nullptr;
    }
    if (gLibrary)
    {
        FT_Done_FreeType(gLibrary);
        gLibrary = nullptr;
    }
}

} // namespace mPlatform
