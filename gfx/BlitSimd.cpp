// AVX2 forms of the blending kernels, chosen at run time when the processor has AVX2.
// They look at eight source pixels at a time: a group whose alphas are all 0 is skipped,
// one whose alphas are all 255 is copied, and only a mixed group is blended, in 16-bit
// lanes with the scalar formula (s * a + d * (255 - a)) >> 8, whose sums never exceed 16
// bits, picking the untouched destination for alpha 0 and the plain source for alpha 255
// pixel by pixel exactly as the scalar kernels do, so both give identical bytes. The last
// few pixels of a row go through the scalar kernel.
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

// The alpha byte of each of eight pixels.
TARGET_AVX2 inline __m256i AlphaBytes()
{
    return _mm256_set1_epi32(0xFF);
}

// The source alpha of eight pixels, one per 32-bit lane.
TARGET_AVX2 inline __m256i Alpha32(__m256i s)
{
    return _mm256_and_si256(s, AlphaBytes());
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
    const __m256i isOpaque = _mm256_cmpeq_epi32(a32, AlphaBytes());
    const __m256i isClear = _mm256_cmpeq_epi32(a32, _mm256_setzero_si256());
    return _mm256_blendv_epi8(_mm256_blendv_epi8(mixed, opaque, isOpaque), d, isClear);
}

// True when all eight source pixels are fully transparent.
TARGET_AVX2 inline bool AllClear(__m256i s)
{
    return _mm256_testz_si256(s, AlphaBytes());
}

// True when all eight source pixels are fully opaque.
TARGET_AVX2 inline bool AllOpaque(__m256i s)
{
    return _mm256_testc_si256(s, AlphaBytes());
}

// Eight 3-byte pixels (24 bytes) at d, widened to four bytes each (byte 0 zero) to line
// up with the source: the low half holds pixels 0-3 from d, the high half pixels 4-7 from
// d + 8, so one in-lane byte shuffle places them and nothing past the 24 bytes is read.
TARGET_AVX2 inline __m256i LoadBgr(const uint8_t* d)
{
    const __m256i widen = _mm256_setr_epi8(-1, 0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, //
                                           -1, 4, 5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15);
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 8));
    return _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1), widen);
}

// The colour bytes of eight 4-byte pixels stored as 24 bytes at d. Each half drops its
// alpha bytes into its first twelve bytes; one dword permutation then makes the low half
// bytes 0-15 and the high half bytes 8-23 of the result, stored in that order, so the two
// overlapping stores agree and exactly the 24 bytes are written (a wider store overlapping
// the next group's load would stall it).
TARGET_AVX2 inline void StoreBgr(uint8_t* d, __m256i pixels)
{
    const __m256i narrow = _mm256_setr_epi8(1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15, -1, -1, -1, -1, //
                                            1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15, -1, -1, -1, -1);
    const __m256i gather = _mm256_setr_epi32(0, 1, 2, 4, 2, 4, 5, 6);
    const __m256i packed = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(pixels, narrow), gather);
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

TARGET_AVX2 void BgrFromAbgrAvx2(const sBlock& b)
{
    const tKernel scalar = FindScalar(ImageBgr, ImageAbgr);
    const int32_t groups = b.width / 8;
    const int32_t rest = b.width % 8;
    uint8_t* dRow = b.dst;
    const uint8_t* sRow = b.src;
    for (int32_t y = 0; y < b.height; ++y, dRow += b.dstStride, sRow += b.srcStride)
    {
        uint8_t* d = dRow;
        const uint8_t* s = sRow;
        for (int32_t g = 0; g < groups; ++g, d += 24, s += 32)
        {
            const __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
            if (AllClear(src)) continue;
            if (AllOpaque(src))
            {
                StoreBgr(d, src);
                continue;
            }
            const __m256i alpha = Alpha32(src);
            const __m256i dst = LoadBgr(d);
            StoreBgr(d, SelectByAlpha(MixPixels(src, dst, alpha), src, dst, alpha));
        }
        if (rest) FinishRow(scalar, b, d, s, rest);
    }
}

TARGET_AVX2 void AbgrFromAbgrAvx2(const sBlock& b)
{
    const tKernel scalar = FindScalar(ImageAbgr, ImageAbgr);
    const int32_t groups = b.width / 8;
    const int32_t rest = b.width % 8;
    uint8_t* dRow = b.dst;
    const uint8_t* sRow = b.src;
    for (int32_t y = 0; y < b.height; ++y, dRow += b.dstStride, sRow += b.srcStride)
    {
        uint8_t* d = dRow;
        const uint8_t* s = sRow;
        for (int32_t g = 0; g < groups; ++g, d += 32, s += 32)
        {
            const __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
            if (AllClear(src)) continue;
            // An opaque source pixel is copied as it is: its alpha byte is already 255.
            if (AllOpaque(src))
            {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), src);
                continue;
            }
            const __m256i alpha = Alpha32(src);
            const __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
            // The alpha byte becomes min(255, a + da - ((a * da) >> 8)), worked out in the
            // low 16 bits of each pixel.
            const __m256i da = Alpha32(dst);
            const __m256i sum = _mm256_sub_epi32(_mm256_add_epi32(alpha, da),
                                                 _mm256_srli_epi32(_mm256_mullo_epi16(alpha, da), 8));
            const __m256i newAlpha = _mm256_min_epu16(sum, AlphaBytes());
            const __m256i mixed =
                _mm256_or_si256(_mm256_andnot_si256(AlphaBytes(), MixPixels(src, dst, alpha)), newAlpha);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), SelectByAlpha(mixed, src, dst, alpha));
        }
        if (rest) FinishRow(scalar, b, d, s, rest);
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
