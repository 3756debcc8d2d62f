// AVX2 forms of the blending kernels, chosen at run time when the processor has AVX2.
// They look at eight source pixels at a time: a group whose alphas are all 0 is skipped,
// one whose alphas are all 255 is copied, and only a mixed group is blended, in 16-bit
// lanes with the scalar formula (s * a + d * (255 - a)) >> 8, whose sums never exceed 16
// bits. Within a mixed group the weights of alpha 0 and 255 are bent so that the formula
// gives the untouched destination and the plain source, so both forms give identical
// bytes. The 4-to-3 blend takes its groups in pairs where it can, so that a pair shares
// its stores. The last few pixels of a row go through the scalar kernel.
#include "gfx/BlitKernels.h"
#include "gfx/Image.h"
#include "res/Bytes.h"

#if defined(__x86_64__) || defined(__i386__)
#define KESTRUNE_BLIT_AVX2 1
#include <immintrin.h>
#endif

namespace mBlitKernels
{

#if KESTRUNE_BLIT_AVX2
namespace
{
#define TARGET_AVX2 __attribute__((target("avx2")))

// Hands back v from a register the compiler cannot see into. Broadcast constants would
// otherwise be rebuilt inside the loops, on the same execution port as the shuffles.
TARGET_AVX2 inline __m256i Pinned(__m256i v)
{
    __asm__("" : "+x"(v));
    return v;
}

// The blend weights of eight pixels, each in both 16-bit lanes of its pixel: (a, 255 - a)
// for a partial alpha, but (0, 256) for alpha 0 and (256, 0) for alpha 255, so that
// (s * a + d * (255 - a)) >> 8 comes out as exactly d and s there, which are the bytes the
// scalar kernel skips and copies; no pixel needs picking afterwards.
struct sWeights
{
    __m256i source;
    __m256i destination;
};

struct sWeightConstants
{
    TARGET_AVX2 sWeightConstants()
        : spread(Pinned(_mm256_setr_epi8(0, -1, 0, -1, 4, -1, 4, -1, 8, -1, 8, -1, 12, -1, 12, -1, //
                                         0, -1, 0, -1, 4, -1, 4, -1, 8, -1, 8, -1, 12, -1, 12, -1))),
          full(Pinned(_mm256_set1_epi16(255)))
    {
    }
    __m256i spread; // the alpha byte into both 16-bit lanes of its pixel
    __m256i full;
};

TARGET_AVX2 inline sWeights WeightsOf(__m256i s, const sWeightConstants& c)
{
    const __m256i a = _mm256_shuffle_epi8(s, c.spread);
    const __m256i full = c.full;
    // A comparison gives -1 where it holds; subtracting it adds the one.
    const __m256i source = _mm256_sub_epi16(a, _mm256_cmpeq_epi16(a, full));
    const __m256i destination =
        _mm256_sub_epi16(_mm256_sub_epi16(full, a), _mm256_cmpeq_epi16(a, _mm256_setzero_si256()));
    return {source, destination};
}

// s * ws + d * wd in 16-bit lanes; the sums never exceed 16 bits and the result is their
// high byte.
TARGET_AVX2 inline __m256i MixLanes(__m256i s, __m256i d, const sWeights& w)
{
    return _mm256_add_epi16(_mm256_mullo_epi16(s, w.source), _mm256_mullo_epi16(d, w.destination));
}

// True when all eight source pixels are fully transparent.
TARGET_AVX2 inline bool AllClear(__m256i s)
{
    return _mm256_testz_si256(s, _mm256_set1_epi32(0xFF));
}

// True when all eight source pixels are fully opaque.
TARGET_AVX2 inline bool AllOpaque(__m256i s)
{
    return _mm256_testc_si256(s, _mm256_set1_epi32(0xFF));
}

// Twelve bytes of packed 3-byte pixels in each 128-bit half (the high half's four bytes
// lower) become 24 bytes at d. One dword permutation makes the low half bytes 0-15 and the
// high half bytes 8-23 of the result, stored in that order, so the two overlapping stores
// agree and exactly the 24 bytes are written (a wider store overlapping the next group's
// load would stall it).
TARGET_AVX2 inline void StorePacked(uint8_t* d, __m256i halves)
{
    const __m256i gather = _mm256_setr_epi32(0, 1, 2, 4, 2, 4, 5, 6);
    const __m256i packed = _mm256_permutevar8x32_epi32(halves, gather);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm256_castsi256_si128(packed));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 8), _mm256_extracti128_si256(packed, 1));
}

// The rest of a row, pixel by pixel.
inline void FinishRow(tKernel scalar, const sBlock& b, uint8_t* d, const uint8_t* s, int32_t count)
{
    sBlock tail = b;
    tail.dst = d;
    tail.src = s;
    tail.width = count;
    tail.height = 1;
    scalar(tail);
}

// The shuffles of the 4-to-3 blend. Eight destination pixels are read as 16 bytes at d
// and 16 at d + 8, so each 128-bit half holds four of them (pixels 4-7 from byte 4 of the
// high half) and nothing past the 24 bytes is read. They are spread straight into the
// 16-bit lanes the source's bytes take once split into even bytes (alpha, green) and odd
// ones (blue, red). The high bytes of the sums, and the colour bytes of a source pixel,
// are packed to three bytes a pixel in the first twelve bytes of each half.
struct sBgrConstants
{
    TARGET_AVX2 sBgrConstants()
        : evenOfBgr(Pinned(_mm256_setr_epi8(-1, -1, 1, -1, -1, -1, 4, -1, -1, -1, 7, -1, -1, -1, 10, -1, //
                                            -1, -1, 5, -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1, 14, -1))),
          oddOfBgr(Pinned(_mm256_setr_epi8(0, -1, 2, -1, 3, -1, 5, -1, 6, -1, 8, -1, 9, -1, 11, -1, //
                                           4, -1, 6, -1, 7, -1, 9, -1, 10, -1, 12, -1, 13, -1, 15, -1))),
          oddToBgr(Pinned(_mm256_setr_epi8(1, -1, 3, 5, -1, 7, 9, -1, 11, 13, -1, 15, -1, -1, -1, -1, //
                                           1, -1, 3, 5, -1, 7, 9, -1, 11, 13, -1, 15, -1, -1, -1, -1))),
          evenToBgr(Pinned(_mm256_setr_epi8(-1, 3, -1, -1, 7, -1, -1, 11, -1, -1, 15, -1, -1, -1, -1, -1, //
                                            -1, 3, -1, -1, 7, -1, -1, 11, -1, -1, 15, -1, -1, -1, -1, -1))),
          colourToBgr(Pinned(_mm256_setr_epi8(1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15, -1, -1, -1, -1, //
                                              1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15, -1, -1, -1, -1))),
          low(Pinned(_mm256_set1_epi16(0x00FF)))
    {
    }
    __m256i evenOfBgr, oddOfBgr, oddToBgr, evenToBgr, colourToBgr, low;
    sWeightConstants weights;
};

// Eight source pixels blended over the eight destination pixels at d, packed in halves.
TARGET_AVX2 inline __m256i BlendGroup(__m256i src, const uint8_t* d, const sBgrConstants& k)
{
    const __m128i dLow = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    const __m128i dHigh = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 8));
    const __m256i dst = _mm256_inserti128_si256(_mm256_castsi128_si256(dLow), dHigh, 1);
    const sWeights w = WeightsOf(src, k.weights);
    const __m256i even = MixLanes(_mm256_and_si256(src, k.low), _mm256_shuffle_epi8(dst, k.evenOfBgr), w);
    const __m256i odd = MixLanes(_mm256_srli_epi16(src, 8), _mm256_shuffle_epi8(dst, k.oddOfBgr), w);
    return _mm256_or_si256(_mm256_shuffle_epi8(even, k.evenToBgr), _mm256_shuffle_epi8(odd, k.oddToBgr));
}

// Two groups packed in halves become the 48 bytes at d: one 32-byte and one 16-byte store,
// each group's halves put together by one dword permutation, the second group's first
// eight bytes blended into the end of the first store.
TARGET_AVX2 inline void StorePair(uint8_t* d, __m256i first, __m256i second)
{
    const __m256i head = _mm256_permutevar8x32_epi32(first, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 0, 0));
    const __m256i tail = _mm256_permutevar8x32_epi32(second, _mm256_setr_epi32(2, 4, 5, 6, 0, 0, 0, 1));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_blend_epi32(head, tail, 0xC0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 32), _mm256_castsi256_si128(tail));
}

TARGET_AVX2 void BgrFromAbgrAvx2(const sBlock& b)
{
    const sBgrConstants k;
    const tKernel scalar = FindScalar(ImageBgr, ImageAbgr);
    const int32_t rest = b.width % 8;
    // Pairs of groups first: a pair shares its stores, and only a pair that is all clear
    // or all opaque takes a shortcut (the blend gives the exact bytes for any alpha).
    const size_t pairBytes = size_t(b.width / 16) * 64;
    const bool oddGroup = (b.width / 8) % 2 != 0;
    uint8_t* dRow = b.dst;
    const uint8_t* sRow = b.src;
    for (int32_t y = 0; y < b.height; ++y, dRow += b.dstStride, sRow += b.srcStride)
    {
        uint8_t* d = dRow;
        const uint8_t* s = sRow;
        const uint8_t* const end = sRow + pairBytes;
        for (; s != end; d += 48, s += 64)
        {
            const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
            const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 32));
            if (AllClear(_mm256_or_si256(first, second))) continue;
            if (AllOpaque(_mm256_and_si256(first, second)))
            {
                StorePair(d, _mm256_shuffle_epi8(first, k.colourToBgr),
                          _mm256_shuffle_epi8(second, k.colourToBgr));
                continue;
            }
            const __m256i blendedFirst = BlendGroup(first, d, k);
            StorePair(d, blendedFirst, BlendGroup(second, d + 24, k));
        }
        if (oddGroup)
        {
            const __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
            if (AllOpaque(src))
                StorePacked(d, _mm256_shuffle_epi8(src, k.colourToBgr));
            else if (!AllClear(src))
                StorePacked(d, BlendGroup(src, d, k));
            d += 24;
            s += 32;
        }
        if (rest) FinishRow(scalar, b, d, s, rest);
    }
}

TARGET_AVX2 void AbgrFromAbgrAvx2(const sBlock& b)
{
    const __m256i low = Pinned(_mm256_set1_epi16(0x00FF));
    const sWeightConstants weights;
    const tKernel scalar = FindScalar(ImageAbgr, ImageAbgr);
    const int32_t rest = b.width % 8;
    const size_t groupBytes = size_t(b.width / 8) * 32;
    uint8_t* dRow = b.dst;
    const uint8_t* sRow = b.src;
    for (int32_t y = 0; y < b.height; ++y, dRow += b.dstStride, sRow += b.srcStride)
    {
        uint8_t* d = dRow;
        const uint8_t* s = sRow;
        const uint8_t* const end = sRow + groupBytes;
        for (; s != end; d += 32, s += 32)
        {
            const __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
            if (AllClear(src)) continue;
            // An opaque source pixel is copied as it is: its alpha byte is already 255.
            if (AllOpaque(src))
            {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), src);
                continue;
            }
            const __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
            const sWeights w = WeightsOf(src, weights);
            const __m256i sEven = _mm256_and_si256(src, low);
            const __m256i dEven = _mm256_and_si256(dst, low);
            const __m256i even = MixLanes(sEven, dEven, w);
            const __m256i odd = MixLanes(_mm256_srli_epi16(src, 8), _mm256_srli_epi16(dst, 8), w);
            // The alpha byte becomes min(255, a + da - ((a * da) >> 8)), worked out in the
            // even 16-bit lanes, where the first of each pixel holds a and da; for alpha 0
            // that is da, for 255 it is 255.
            const __m256i sum = _mm256_sub_epi16(_mm256_add_epi16(sEven, dEven),
                                                 _mm256_srli_epi16(_mm256_mullo_epi16(sEven, dEven), 8));
            const __m256i alpha = _mm256_min_epu16(sum, low);
            const __m256i evenBytes = _mm256_blend_epi16(_mm256_srli_epi16(even, 8), alpha, 0x55);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d),
                                _mm256_or_si256(evenBytes, _mm256_andnot_si256(low, odd)));
        }
        if (rest) FinishRow(scalar, b, d, s, rest);
    }
}

} // namespace
#endif

tKernel FindVector(uint8_t dstType, uint8_t srcType)
{
#if KESTRUNE_BLIT_AVX2
    if (srcType == ImageAbgr && HasCpuFeature(eCpuFeature::Avx2))
    {
        if (dstType == ImageBgr) return BgrFromAbgrAvx2;
        if (dstType == ImageAbgr) return AbgrFromAbgrAvx2;
    }
#endif
    return FindSsse3(dstType, srcType);
}

} // namespace mBlitKernels
