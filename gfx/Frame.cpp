/*
 * Holds the three global frame canvases and works on whole frames of pixels: clearing, filling,
 * copying, shifting and handing one to the platform backend. CreateFrameCanvases has to succeed
 * before the rest has an effect, since the canvas operations check for a null pixel pointer and
 * then do nothing or return false. ShiftFrame takes raw buffers instead, so its callers pass whole
 * frames. Colour names resolve through a small constant table to red, green, blue triples, the
 * order FillFrame expects.
 */
#include "gfx/Frame.h"

#include "platform/Backend.h"

#include <cstdlib>
#include <cstring>

cCanvas gScreenCanvas;
cCanvas gStageCanvas;
cCanvas gSnapshotCanvas;

bool CreateFrameCanvases()
{
    // Stops at the first failure; canvases created before it keep their pixels until
    // FreeFrameCanvases or their destructors run. Clearing must follow, because Create leaves the
    // pixels undefined.
    if (!gScreenCanvas.Create() || !gStageCanvas.Create() || !gSnapshotCanvas.Create()) return false;
    ClearFrame(gScreenCanvas);
    ClearFrame(gStageCanvas);
    ClearFrame(gSnapshotCanvas);
    return true;
}

void FreeFrameCanvases()
{
    gScreenCanvas.Free();
    gStageCanvas.Free();
    gSnapshotCanvas.Free();
}

namespace
{
struct sNamedColour
{
    const char* name;
    uint8_t red, green, blue;
};

const sNamedColour kNamedColours[] = {
    {"WHITE", 255, 255, 255}, {"RED", 255, 0, 0},      {"BLUE", 192, 192, 255}, {"PURPLE", 255, 160, 190},
    {"ORANGE", 255, 160, 0},  {"YELLOW", 255, 255, 0}, {"PINK", 255, 100, 180}, {"SKYBLUE", 142, 208, 255},
    {"GREEN", 168, 230, 160}, {"BROWN", 180, 130, 10}, {"GRAY", 170, 170, 170}, {"BLACK", 0, 0, 0},
};

// Only the ASCII letters fold; bytes of Shift-JIS characters compare as they are.
inline uint8_t FoldAscii(uint8_t c)
{
    return (c >= 'a' && c <= 'z') ? uint8_t(c - 'a' + 'A') : c;
}

bool SameName(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        // A shorter name ends in 0 against a letter and fails here, so neither string is read past
        // its terminator: "RED" and "REDX" part at the fourth byte.
        if (FoldAscii(uint8_t(*a)) != FoldAscii(uint8_t(*b))) return false;
        if (*a == 0) return true;
    }
}
} // namespace

void ClearFrame(cCanvas& canvas)
{
    if (canvas.header.pixels) std::memset(canvas.header.pixels, 0, kFrameBytes);
}

bool FillFrame(cCanvas& canvas, const uint8_t colour[3])
{
    uint8_t* p = canvas.header.pixels;
    if (!p || !colour) return false;
    // One row is written pixel by pixel, the others are copies of it.
    for (int32_t x = 0; x < kScreenWidth; ++x)
    {
        // The triple is reversed here, because the canvas stores blue first.
        p[x * 3] = colour[2];
        p[x * 3 + 1] = colour[1];
        p[x * 3 + 2] = colour[0];
    }
    for (int32_t y = 1; y < kScreenHeight; ++y)
        std::memcpy(p + size_t(y) * kFrameStride, p, kFrameStride);
    return true;
}

bool CopyFrame(cCanvas& dst, const cCanvas& src)
{
    if (!dst.header.pixels || !src.header.pixels) return false;
    if (dst.header.pixels != src.header.pixels)
        std::memcpy(dst.header.pixels, src.header.pixels, kFrameBytes);
    return true;
}

void ShiftFrame(uint8_t* dst, const uint8_t* src, int32_t dx, int32_t dy)
{
    if (!dst || !src) return;
    // Size of the part still inside the frame after the move. The 64-bit absolute value also holds
    // for the lowest int32_t, which has no positive 32-bit counterpart.
    const int64_t w = kScreenWidth - std::llabs(dx);
    const int64_t h = kScreenHeight - std::llabs(dy);
    if (w <= 0 || h <= 0)
    {
        if (dst != src) std::memcpy(dst, src, kFrameBytes);
        return;
    }
    // For dx = 10, dy = -5 the block is 790 x 595, read from column 0, row 5 and written to column
    // 10, row 0.
    const int64_t fromX = dx < 0 ? -int64_t(dx) : 0, toX = dx > 0 ? dx : 0;
    const int64_t fromY = dy < 0 ? -int64_t(dy) : 0, toY = dy > 0 ? dy : 0;
    const size_t rowBytes = size_t(w) * 3;
    if (dst != src)
    {
        // Each row is written once: the rows and columns the moved picture does not cover
        // keep the source's pixels where they are.
        const size_t leftBytes = size_t(toX) * 3, rightFrom = size_t(toX + w) * 3;
        for (int64_t y = 0; y < kScreenHeight; ++y)
        {
            uint8_t* d = dst + size_t(y) * kFrameStride;
            const uint8_t* s = src + size_t(y) * kFrameStride;
            if (y < toY || y >= toY + h)
            {
                std::memcpy(d, s, kFrameStride);
                continue;
            }
            if (leftBytes) std::memcpy(d, s, leftBytes);
            std::memcpy(d + leftBytes, src + size_t(fromY + y - toY) * kFrameStride + size_t(fromX) * 3,
                        rowBytes);
            // Nothing remains on the right when the move goes right, as toX + w is then the full
            // width.
            if (rightFrom < size_t(kFrameStride))
                std::memcpy(d + rightFrom, s + rightFrom, kFrameStride - rightFrom);
        }
        return;
    }
    // Within one buffer a downward move must take the rows from the bottom, or it would
    // read rows it has already moved.
    const bool bottomUp = dst == src && toY > fromY;
    for (int64_t n = 0; n < h; ++n)
    {
        const int64_t i = bottomUp ? h - 1 - n : n;
        // memmove is needed because with dy = 0 the source and target spans of a row can overlap.
        // Pixels outside the target block are not written and so stay unmoved.
        std::memmove(dst + size_t(toY + i) * kFrameStride + size_t(toX) * 3,
                     src + size_t(fromY + i) * kFrameStride + size_t(fromX) * 3, rowBytes);
    }
}

bool LookupColour(const char* name, uint8_t colour[3])
{
    if (!name || !colour) return false;
    for (const sNamedColour& entry : kNamedColours)
    {
        if (SameName(name, entry.name))
        {
            colour[0] = entry.red;
            colour[1] = entry.green;
            colour[2] = entry.blue;
            return true;
        }
    }
    return false;
}

bool PresentCanvas(const cCanvas& canvas)
{
    if (!canvas.header.pixels) return false;
    mPlatform::Backend().PresentFrame(canvas.header.pixels, kScreenWidth, kScreenHeight, kFrameStride);
    return true;
}
