// SSSE3 forms of the blending kernels, for processors without AVX2: the same groups,
// bent weights and lane layout as the AVX2 forms, four pixels at a time, so they too give
// exactly the bytes of the scalar kernels. The last few pixels of a row go through the
// scalar kernel.
#include "gfx/BlitKernels.h"
#include "gfx/Image.h"
#include "res/Bytes.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#define KESTRUNE_BLIT_SSSE3 1
#include <immintrin.h>
#endif

namespace mBlitKernels
{

#if KESTRUNE_BLIT_SSSE3
namespace
{
#define TARGET_SSSE3 __attribute__((target("ssse3")))

// Hands back v from a register the compiler cannot see into, so that constants stay in
// registers instead of being rebuilt inside the loops.
TARGET_SSSE3 inline __m128i Pinned(__m128i v)
{
    __asm__("" : "+x"(v));
    return v;
}

struct sConstants
{
    TARGET_SSSE3 sConstants()
        : spread(Pinned(_mm_setr_epi8(0, -1, 0, -1, 4, -1, 4, -1, 8, -1, 8, -1, 12, -1, 12, -1))),
          low(Pinned(_mm_set1_epi16(0x00FF))), alphaBytes(Pinned(_mm_set1_epi32(0xFF)))
    {
    }
    __m128i spread;     // the alpha byte into both 16-bit lanes of its pixel
    __m128i low;        // 255 in every 16-bit lane
    __m128i alphaBytes; // the alpha byte of every pixel
};

// (a, 255 - a) for a partial alpha, (0, 256) for alpha 0 and (256, 0) for alpha 255, so
// that the blend formula gives exactly the destination and the source there.
struct sWeights
{
    __m128i source;
    __m128i destination;
};

TARGET_SSSE3 inline sWeights WeightsOf(__m128i s, const sConstants& c)
{
    const __m128i a = _mm_shuffle_epi8(s, c.spread);
    const __m128i source = _mm_sub_epi16(a, _mm_cmpeq_epi16(a, c.low));
    const __m128i destination =
        _mm_sub_epi16(_mm_sub_epi16(c.low, a), _mm_cmpeq_epi16(a, _mm_setzero_si128()));
    return {source, destination};
}

TARGET_SSSE3 inline __m128i MixLanes(__m128i s, __m128i d, const sWeights& w)
{
    return _mm_add_epi16(_mm_mullo_epi16(s, w.source), _mm_mullo_epi16(d, w.destination));
}

// A mask with one bit per byte: all set when every alpha of the four pixels is 0 (clear)
// or 255 (opaque).
TARGET_SSSE3 inline int ClearMask(__m128i alpha)
{
    return _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_setzero_si128()));
}

TARGET_SSSE3 inline int OpaqueMask(__m128i alpha, const sConstants& c)
{
    return _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, c.alphaBytes));
}

// Twelve bytes of packed 3-byte pixels stored at d.
TARGET_SSSE3 inline void Store12(uint8_t* d, __m128i packed)
{
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d), packed);
    const uint32_t last = uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(packed, 8)));
    std::memcpy(d + 8, &last, 4);
}

inline void FinishRow(tKernel scalar, const sBlock& b, uint8_t* d, const uint8_t* s, int32_t count)
{
    sBlock tail = b;
    tail.dst = d;
    tail.src = s;
    tail.width = count;
    tail.height = 1;
    scalar(tail);
}

TARGET_SSSE3 void BgrFromAbgrSsse3(const sBlock& b)
{
    // Four destination pixels spread straight into the 16-bit lanes of the source's even
    // bytes (alpha, green) and odd ones (blue, red); the sums' high bytes, and a source's
    // colour bytes, packed back to three bytes a pixel.
    const __m128i evenOfBgr =
        Pinned(_mm_setr_epi8(-1, -1, 1, -1, -1, -1, 4, -1, -1, -1, 7, -1, -1, -1, 10, -1));
    const __m128i oddOfBgr = Pinned(_mm_setr_epi8(0, -1, 2, -1, 3, -1, 5, -1, 6, -1, 8, -1, 9, -1, 11, -1));
    const __m128i oddToBgr = Pinned(_mm_setr_epi8(1, -1, 3, 5, -1, 7, 9, -1, 11, 13, -1, 15, -1, -1, -1, -1));
    const __m128i evenToBgr =
        Pinned(_mm_setr_epi8(-1, 3, -1, -1, 7, -1, -1, 11, -1, -1, 15, -1, -1, -1, -1, -1));
    const __m128i colourToBgr =
        Pinned(_mm_setr_epi8(1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15, -1, -1, -1, -1));
    const sConstants c;
    const tKernel scalar = FindScalar(ImageBgr, ImageAbgr);
    const int32_t rest = b.width % 4;
    const size_t groupBytes = size_t(b.width / 4) * 16;
    uint8_t* dRow = b.dst;
    const uint8_t* sRow = b.src;
    for (int32_t y = 0; y < b.height; ++y, dRow += b.dstStride, sRow += b.srcStride)
    {
        uint8_t* d = dRow;
        const uint8_t* s = sRow;
        const uint8_t* const end = sRow + groupBytes;
        for (; s != end; d += 12, s += 16)
        {
            const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
            const __m128i alpha = _mm_and_si128(src, c.alphaBytes);
            if (ClearMask(alpha) == 0xFFFF) continue;
            if (OpaqueMask(alpha, c) == 0xFFFF)
            {
                Store12(d, _mm_shuffle_epi8(src, colourToBgr));
                continue;
            }
            uint32_t last = 0;
            std::memcpy(&last, d + 8, 4);
            const __m128i dst = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(d)),
                                                   _mm_cvtsi32_si128(int32_t(last)));
            const sWeights w = WeightsOf(src, c);
            const __m128i even = MixLanes(_mm_and_si128(src, c.low), _mm_shuffle_epi8(dst, evenOfBgr), w);
            const __m128i odd = MixLanes(_mm_srli_epi16(src, 8), _mm_shuffle_epi8(dst, oddOfBgr), w);
            Store12(d, _mm_or_si128(_mm_shuffle_epi8(even, evenToBgr), _mm_shuffle_epi8(odd, oddToBgr)));
        }
        if (rest) FinishRow(scalar, b, d, s, rest);
    }
}

TARGET_SSSE3 void AbgrFromAbgrSsse3(const sBlock& b)
{
    const sConstants c;
    const tKernel scalar = FindScalar(ImageAbgr, ImageAbgr);
    const int32_t rest = b.width % 4;
    const size_t groupBytes = size_t(b.width / 4) * 16;
    uint8_t* dRow = b.dst;
    const uint8_t* sRow = b.src;
    for (int32_t y = 0; y < b.height; ++y, dRow += b.dstStride, sRow += b.srcStride)
    {
        uint8_t* d = dRow;
        const uint8_t* s = sRow;
        const uint8_t* const end = sRow + groupBytes;
        for (; s != end; d += 16, s += 16)
        {
            const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
            const __m128i alpha = _mm_and_si128(src, c.alphaBytes);
            if (ClearMask(alpha) == 0xFFFF) continue;
            // An opaque source pixel is copied as it is: its alpha byte is already 255.
            if (OpaqueMask(alpha, c) == 0xFFFF)
            {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d), src);
                continue;
            }
            const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
            const sWeights w = WeightsOf(src, c);
            const __m128i sEven = _mm_and_si128(src, c.low);
            const __m128i dEven = _mm_and_si128(dst, c.low);
            const __m128i even = MixLanes(sEven, dEven, w);
            const __m128i odd = MixLanes(_mm_srli_epi16(src, 8), _mm_srli_epi16(dst, 8), w);
            // The alpha byte becomes min(255, a + da - ((a * da) >> 8)) in the first even
            // lane of each pixel; the sum stays below 511, so a signed minimum will do.
            const __m128i sum =
                _mm_sub_epi16(_mm_add_epi16(sEven, dEven), _mm_srli_epi16(_mm_mullo_epi16(sEven, dEven), 8));
            const __m128i newAlpha = _mm_and_si128(_mm_min_epi16(sum, c.low), c.alphaBytes);
            const __m128i colour = _mm_andnot_si128(c.alphaBytes, _mm_srli_epi16(even, 8));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                             _mm_or_si128(_mm_or_si128(colour, newAlpha), _mm_andnot_si128(c.low, odd)));
        }
        if (rest) FinishRow(scalar, b, d, s, rest);
    }
}

} // namespace
#endif

tKernel FindSsse3(uint8_t dstType, uint8_t srcType)
{
#if KESTRUNE_BLIT_SSSE3
    if (srcType != ImageAbgr || !HasCpuFeature(eCpuFeature::Ssse3)) return nullptr;
    if (dstType == ImageBgr) return BgrFromAbgrSsse3;
    if (dstType == ImageAbgr) return AbgrFromAbgrSsse3;
#endif
    return nullptr;
}

} // namespace mBlitKernels
