#include "gfx/PngFilters.h"

#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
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
    if (pa <= pb && pa <= pc)
        return uint8_t(a);
    return uint8_t(pb <= pc ? b : c);
}

#if defined(__SSE2__)
// Per-pixel vector forms for 3- and 4-byte pixels, where every filter but Up carries a
// dependency from one pixel to the next and byte loops are slowest. A pixel is held in
// the low lanes of a register as 16-bit values.

inline __m128i LoadPixel(const uint8_t* p, int bpp)
{
    uint32_t v = 0;
    std::memcpy(&v, p, size_t(bpp));
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(v)), _mm_setzero_si128());
}

inline void StorePixel(uint8_t* p, __m128i v, int bpp)
{
    const uint32_t bytes = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
    std::memcpy(p, &bytes, size_t(bpp));
}

inline __m128i Abs16(__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); }

void SubPixels(const uint8_t* raw, uint8_t* out, size_t rowBytes, int bpp)
{
    __m128i a = _mm_setzero_si128();
    for (size_t i = 0; i < rowBytes; i += size_t(bpp))
    {
        a = _mm_add_epi16(a, LoadPixel(raw + i, bpp));
        a = _mm_and_si128(a, _mm_set1_epi16(0xFF));
        StorePixel(out + i, a, bpp);
    }
}

void AveragePixels(const uint8_t* raw, uint8_t* out, const uint8_t* prev, size_t rowBytes, int bpp)
{
    __m128i a = _mm_setzero_si128();
    for (size_t i = 0; i < rowBytes; i += size_t(bpp))
    {
        const __m128i b = prev ? LoadPixel(prev + i, bpp) : _mm_setzero_si128();
        const __m128i avg = _mm_srli_epi16(_mm_add_epi16(a, b), 1);
        a = _mm_and_si128(_mm_add_epi16(avg, LoadPixel(raw + i, bpp)), _mm_set1_epi16(0xFF));
        StorePixel(out + i, a, bpp);
    }
}

void PaethPixels(const uint8_t* raw, uint8_t* out, const uint8_t* prev, size_t rowBytes, int bpp)
{
    __m128i a = _mm_setzero_si128();
    __m128i c = _mm_setzero_si128();
    for (size_t i = 0; i < rowBytes; i += size_t(bpp))
    {
        const __m128i b = LoadPixel(prev + i, bpp);
        const __m128i pa = Abs16(_mm_sub_epi16(b, c));
        const __m128i pb = Abs16(_mm_sub_epi16(a, c));
        const __m128i pc = Abs16(_mm_sub_epi16(_mm_add_epi16(a, b), _mm_add_epi16(c, c)));
        // a when pa <= pb and pa <= pc; else b when pb <= pc; else c.
        const __m128i pickA = _mm_andnot_si128(_mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc)),
                                               _mm_set1_epi16(-1));
        const __m128i pickB = _mm_andnot_si128(_mm_cmpgt_epi16(pb, pc), _mm_set1_epi16(-1));
        __m128i pred = _mm_or_si128(_mm_and_si128(pickB, b), _mm_andnot_si128(pickB, c));
        pred = _mm_or_si128(_mm_and_si128(pickA, a), _mm_andnot_si128(pickA, pred));
        c = b;
        a = _mm_and_si128(_mm_add_epi16(pred, LoadPixel(raw + i, bpp)), _mm_set1_epi16(0xFF));
        StorePixel(out + i, a, bpp);
    }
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
#if defined(__SSE2__)
    if ((bytesPerPixel == 3 || bytesPerPixel == 4) && rowBytes % size_t(bytesPerPixel) == 0)
    {
        switch (filter)
        {
        case FilterSub:
            SubPixels(raw, out, rowBytes, bytesPerPixel);
            return;
        case FilterAverage:
            AveragePixels(raw, out, prev, rowBytes, bytesPerPixel);
            return;
        case FilterPaeth:
            PaethPixels(raw, out, prev, rowBytes, bytesPerPixel);
            return;
        default:
            break;
        }
    }
#endif
    UnfilterRowScalar(filter, raw, out, prev, rowBytes, bytesPerPixel);
}

} // namespace mPngFilters
