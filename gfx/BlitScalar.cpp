// The sixteen plain row kernels. Blends divide by 256 (a shift), not 255, and fully
// transparent source pixels are skipped, fully opaque ones copied without arithmetic.
#include "gfx/Blit.h"
#include "gfx/BlitKernels.h"
#include "gfx/Image.h"

#include <cstring>

namespace mBlitKernels
{

namespace
{
// The two weights add up to 255, so the sum is at most 255 * 255 = 65025 and the result always
// fits a byte. The shift rounds down: an alpha of 0 would turn a destination of 200 into 51000 >>
// 8 = 199, and an alpha of 255 would turn a source of 255 into 254. Callers therefore handle both
// ends themselves and pass only 1 to 254.
inline uint8_t Mix(uint32_t s, uint32_t d, uint32_t a)
{
    return uint8_t((s * a + d * (255 - a)) >> 8);
}

// Grey levels of the 256 palette entries, worked out once per block.
void PaletteLuma(const uint8_t* palette, uint8_t grey[256])
{
    // All 256 entries are read whatever indices the block uses, so the palette must hold 768
    // bytes, red first in each entry.
    for (int i = 0; i < 256; ++i)
        grey[i] = Luma(palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]);
}

// --- one-byte destinations (grey 2 and mask 5 share these) -----------------------------

void ByteFromPalette(const sBlock& b)
{
    // The table costs 256 luma sums per block, however small, and leaves a single lookup per
    // pixel.
    uint8_t grey[256];
    PaletteLuma(b.palette, grey);
    for (int32_t y = 0; y < b.height; ++y)
    {
        uint8_t* d = b.dst + size_t(y) * b.dstStride;
        const uint8_t* s = b.src + size_t(y) * b.srcStride;
        for (int32_t x = 0; x < b.width; ++x)
            d[x] = grey[s[x]];
    }
}

// Rows are copied one at a time because the two strides may differ and bytes beyond the width must
// stay untouched. Source and destination rows must not overlap.
void ByteFromByte(const sBlock& b)
{
    for (int32_t y = 0; y < b.height; ++y)
        std::memcpy(b.dst + size_t(y) * b.dstStride, b.src + size_t(y) * b.srcStride, size_t(b.width));
}

void ByteFromBgr(const sBlock& b)
{
    for (int32_t y = 0; y < b.height; ++y)
    {
        uint8_t* d = b.dst + size_t(y) * b.dstStride;
        const uint8_t* s = b.src + size_t(y) * b.srcStride;
        // Pixels are stored blue first, so the bytes are handed to Luma in reverse.
        for (int32_t x = 0; x < b.width; ++x, s += 3)
            d[x] = Luma(s[2], s[1], s[0]);
    }
}

void GreyFromAbgr(const sBlock& b)
{
    for (int32_t y = 0; y < b.height; ++y)
    {
        uint8_t* d = b.dst + size_t(y) * b.dstStride;
        const uint8_t* s = b.src + size_t(y) * b.srcStride;
        for (int32_t x = 0; x < b.width; ++x, s += 4)
        {
            const uint32_t a = s[0];
            // Skipping is enough to keep the destination byte, and the loop header still moves s
            // on, so source and destination stay in step.
            if (a == 0) continue;
            const uint8_t g = Luma(s[3], s[2], s[1]);
            // With grey 200 over 100 at alpha 128 this gives (25600 + 12700) >> 8 = 149.
            d[x] = a == 255 ? g : Mix(g, d[x], a);
        }
    }
}

void MaskFromAbgr(const sBlock& b)
{
    for (int32_t y = 0; y < b.height; ++y)
    {
        uint8_t* d = b.dst + size_t(y) * b.dstStride;
        const uint8_t* s = b.src + size_t(y) * b.srcStride;
        // A mask takes the source alpha itself, with no blending: an alpha of 0 is written as 0,
        // where the grey kernel would leave the old byte.
        for (int32_t x = 0; x < b.width; ++x)
            d[x] = s[x * 4];
    }
}

// --- blue-green-red destination ----------------------------------------------------------

void BgrFromPalette(const sBlock& b)
{
    for (int32_t y = 0; y < b.height; ++y)
    {
        uint8_t* d = b.dst + size_t(y) * b.dstStride;
        const uint8_t* s = b.src + size_t(y) * b.srcStride;
        for (int32_t x = 0; x < b.width; ++x, d += 3)
        {
            // The index is widened to int before the multiplication, so entry 255 correctly starts
            // at byte 765.
            const uint8_t* entry = b.palette + s[x] * 3;
            d[0] = entry[2];
            d[1] = entry[1];
            d[2] = entry[0];
        }
    }
}

void BgrFromGrey(const sBlock& b)
{
    for (int32_t y = 0; y < b.height; ++y)
    {
        uint8_t* d = b.dst + size_t(y) * b.dstStride;
        const uint8_t* s = b.src + size_t(y) * b.srcStride;
        for (int32_t x = 0; x < b.width; ++x, d += 3)
            d[0] = d[1] = d[2] = s[x];
    }
}

void BgrFromBgr(const sBlock& b)
{
    for (int32_t y = 0; y < b.height; ++y)
        std::memcpy(b.dst + size_t(y) * b.dstStride, b.src + size_t(y) * b.srcStride, size_t(b.width) * 3);
}

void BgrFromAbgr(const sBlock& b)
{
    for (int32_t y = 0; y < b.height; ++y)
    {
        uint8_t* d = b.dst + size_t(y) * b.dstStride;
        const uint8_t* s = b.src + size_t(y) * b.srcStride;
        for (int32_t x = 0; x < b.width; ++x, d += 3, s += 4)
        {
            const uint32_t a = s[0];
            if (a == 0) continue;
            // The copy keeps opaque colours exact, since Mix would darken them by one.
            if (a == 255)
            {
                d[0] = s[1];
                d[1] = s[2];
                d[2] = s[3];
                continue;
            }
            d[0] = Mix(s[1], d[0], a);
            d[1] = Mix(s[2], d[1], a);
            d[2] = Mix(s[3], d[2], a);
        }
    }
}

// --- alpha-blue-green-red destination ---------------------------------------------------

void AbgrFromPalette(const sBlock& b)
{
    for (int32_t y = 0; y < b.height; ++y)
    {
        uint8_t* d = b.dst + size_t(y) * b.dstStride;
        const uint8_t* s = b.src + size_t(y) * b.srcStride;
        for (int32_t x = 0; x < b.width; ++x, d += 4)
        {
            const uint8_t* entry = b.palette + s[x] * 3;
            // Palette pixels carry no alpha, so each one drawn becomes fully opaque.
            d[0] = 255;
            d[1] = entry[2];
            d[2] = entry[1];
            d[3] = entry[0];
        }
    }
}

void AbgrFromGrey(const sBlock& b)
{
    for (int32_t y = 0; y < b.height; ++y)
    {
        uint8_t* d = b.dst + size_t(y) * b.dstStride;
        const uint8_t* s = b.src + size_t(y) * b.srcStride;
        for (int32_t x = 0; x < b.width; ++x, d += 4)
        {
            d[0] = 255;
            d[1] = d[2] = d[3] = s[x];
        }
    }
}

// Colour only: the layer's alpha is whatever the caller set before.
void AbgrFromBgr(const sBlock& b)
{
    for (int32_t y = 0; y < b.height; ++y)
    {
        uint8_t* d = b.dst + size_t(y) * b.dstStride;
        const uint8_t* s = b.src + size_t(y) * b.srcStride;
        for (int32_t x = 0; x < b.width; ++x, d += 4, s += 3)
        {
            d[1] = s[0];
            d[2] = s[1];
            d[3] = s[2];
        }
    }
}

void AbgrFromAbgr(const sBlock& b)
{
    for (int32_t y = 0; y < b.height; ++y)
    {
        uint8_t* d = b.dst + size_t(y) * b.dstStride;
        const uint8_t* s = b.src + size_t(y) * b.srcStride;
        for (int32_t x = 0; x < b.width; ++x, d += 4, s += 4)
        {
            const uint32_t a = s[0];
            if (a == 0) continue;
            if (a == 255)
            {
                d[0] = 255;
                d[1] = s[1];
                d[2] = s[2];
                d[3] = s[3];
                continue;
            }
            // The old alpha is read before d[0] is overwritten. The two alphas combine as a + da
            // less their scaled product: 128 over 128 gives 256 - 64 = 192. Because the product is
            // rounded down, 254 over 255 gives 509 - 253 = 256, which the cap brings back to 255
            // instead of wrapping to 0.
            const uint32_t da = d[0];
            const uint32_t alpha = a + da - ((a * da) >> 8);
            d[0] = uint8_t(alpha > 255 ? 255 : alpha);
            d[1] = Mix(s[1], d[1], a);
            d[2] = Mix(s[2], d[2], a);
            d[3] = Mix(s[3], d[3], a);
        }
    }
}
} // namespace

tKernel FindScalar(uint8_t dstType, uint8_t srcType)
{
    // Rows: destination types 2 to 5; columns: source types 1 to 4.
    static const tKernel table[4][4] = {
        {ByteFromPalette, ByteFromByte, ByteFromBgr, GreyFromAbgr},
        {BgrFromPalette, BgrFromGrey, BgrFromBgr, BgrFromAbgr},
        {AbgrFromPalette, AbgrFromGrey, AbgrFromBgr, AbgrFromAbgr},
        {ByteFromPalette, ByteFromByte, ByteFromBgr, MaskFromAbgr},
    };
    // The check must come before the subtractions that form the indices. A palette image cannot be
    // a destination, nor a mask a source. Destination 5 with source 4 reads table[3][3],
    // MaskFromAbgr. The type values have to stay consecutive for this to work.
    if (dstType < ImageGrey || dstType > ImageMask || srcType < ImagePalette || srcType > ImageAbgr)
        return nullptr;
    return table[dstType - ImageGrey][srcType - ImagePalette];
}

} // namespace mBlitKernels
