// Reconstruction of PNG row filters (None, Sub, Up, Average, Paeth), with SSE2 and SSE4.1
// forms of the per-pixel filters beside the plain byte loop.
#include "gfx/PngFilters.h"

#include "res/Bytes.h"

#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#define KESTRUNE_PNG_X86 1
#include <immintrin.h>
#endif

namespace mPngFilters
{

namespace
{
enum
{
    FilterNone = 0,
    FilterSub = 1,
    FilterUp = 2,
    FilterAverage = 3,
    FilterPaeth = 4,
};

inline uint8_t Paeth(int a, int b, int c)
{
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    if (pa <= pb && pa <= pc) return uint8_t(a);
    return uint8_t(pb <= pc ? b : c);
}

// One-byte pixels (grey and palette pictures): the first byte has no left neighbour,
// the loops after it need no test.
void SubBytes(const uint8_t* raw, uint8_t* out, size_t rowBytes)
{
    uint8_t a = 0;
    for (size_t i = 0; i < rowBytes; ++i)
        out[i] = a = uint8_t(raw[i] + a);
}

void AverageBytes(const uint8_t* raw, uint8_t* out, const uint8_t* prev, size_t rowBytes)
{
    unsigned a = 0;
    for (size_t i = 0; i < rowBytes; ++i)
        out[i] = uint8_t(a = uint8_t(raw[i] + ((a + prev[i]) >> 1)));
}

void PaethBytes(const uint8_t* raw, uint8_t* out, const uint8_t* prev, size_t rowBytes)
{
    int a = 0, c = 0;
    for (size_t i = 0; i < rowBytes; ++i)
    {
        const int b = prev[i];
        const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
        // Written as selects so that the compiler can use conditional moves.
        const int bc = pb <= pc ? b : c;
        const int pred = (pa <= pb && pa <= pc) ? a : bc;
        a = uint8_t(raw[i] + pred);
        out[i] = uint8_t(a);
        c = b;
    }
}

#if KESTRUNE_PNG_X86 && defined(__SSE2__)
// Per-pixel vector forms for 3- and 4-byte pixels, where every filter but Up carries a
// dependency from one pixel to the next and byte loops are slowest. A pixel is held in
// the low lanes of a register as 16-bit values.

// The pixel size is a template argument so that the pixel moves compile to plain
// loads and stores. The wide forms move four bytes also for 3-byte pixels; the loops use
// them while a fourth byte exists in the row (the extra byte written is the next pixel's
// first, which that pixel then overwrites) and the exact forms for the last pixel.
template <int bpp> inline __m128i LoadPixel(const uint8_t* p)
{
    uint32_t v = 0;
    std::memcpy(&v, p, bpp);
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(v)), _mm_setzero_si128());
}

inline __m128i LoadWide(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(v)), _mm_setzero_si128());
}

template <int bpp> inline void StorePixel(uint8_t* p, __m128i v)
{
    const uint32_t bytes = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
    std::memcpy(p, &bytes, bpp);
}

inline void StoreWide(uint8_t* p, __m128i v)
{
    const uint32_t bytes = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
    std::memcpy(p, &bytes, 4);
}

inline __m128i Abs16(__m128i v)
{
    return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v));
}

inline __m128i Low8(__m128i v)
{
    return _mm_and_si128(v, _mm_set1_epi16(0xFF));
}

template <int bpp> void SubPixels(const uint8_t* raw, uint8_t* out, size_t rowBytes)
{
    __m128i a = _mm_setzero_si128();
    size_t i = 0;
    for (; i + 4 <= rowBytes; i += bpp)
    {
        a = Low8(_mm_add_epi16(a, LoadWide(raw + i)));
        StoreWide(out + i, a);
    }
    for (; i < rowBytes; i += bpp)
    {
        a = Low8(_mm_add_epi16(a, LoadPixel<bpp>(raw + i)));
        StorePixel<bpp>(out + i, a);
    }
}

inline __m128i AverageStep(__m128i a, __m128i b, __m128i x)
{
    return Low8(_mm_add_epi16(_mm_srli_epi16(_mm_add_epi16(a, b), 1), x));
}

template <int bpp> void AveragePixels(const uint8_t* raw, uint8_t* out, const uint8_t* prev, size_t rowBytes)
{
    __m128i a = _mm_setzero_si128();
    size_t i = 0;
    for (; i + 4 <= rowBytes; i += bpp)
    {
        a = AverageStep(a, prev ? LoadWide(prev + i) : _mm_setzero_si128(), LoadWide(raw + i));
        StoreWide(out + i, a);
    }
    for (; i < rowBytes; i += bpp)
    {
        a = AverageStep(a, prev ? LoadPixel<bpp>(prev + i) : _mm_setzero_si128(), LoadPixel<bpp>(raw + i));
        StorePixel<bpp>(out + i, a);
    }
}

// The Paeth prediction of a, b, c: a when pa <= pb and pa <= pc, else b when pb <= pc,
// else c; with pa = |b - c|, pb = |a - c|, pc = |a + b - 2c|.
inline __m128i PaethStep(__m128i a, __m128i b, __m128i c, __m128i x)
{
    const __m128i pa = Abs16(_mm_sub_epi16(b, c));
    const __m128i pb = Abs16(_mm_sub_epi16(a, c));
    const __m128i pc = Abs16(_mm_sub_epi16(_mm_add_epi16(a, b), _mm_add_epi16(c, c)));
    const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
    const __m128i notB = _mm_cmpgt_epi16(pb, pc);
    __m128i pred = _mm_or_si128(_mm_andnot_si128(notB, b), _mm_and_si128(notB, c));
    pred = _mm_or_si128(_mm_andnot_si128(notA, a), _mm_and_si128(notA, pred));
    return Low8(_mm_add_epi16(pred, x));
}

template <int bpp> void PaethPixels(const uint8_t* raw, uint8_t* out, const uint8_t* prev, size_t rowBytes)
{
    __m128i a = _mm_setzero_si128();
    __m128i c = _mm_setzero_si128();
    size_t i = 0;
    for (; i + 4 <= rowBytes; i += bpp)
    {
        const __m128i b = LoadWide(prev + i);
        a = PaethStep(a, b, c, LoadWide(raw + i));
        c = b;
        StoreWide(out + i, a);
    }
    for (; i < rowBytes; i += bpp)
    {
        const __m128i b = LoadPixel<bpp>(prev + i);
        a = PaethStep(a, b, c, LoadPixel<bpp>(raw + i));
        c = b;
        StorePixel<bpp>(out + i, a);
    }
}

// Paeth with SSE4.1. The terms that do not depend on the left neighbour a are worked out
// beside the chain from one pixel to the next (b - c, pa, x + b, x + c), and the chain
// itself is a few compares and two selects between x + a, x + b and x + c.
#define TARGET_SSE41 __attribute__((target("sse4.1")))

TARGET_SSE41 inline __m128i PaethChain(__m128i a, __m128i b, __m128i c, __m128i x)
{
    const __m128i bmc = _mm_sub_epi16(b, c);
    const __m128i pa = _mm_abs_epi16(bmc);
    const __m128i d = _mm_sub_epi16(a, c);
    const __m128i pb = _mm_abs_epi16(d);
    const __m128i pc = _mm_abs_epi16(_mm_add_epi16(d, bmc));
    const __m128i notB = _mm_cmpgt_epi16(pb, pc);
    const __m128i notA = _mm_cmpgt_epi16(pa, _mm_min_epi16(pb, pc));
    // Bytes in 16-bit lanes whose high bytes are zero: a byte add wraps each sum as PNG does.
    const __m128i bc = _mm_blendv_epi8(_mm_add_epi8(x, b), _mm_add_epi8(x, c), notB);
    return _mm_blendv_epi8(_mm_add_epi8(x, a), bc, notA);
}

// A pixel's bytes gathered in a general register: a copy of three bytes through memory would
// stall the vector load that follows it.
template <int bpp> TARGET_SSE41 inline __m128i LoadPixel41(const uint8_t* p)
{
    uint32_t v;
    if (bpp == 4)
        std::memcpy(&v, p, 4);
    else
    {
        uint16_t low;
        std::memcpy(&low, p, 2);
        v = uint32_t(low) | uint32_t(p[2]) << 16;
    }
    return _mm_cvtepu8_epi16(_mm_cvtsi32_si128(int(v)));
}

template <int bpp>
TARGET_SSE41 void PaethPixels41(const uint8_t* raw, uint8_t* out, const uint8_t* prev, size_t rowBytes)
{
    __m128i a = _mm_setzero_si128();
    __m128i c = _mm_setzero_si128();
    for (size_t i = 0; i < rowBytes; i += bpp)
    {
        const __m128i b = LoadPixel41<bpp>(prev + i);
        a = PaethChain(a, b, c, LoadPixel41<bpp>(raw + i));
        c = b;
        const uint32_t bytes = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(a, a)));
        std::memcpy(out + i, &bytes, bpp);
    }
}

// Two Paeth rows at once: a pixel of the second row needs the first row's pixel above and
// above-left, so the second row runs one pixel behind the first. One register carries both
// chains, the first row's pixel i in its low half and the second row's pixel i - 1 in its
// high half; the steps before the first and after the last pixel of each row compute on
// zeros and are not stored.
template <int bpp>
TARGET_SSE41 void PaethRowPair41(const uint8_t* rawA, const uint8_t* rawB, uint8_t* outA, uint8_t* outB,
                                 const uint8_t* prev, size_t pixels)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i a = zero;         // first row's pixel i - 1, second row's pixel i - 2
    __m128i aboveLeft = zero; // the row above, pixel i - 1
    __m128i leftOfA = zero;   // first row's pixel i - 2 (above-left for the second row)
    for (size_t i = 0; i <= pixels; ++i)
    {
        const __m128i above = i < pixels ? LoadPixel41<bpp>(prev + i * bpp) : zero;
        const __m128i xA = i < pixels ? LoadPixel41<bpp>(rawA + i * bpp) : zero;
        const __m128i xB = i > 0 ? LoadPixel41<bpp>(rawB + (i - 1) * bpp) : zero;
        const __m128i b = _mm_unpacklo_epi64(above, a);
        const __m128i c = _mm_unpacklo_epi64(aboveLeft, leftOfA);
        const __m128i result = PaethChain(a, b, c, _mm_unpacklo_epi64(xA, xB));
        const __m128i packed = _mm_packus_epi16(result, result);
        if (i < pixels)
        {
            const uint32_t bytes = uint32_t(_mm_cvtsi128_si32(packed));
            std::memcpy(outA + i * bpp, &bytes, bpp);
        }
        if (i > 0)
        {
            const uint32_t bytes = uint32_t(_mm_extract_epi32(packed, 1));
            std::memcpy(outB + (i - 1) * bpp, &bytes, bpp);
        }
        aboveLeft = above;
        leftOfA = a;
        a = result;
    }
}

bool HasSse41()
{
    return HasCpuFeature(eCpuFeature::Sse41);
}
#endif
} // namespace

void UnfilterRowScalar(uint8_t filter, const uint8_t* raw, uint8_t* out, const uint8_t* prev, size_t rowBytes,
                       int bytesPerPixel)
{
    const size_t bpp = size_t(bytesPerPixel);
    switch (filter)
    {
    case FilterSub:
        for (size_t i = 0; i < rowBytes; ++i)
            out[i] = uint8_t(raw[i] + (i >= bpp ? out[i - bpp] : 0));
        return;
    case FilterUp:
        for (size_t i = 0; i < rowBytes; ++i)
            out[i] = uint8_t(raw[i] + (prev ? prev[i] : 0));
        return;
    case FilterAverage:
        for (size_t i = 0; i < rowBytes; ++i)
        {
            const int a = i >= bpp ? out[i - bpp] : 0;
            const int b = prev ? prev[i] : 0;
            out[i] = uint8_t(raw[i] + ((a + b) >> 1));
        }
        return;
    case FilterPaeth:
        for (size_t i = 0; i < rowBytes; ++i)
        {
            const int a = i >= bpp ? out[i - bpp] : 0;
            const int b = prev ? prev[i] : 0;
            const int c = (prev && i >= bpp) ? prev[i - bpp] : 0;
            out[i] = uint8_t(raw[i] + Paeth(a, b, c));
        }
        return;
    default:
        // None, and filter types PNG does not define, leave the bytes as they are.
        std::memcpy(out, raw, rowBytes);
        return;
    }
}

void UnfilterRow(uint8_t filter, const uint8_t* raw, uint8_t* out, const uint8_t* prev, size_t rowBytes,
                 int bytesPerPixel)
{
    // Above the first row everything is zero: Up adds nothing and Paeth picks a.
    if (!prev)
    {
        if (filter == FilterUp)
            filter = FilterNone;
        else if (filter == FilterPaeth)
            filter = FilterSub;
    }
    if (filter == FilterUp)
    {
        // A plain byte loop the compiler vectorises.
        for (size_t i = 0; i < rowBytes; ++i)
            out[i] = uint8_t(raw[i] + prev[i]);
        return;
    }
    if (bytesPerPixel == 1)
    {
        switch (filter)
        {
        case FilterSub:
            SubBytes(raw, out, rowBytes);
            return;
        case FilterAverage:
            if (prev)
            {
                AverageBytes(raw, out, prev, rowBytes);
                return;
            }
            break;
        case FilterPaeth:
            PaethBytes(raw, out, prev, rowBytes);
            return;
        default:
            break;
        }
    }
#if KESTRUNE_PNG_X86 && defined(__SSE2__)
    if ((bytesPerPixel == 3 || bytesPerPixel == 4) && rowBytes % size_t(bytesPerPixel) == 0)
    {
        const bool three = bytesPerPixel == 3;
        switch (filter)
        {
        case FilterSub:
            three ? SubPixels<3>(raw, out, rowBytes) : SubPixels<4>(raw, out, rowBytes);
            return;
        case FilterAverage:
            three ? AveragePixels<3>(raw, out, prev, rowBytes) : AveragePixels<4>(raw, out, prev, rowBytes);
            return;
        case FilterPaeth:
            if (HasSse41())
                three ? PaethPixels41<3>(raw, out, prev, rowBytes)
                      : PaethPixels41<4>(raw, out, prev, rowBytes);
            else
                three ? PaethPixels<3>(raw, out, prev, rowBytes) : PaethPixels<4>(raw, out, prev, rowBytes);
            return;
        default:
            break;
        }
    }
#endif
    UnfilterRowScalar(filter, raw, out, prev, rowBytes, bytesPerPixel);
}

bool UnfilterPaethRowPair(const uint8_t* rawA, const uint8_t* rawB, uint8_t* outA, uint8_t* outB,
                          const uint8_t* prev, size_t rowBytes, int bytesPerPixel)
{
#if KESTRUNE_PNG_X86 && defined(__SSE2__)
    if (!prev || (bytesPerPixel != 3 && bytesPerPixel != 4) || rowBytes % size_t(bytesPerPixel) != 0 ||
        !HasSse41())
        return false;
    const size_t pixels = rowBytes / size_t(bytesPerPixel);
    if (bytesPerPixel == 3)
        PaethRowPair41<3>(rawA, rawB, outA, outB, prev, pixels);
    else
        PaethRowPair41<4>(rawA, rawB, outA, outB, prev, pixels);
    return true;
#else
    (void)rawA, (void)rawB, (void)outA, (void)outB, (void)prev, (void)rowBytes, (void)bytesPerPixel;
    return false;
#endif
}

} // namespace mPngFilters
