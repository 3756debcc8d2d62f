#include "stage/Stage.h"

#include "app/RunState.h"
#include "gfx/Blit.h"
#include "gfx/Frame.h"
#include "platform/Backend.h"
#include "res/Bytes.h"
#include "res/Config.h"
#include "stage/Anime.h"
#include "stage/Crossfade.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "the stage block is little-endian");

sStageState gStage;

const int32_t kLayerDrawOrder[kLayerCount] = {0, 6, 9, 7, 8, 2, 4, 1, 5, 3};
const int32_t kLayerSlotX[kLayerCount] = {
    kScreenWidth / 2, kScreenWidth / 4,     kScreenWidth / 2, kScreenWidth * 3 / 4, kScreenWidth / 4,
    kScreenWidth / 2, kScreenWidth * 3 / 4, kScreenWidth / 4, kScreenWidth / 2,     kScreenWidth * 3 / 4};

namespace
{

constexpr uint32_t kBlinkTickMs = 20;

bool IsLayer(int32_t layer)
{
    return layer >= 0 && layer < kLayerCount;
}

// The clock runs as a wrapping 32-bit counter: "a is at or after b" by the difference.
bool IsAtOrAfter(uint32_t a, uint32_t b)
{
    return int32_t(a - b) >= 0;
}

uint8_t ClampByte(int32_t value)
{
    return uint8_t(value < 0 ? 0 : value > 255 ? 255 : value);
}

// True when the part of the name after its last "." is "img", letter case ignored.
bool IsDefinitionName(const char* name)
{
    const char* dot = std::strrchr(name, '.');
    if (!dot) return false;
    const char* ext = dot + 1;
    return EqualsNoCase(ext, "img");
}

void CopyName(char* dest, const char* src)
{
    CopyBounded(dest, mAnime::kNameBytes, src);
}

// How often the tint has gone into each picture a layer holds. A plain picture gets it twice
// (after its load and after its section step), a picture a section step brought in once;
// further section steps on the same pictures add nothing, so a picture under a tint shows
// the same colours whether it was reached by section steps, a fresh load or a restore.
struct sTintPasses
{
    uint64_t generation = 0; // the picture the count belongs to
    uint8_t passes = 0;
    uint8_t limit = 0;
    int32_t tint[3] = {0, 0, 0}; // the tint the passes were made under
};
sTintPasses gTintPasses[kLayerCount][3];

bool IsCurrentTint(const int32_t tint[3])
{
    return tint[0] == gStage.tint[0] && tint[1] == gStage.tint[1] && tint[2] == gStage.tint[2];
}

void StartTintPasses(sTintPasses& mark, const cSprite& image, uint8_t limit)
{
    mark = sTintPasses{image.Generation(), 0, limit, {gStage.tint[0], gStage.tint[1], gStage.tint[2]}};
}

// One pass; a pass under no tint costs nothing but still counts.
void TintPass(cSprite& image, sTintPasses& mark)
{
    if (gStage.tint[0] != 0 || gStage.tint[1] != 0 || gStage.tint[2] != 0) AddTint(image, gStage.tint);
    ++mark.passes;
}

// file: the picture's own file, to load it again when its passes were made under another
// tint (the window style changed since): it then takes them again under the tint of now,
// as a fresh load or a restore would give it.
void AddTintOnce(cSprite& image, sTintPasses& mark, bool afterLoad, const char* file)
{
    if (!image.header.pixels) return;
    if (mark.generation != image.Generation())
        StartTintPasses(mark, image, afterLoad ? 2 : 1);
    else if (!IsCurrentTint(mark.tint) && file && file[0])
    {
        const uint8_t limit = mark.limit, passes = mark.passes;
        if (!image.Load(file)) return;
        StartTintPasses(mark, image, limit);
        while (mark.passes < passes)
            TintPass(image, mark);
    }
    if (mark.passes < mark.limit) TintPass(image, mark);
}

void AddTintToLayer(int32_t layer, bool afterLoad)
{
    mAnime::cAnimeData& data = gStage.layers[layer];
    // A base from a definition's section is loaded anew by every step; a plain one is the
    // layer's own picture.
    const char* baseFile = IsDefinitionName(data.name) ? nullptr : data.name;
    AddTintOnce(data.base, gTintPasses[layer][0], afterLoad, baseFile);
    AddTintOnce(data.eyes, gTintPasses[layer][1], afterLoad, data.eyesFile);
    AddTintOnce(data.mouth, gTintPasses[layer][2], afterLoad, data.mouthFile);
}

void TickTimers()
{
    if (gConfig.noAnimation) return;
    const uint32_t now = mPlatform::GetTicks();
    if (gStage.speakerLayer > 0 && gStage.speakerLayer <= kLayerCount) MouthTick(gStage.speakerLayer - 1);
    // A next tick further ahead than one period was never set from this clock (start-up, or
    // more than 24 days without a frame): tick now rather than wait for the counter to wrap.
    if (IsAtOrAfter(now, gStage.nextTick) || gStage.nextTick - now > kBlinkTickMs)
    {
        gStage.nextTick = now + kBlinkTickMs;
        for (int32_t i = 0; i < kLayerCount; ++i)
            BlinkTick(i);
    }
}

// True when layer 0 paints every pixel of the stage opaquely: a colour, or a picture without
// alpha and without a program that lies over the whole frame.
bool BackgroundCoversStage()
{
    const mAnime::cAnimeData& data = gStage.layers[0];
    if (data.colourFlag) return true;
    const sImageHeader& base = data.base.header;
    if (!base.pixels || data.HasProgram() || data.rainFlag) return false;
    if (base.type != ImageBgr && base.type != ImageGrey && !(base.type == ImagePalette && base.palette))
        return false;
    return data.x <= 0 && data.y <= 0 && int64_t(data.x) + base.width >= kScreenWidth &&
           int64_t(data.y) + base.height >= kScreenHeight;
}

void WriteInt(uint8_t* block, size_t offset, int32_t value)
{
    WriteLE32(block + offset, static_cast<uint32_t>(value));
}

int32_t ReadInt(const uint8_t* block, size_t offset)
{
    return static_cast<int32_t>(ReadLE32(block + offset));
}

} // namespace

void SetStageWindowStyle(int32_t style)
{
    // Character pictures are darkened towards blue at night and towards red in the evening.
    static const int32_t kStyleTint[3][3] = {{0, 0, 0}, {-22, -16, 0}, {0, -15, -20}};
    if (style < 1 || style > 3) style = 1;
    gStage.windowStyle = style;
    const int32_t* tint = kStyleTint[style - 1];
    SetTint(tint[0], tint[1], tint[2]);
}

int32_t StageWindowStyle()
{
    return gStage.windowStyle;
}

void SetStageSystemWindow(bool system)
{
    gStage.systemWindow = system;
}

bool InitStage()
{
    ResetStage();
    return CreateFrameCanvases();
}

void ShutdownStage()
{
    ResetStage();
    FreeFrameCanvases();
}

void ResetStage()
{
    for (mAnime::cAnimeData& data : gStage.layers)
    {
        data.Reset();
        data.nextBlinkTime = data.nextMouthTime = 0;
        data.eyeFrame = data.mouthFrame = 0;
        data.startTime = 0;
    }
    gStage.tint[0] = gStage.tint[1] = gStage.tint[2] = 0;
    gStage.windowStyle = 1;
    gStage.dirty = true;
    gStage.fadeStart = gStage.fadeDuration = 0;
    gStage.nextTick = 0;
    gStage.speakerLayer = 0;
}

bool LoadLayer(int32_t layer, const char* name)
{
    if (!IsLayer(layer)) return false;
    mAnime::cAnimeData& data = gStage.layers[layer];
    data.Reset();
    gStage.dirty = true;
    data.startTime = mPlatform::GetTicks();
    if (!name || !name[0]) return false;
    CopyName(data.name, name);

    if (IsDefinitionName(data.name)) return data.definition.Load("anime", data.name);
    if (LookupColour(data.name, data.colour))
    {
        data.colourFlag = 1;
        return true;
    }
    if (!data.base.Load(data.name)) return false;
    if (layer != 0) AddTintToLayer(layer, true);
    return true;
}

namespace
{

// Sums of places are formed in 64 bits and wrapped to 32, as the layer's arithmetic is.
int32_t WrapToInt32(int64_t value)
{
    return int32_t(uint32_t(uint64_t(value)));
}

} // namespace

bool SelectSection(int32_t layer, int32_t section)
{
    if (!IsLayer(layer)) return false;
    gStage.dirty = true;
    ParseSection(layer, section);
    if (layer != 0)
    {
        mAnime::cAnimeData& data = gStage.layers[layer];
        data.x = kLayerSlotX[layer] - data.base.header.width / 2;
        data.y = WrapToInt32(int64_t(kScreenHeight) - data.base.header.height + data.baseLine);
        AddTintToLayer(layer, false);
    }
    return true;
}

void ClearLayer(int32_t layer)
{
    if (!IsLayer(layer)) return;
    gStage.dirty = true;
    gStage.layers[layer].Reset();
}

void ClearAllLayers()
{
    for (mAnime::cAnimeData& data : gStage.layers)
        data.Reset();
    gStage.dirty = true;
}

void SetLayerX(int32_t layer, int32_t x)
{
    if (!IsLayer(layer)) return;
    gStage.dirty = true;
    gStage.layers[layer].x = x;
}

void SetLayerY(int32_t layer, int32_t y)
{
    if (!IsLayer(layer)) return;
    gStage.dirty = true;
    gStage.layers[layer].y = y;
}

void TintLayersOnStage()
{
    for (int32_t layer = 1; layer < kLayerCount; ++layer)
    {
        mAnime::cAnimeData& data = gStage.layers[layer];
        if (!data.name[0] || data.colourFlag) continue;
        gStage.dirty = true;
        if (IsDefinitionName(data.name))
        {
            // A definition's pictures come from its section: taken again, as a restore would.
            const int32_t x = data.x, y = data.y;
            ParseSection(layer, data.section);
            data.x = x;
            data.y = y;
        }
        AddTintToLayer(layer, false);
    }
}

void SetTint(int32_t red, int32_t green, int32_t blue)
{
    gStage.tint[0] = red;
    gStage.tint[1] = green;
    gStage.tint[2] = blue;
}

void AddTint(sImageHeader& image, const int32_t tint[3])
{
    if (!image.pixels || (tint[0] == 0 && tint[1] == 0 && tint[2] == 0)) return;
    int32_t first; // offset of the blue byte within a pixel
    if (image.type == ImageBgr)
        first = 0;
    else if (image.type == ImageAbgr)
        first = 1;
    else
        return;
    const size_t count = size_t(image.width) * size_t(image.height);
    size_t done = 0;
#ifdef __SSE2__
    // Sixteen bytes at a time: each byte gets what its channel adds (up) and takes away
    // (down), at most 255 each, so saturating byte sums give the clamped sum exactly. The
    // pattern repeats every 48 bytes, a whole number of 3- and 4-byte pixels.
    const size_t bpp = image.bytesPerPixel;
    alignas(16) uint8_t up[48] = {}, down[48] = {};
    for (size_t i = 0; i < 48; ++i)
    {
        const size_t channel = i % bpp - size_t(first); // 0 blue, 1 green, 2 red
        if (channel > 2) continue;                      // alpha
        const int32_t add = std::clamp(tint[2 - channel], -255, 255);
        up[i] = uint8_t(std::max(add, 0));
        down[i] = uint8_t(std::max(-add, 0));
    }
    __m128i ups[3], downs[3];
    for (int k = 0; k < 3; ++k)
    {
        ups[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(up + 16 * k));
        downs[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(down + 16 * k));
    }
    const size_t bytes = count * bpp;
    uint8_t* q = image.pixels;
    for (; done + 48 <= bytes; done += 48)
        for (int k = 0; k < 3; ++k)
        {
            auto* at = reinterpret_cast<__m128i*>(q + done + 16 * size_t(k));
            _mm_storeu_si128(at, _mm_subs_epu8(_mm_adds_epu8(_mm_loadu_si128(at), ups[k]), downs[k]));
        }
    done /= bpp;
#endif
    uint8_t* p = image.pixels + first + done * image.bytesPerPixel;
    for (size_t i = done; i < count; ++i, p += image.bytesPerPixel)
    {
        p[0] = ClampByte(p[0] + tint[2]);
        p[1] = ClampByte(p[1] + tint[1]);
        p[2] = ClampByte(p[2] + tint[0]);
    }
}

void StartCrossfade(uint32_t ms)
{
    if (gConfig.noEffects) return;
    gStage.fadeStart = mPlatform::GetTicks();
    gStage.fadeDuration = ms;
    // Only a running cross-fade reads the snapshot; a zero-length one is a plain refresh.
    if (ms != 0) CopyFrame(gSnapshotCanvas, gStageCanvas);
    UpdateStage(false);
}

bool IsCrossfading()
{
    return gStage.fadeDuration != 0;
}

namespace
{
bool LayersAnimate()
{
    for (int32_t i = 0; i < kLayerCount; ++i)
    {
        const mAnime::cAnimeData& data = gStage.layers[i];
        if (data.HasProgram() || data.rainFlag || data.eyes.header.pixels) return true;
        if (data.mouth.header.pixels && gStage.speakerLayer == i + 1) return true;
    }
    return false;
}

bool Animating()
{
    return !gConfig.noAnimation || gStage.systemWindow;
}
} // namespace

bool StageChanging()
{
    return gStage.dirty || gStage.fadeDuration != 0 || (Animating() && LayersAnimate());
}

void UpdateStage(bool keepDisplay)
{
    TickTimers();
    const bool system = gStage.systemWindow;
    // With paced frames a stage that neither changed nor animates is not composed again: the
    // stage canvas still holds it (nothing else draws there).
    const bool animate = Animating() && (!mPlatform::Backend().PacedFrames() || LayersAnimate());
    if (animate || gStage.dirty) ComposeStage();
    if (keepDisplay) return;

    cCanvas& screen = gScreenCanvas;
    if (gStage.fadeDuration != 0 && (!gConfig.noEffects || system))
    {
        const uint32_t elapsed = mPlatform::GetTicks() - gStage.fadeStart;
        const uint64_t level = (uint64_t(elapsed) * 256) / gStage.fadeDuration;
        if (level >= 256)
        {
            CopyFrame(screen, gStageCanvas);
            gStage.fadeDuration = 0;
        }
        else if (screen.header.pixels && gStageCanvas.header.pixels && gSnapshotCanvas.header.pixels)
        {
            if (gApp.mmxAvailable)
                CrossfadePacked(screen.header.pixels, gStageCanvas.header.pixels,
                                gSnapshotCanvas.header.pixels, kFrameBytes, uint32_t(level));
            else
                CrossfadeScalar(screen.header.pixels, gStageCanvas.header.pixels,
                                gSnapshotCanvas.header.pixels, kFrameBytes, uint32_t(level));
        }
        return;
    }
    CopyFrame(screen, gStageCanvas);
}

bool UpdateStageOnChange(bool redraw)
{
    if (redraw || !mPlatform::Backend().PacedFrames() || StageChanging())
    {
        UpdateStage(false);
        return true;
    }
    // Nothing is composed or shown: without a change the screen canvas already holds the
    // stage canvas under what the loop drew.
    TickTimers();
    return false;
}

void RefreshStage()
{
    TickTimers();
    ComposeStage();
    CopyFrame(gScreenCanvas, gStageCanvas);
    gStage.fadeDuration = 0;
}

void ComposeStage()
{
    // Black shows only where the background leaves gaps; an opaque full-screen background
    // overwrites every byte anyway, so clearing first would be a wasted frame write.
    if (!BackgroundCoversStage()) ClearFrame(gStageCanvas);
    for (int32_t layer : kLayerDrawOrder)
        DrawLayer(layer);
    gStage.dirty = false;
}

void DrawLayer(int32_t layer)
{
    if (!IsLayer(layer)) return;
    mAnime::cAnimeData& data = gStage.layers[layer];
    if (data.colourFlag)
    {
        FillFrame(gStageCanvas, data.colour);
        return;
    }
    int32_t x = data.x;
    int32_t y = data.y;
    if (data.HasProgram())
    {
        int32_t registers[kProgramRegisters] = {};
        data.clip[0] = 0;
        data.clip[1] = 0;
        data.clip[2] = kScreenWidth;
        data.clip[3] = kScreenHeight;
        RunProgram(layer, mPlatform::GetTicks() - data.startTime, data.x, data.y, registers);
        x = WrapToInt32(int64_t(x) + registers[kRegisterX]);
        y = WrapToInt32(int64_t(y) + registers[kRegisterY]);
    }
    if (data.rainFlag) DrawSplashes(layer, x, y);
    DrawFaceFrames(layer);
    if (data.base.header.pixels) Draw(gStageCanvas, data.base, x, y);
}

void SaveStage(uint8_t* block)
{
    std::memset(block, 0, kStageBlockBytes);
    for (int32_t i = 0; i < kLayerCount; ++i)
    {
        const mAnime::cAnimeData& data = gStage.layers[i];
        // The name up to its terminator; the rest of the field stays zero.
        CopyBounded(reinterpret_cast<char*>(block + size_t(i) * mAnime::kNameBytes), mAnime::kNameBytes,
                    data.name);
        WriteInt(block, kStageBlockSections + size_t(i) * 4, data.section);
        WriteInt(block, kStageBlockX + size_t(i) * 4, data.x);
        WriteInt(block, kStageBlockY + size_t(i) * 4, data.y);
    }
    for (int32_t c = 0; c < 3; ++c)
        WriteInt(block, kStageBlockTint + size_t(c) * 4, gStage.tint[c]);
    WriteInt(block, kStageBlockStyle, gStage.windowStyle);
}

void RestoreStage(const uint8_t* block)
{
    SetTint(ReadInt(block, kStageBlockTint), ReadInt(block, kStageBlockTint + 4),
            ReadInt(block, kStageBlockTint + 8));
    SetStageWindowStyle(ReadInt(block, kStageBlockStyle));
    for (int32_t i = 0; i < kLayerCount; ++i)
    {
        // A saved name need not be terminated: it is cut at 259 bytes.
        char name[mAnime::kNameBytes];
        std::memcpy(name, block + size_t(i) * mAnime::kNameBytes, mAnime::kNameBytes - 1);
        name[mAnime::kNameBytes - 1] = 0;
        LoadLayer(i, name);
        SelectSection(i, ReadInt(block, kStageBlockSections + size_t(i) * 4));
        SetLayerX(i, ReadInt(block, kStageBlockX + size_t(i) * 4));
        SetLayerY(i, ReadInt(block, kStageBlockY + size_t(i) * 4));
    }
    StartCrossfade(0);
}
