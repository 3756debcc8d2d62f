// AVX2 forms of the blending kernels, chosen at run time when the processor has AVX2.
// They work on eight pixels at a time in 16-bit lanes with the same formulas as the
// scalar kernels (s * a + d * (255 - a)) >> 8, whose sums never exceed 16 bits, and pick
// the untouched destination for alpha 0 and the plain source for alpha 255 exactly as
// those do, so both give identical bytes; the last few pixels of a row go through the
// scalar kernel.
#include "gfx/BlitKernels.h"
#include "gfx/Image.h"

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

// The source alpha of eight pixels, one per 32-bit lane.
TARGET_AVX2 inline __m256i Alpha32(__m256i s)
{
    return _mm256_and_si256(s, _mm256_set1_epi32(0xFF));
}

// (s * a + d * (255 - a)) >> 8 for every byte of eight pixels. The bytes are split into
// the even and odd bytes of 16-bit lanes with masks and shifts rather than unpacked, which
// keeps the shuffle unit free; the odd results land in the high bytes by masking alone.
TARGET_AVX2 inline __m256i MixPixels(__m256i s, __m256i d, __m256i a32)
{
    const __m256i low = _mm256_set1_epi16(0x00FF);
    const __m256i a = _mm256_or_si256(a32, _mm256_slli_epi32(a32, 16));
    const __m256i inverse = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
    const __m256i even = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(s, low), a),
                                          _mm256_mullo_epi16(_mm256_and_si256(d, low), inverse));
    const __m256i odd = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(s, 8), a),
                                         _mm256_mullo_epi16(_mm256_srli_epi16(d, 8), inverse));
    return _mm256_or_si256(_mm256_srli_epi16(even, 8), _mm256_andnot_si256(low, odd));
}

// Alpha 0 keeps the destination, alpha 255 takes the source as it is.
TARGET_AVX2 inline __m256i SelectByAlpha(__m256i mixed, __m256i opaque, __m256i d, __m256i a32)
{
    const __m256i isOpaque = _mm256_cmpeq_epi32(a32, _mm256_set1_epi32(0xFF));
    const __m256i isClear = _mm256_cmpeq_epi32(a32, _mm256_setzero_si256());
    return _mm256_blendv_epi8(_mm256_blendv_epi8(mixed, opaque, isOpaque), d, isClear);
}

// True when all eight source pixels are fully transparent.
TARGET_AVX2 inline bool AllClear(__m256i a32)
{
    return _mm256_movemask_epi8(_mm256_cmpeq_epi32(a32, _mm256_setzero_si256())) == -1;
}

TARGET_AVX2 void BgrFromAbgrAvx2(const sBlock& b)
{
    // Eight 3-byte pixels (24 bytes) are spread to four per 128-bit half, then widened to
    // four bytes each (byte 0 empty) to line up with the source. Exactly those 24 bytes
    // are read and written: a wider store overlapping the next block's load would stall it.
    const __m256i spread = _mm256_setr_epi32(0, 1, 2, 0, 3, 4, 5, 0);
    const __m256i gather = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 0, 0);
    const __m256i widen = _mm256_setr_epi8(-1, 0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2,
                                           -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11);
    const __m256i narrow = _mm256_setr_epi8(1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15, -1, -1, -1, -1, 1, 2, 3,
                                            5, 6, 7, 9, 10, 11, 13, 14, 15, -1, -1, -1, -1);
    const tKernel scalar = FindScalar(ImageBgr, ImageAbgr);
    for (int32_t y = 0; y < b.height; ++y)
    {
        uint8_t* d = b.dst + size_t(y) * b.dstStride;
        const uint8_t* s = b.src + size_t(y) * b.srcStride;
        int32_t x = 0;
        for (; x + 8 <= b.width; x += 8, d += 24, s += 32)
        {
            const __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
            const __m256i alpha = Alpha32(src);
            if (AllClear(alpha)) continue;
            const __m128i d0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
            const __m128i d1 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(d + 16));
            const __m256i packed = _mm256_inserti128_si256(_mm256_castsi128_si256(d0), d1, 1);
            const __m256i dst = _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(packed, spread), widen);
            const __m256i out = SelectByAlpha(MixPixels(src, dst, alpha), src, dst, alpha);
            const __m256i result = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(out, narrow), gather);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm256_castsi256_si128(result));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 16), _mm256_extracti128_si256(result, 1));
        }
        if (x < b.width)
        {
            sBlock tail = b;
            tail.dst = d;
            tail.src = s;
            tail.width = b.width - x;
            tail.height = 1;
            scalar(tail);
        }
    }
}

TARGET_AVX2 void AbgrFromAbgrAvx2(const sBlock& b)
{
    const tKernel scalar = FindScalar(ImageAbgr, ImageAbgr);
    for (int32_t y = 0; y < b.height; ++y)
    {
        uint8_t* d = b.dst + size_t(y) * b.dstStride;
        const uint8_t* s = b.src + size_t(y) * b.srcStride;
        int32_t x = 0;
        for (; x + 8 <= b.width; x += 8, d += 32, s += 32)
        {
            const __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
            const __m256i alpha = Alpha32(src);
            if (AllClear(alpha)) continue;
            const __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
            // The alpha byte becomes min(255, a + da - ((a * da) >> 8)), worked out in the
            // low 16 bits of each pixel.
            const __m256i da = Alpha32(dst);
            const __m256i sum = _mm256_sub_epi32(_mm256_add_epi32(alpha, da),
                                                 _mm256_srli_epi32(_mm256_mullo_epi16(alpha, da), 8));
            const __m256i newAlpha = _mm256_min_epu16(sum, _mm256_set1_epi32(0xFF));
            const __m256i mixed = _mm256_or_si256(
                _mm256_andnot_si256(_mm256_set1_epi32(0xFF), MixPixels(src, dst, alpha)), newAlpha);
            // An opaque source pixel is copied as it is: its alpha byte is already 255.
            const __m256i out = SelectByAlpha(mixed, src, dst, alpha);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), out);
        }
        if (x < b.width)
        {
            sBlock tail = b;
            tail.dst = d;
            tail.src = s;
            tail.width = b.width - x;
            tail.height = 1;
            scalar(tail);
        }
    }
}

bool HasAvx2()
{
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}
} // namespace
#endif

tKernel FindVector(uint8_t dstType, uint8_t srcType)
{
#if KESTRUNE_BLIT_AVX2
    if (srcType != ImageAbgr || !HasAvx2()) return nullptr;
    if (dstType == ImageBgr) return BgrFromAbgrAvx2;
    if (dstType == ImageAbgr) return AbgrFromAbgrAvx2;
#endif
    return nullptr;
}

} // namespace mBlitKernels
