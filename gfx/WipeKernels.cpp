#include "gfx/WipeKernels.h"

#include "res/Bytes.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#define KESTRUNE_WIPE_X86 1
#include <immintrin.h>
#endif

namespace mWipeKernels
{

void SoftWipeStepScalar(uint8_t* screen, const uint8_t* stage, const uint8_t* snapshot, const uint8_t* mask,
                        size_t count, int32_t t)
{
    for (size_t i = 0; i < count; ++i)
    {
        const int32_t m = mask[i];
        uint8_t* out = screen + i * 3;
        const uint8_t* s = stage + i * 3;
        const uint8_t* o = snapshot + i * 3;
        if (m <= t)
        {
            std::memcpy(out, s, 3);
            continue;
        }
        const int32_t w = m - t;
        if (w >= 256)
        {
            std::memcpy(out, o, 3);
            continue;
        }
        for (int c = 0; c < 3; ++c)
            out[c] = uint8_t(((255 - w) * s[c] + w * o[c]) >> 8);
    }
}

void HardWipeStepScalar(uint8_t* screen, const uint8_t* stage, const uint8_t* mask, size_t count,
                        int32_t limit)
{
    for (size_t i = 0; i < count; ++i)
        if (mask[i] < limit) std::memcpy(screen + i * 3, stage + i * 3, 3);
}

#if KESTRUNE_WIPE_X86
namespace
{
#define TARGET_AVX2 __attribute__((target("avx2")))

// 32 pixels (96 bytes, three registers) a step. Per pixel, in bytes: the weight w, and one
// flag whose meaning depends on the side of t: for t >= 0 no pixel can keep the old picture
// and the flag marks those done (m <= t); for t < 0 none is done and the flag marks those not
// started (m - t >= 256). Both are spread from pixels to their three bytes by shuffles.
//
// The blend is exact in bytes: with s' = s - 128 and o' = o - 128 (signed bytes), the
// pairwise multiply-add of (255 - w, w) with (s', o') is (255 - w) s' + w o', which stays
// within 16 bits; adding 255 * 128 gives (255 - w) s + w o, whose top byte is the result.

// Which pixel (0..15 within the 16 mask bytes the lane holds) each byte of the three output
// registers takes: register 0 from mask bytes 0..15 in both lanes, register 1 from bytes 0..15
// in its low lane and 16..31 in its high one, register 2 from bytes 16..31 in both.
TARGET_AVX2 inline __m256i Spread(__m256i perPixel, int reg)
{
    static const int8_t kIndex[3][32] = {
        {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10},
        {10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15,
         0,  0,  0,  1,  1,  1,  2,  2,  2,  3,  3,  3,  4,  4,  4,  5},
        {5,  5,  6,  6,  6,  7,  7,  7,  8,  8,  8,  9,  9,  9,  10, 10,
         10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15},
    };
    __m256i source;
    if (reg == 0)
        source = _mm256_permute2x128_si256(perPixel, perPixel, 0x00);
    else if (reg == 1)
        source = perPixel;
    else
        source = _mm256_permute2x128_si256(perPixel, perPixel, 0x11);
    const __m256i index = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kIndex[reg]));
    return _mm256_shuffle_epi8(source, index);
}

TARGET_AVX2 inline __m256i Blend(__m256i s, __m256i o, __m256i w)
{
    const __m256i bias = _mm256_set1_epi8(char(0x80));
    const __m256i sb = _mm256_xor_si256(s, bias), ob = _mm256_xor_si256(o, bias);
    const __m256i rest = _mm256_sub_epi8(_mm256_set1_epi8(char(255)), w);
    const __m256i add = _mm256_set1_epi16(255 * 128);
    const __m256i lo = _mm256_add_epi16(
        _mm256_maddubs_epi16(_mm256_unpacklo_epi8(rest, w), _mm256_unpacklo_epi8(sb, ob)), add);
    const __m256i hi = _mm256_add_epi16(
        _mm256_maddubs_epi16(_mm256_unpackhi_epi8(rest, w), _mm256_unpackhi_epi8(sb, ob)), add);
    return _mm256_packus_epi16(_mm256_srli_epi16(lo, 8), _mm256_srli_epi16(hi, 8));
}

TARGET_AVX2 void SoftWipeStepAvx2(uint8_t* screen, const uint8_t* stage, const uint8_t* snapshot,
                                  const uint8_t* mask, size_t count, int32_t t)
{
    const bool done = t >= 0; // the flag marks done pixels; else pixels not started
    // t >= 0: w = m - t where m > t, done where m <= t (m - t saturating is 0).
    // t < 0: w = m + u with u = -t, not started where m >= 256 - u.
    const __m256i tv = _mm256_set1_epi8(char(done ? (t > 255 ? 255 : t) : 0));
    const int32_t u = done ? 0 : -t;
    const __m256i uv = _mm256_set1_epi8(char(u & 0xFF));
    const __m256i edge = _mm256_set1_epi8(char(u >= 256 ? 0 : 256 - u));
    const __m256i zero = _mm256_setzero_si256();
    size_t i = 0;
    for (; i + 32 <= count; i += 32)
    {
        const __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask + i));
        __m256i w, flag;
        if (done)
        {
            w = _mm256_subs_epu8(m, tv);
            flag = _mm256_cmpeq_epi8(w, zero);
        }
        else
        {
            w = _mm256_add_epi8(m, uv);
            flag = _mm256_cmpeq_epi8(_mm256_max_epu8(m, edge), m);
            if (u >= 256) flag = _mm256_cmpeq_epi8(zero, zero);
        }
        const uint8_t* from = done ? stage : snapshot;
        const size_t at = i * 3;
        const int all = _mm256_movemask_epi8(flag);
        if (all == -1)
        {
            // Every pixel done (or not started): a plain copy.
            std::memcpy(screen + at, from + at, 96);
            continue;
        }
        for (int reg = 0; reg < 3; ++reg)
        {
            const size_t b = at + size_t(reg) * 32;
            const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(stage + b));
            const __m256i o = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(snapshot + b));
            const __m256i mixed = Blend(s, o, Spread(w, reg));
            const __m256i keep = done ? s : o;
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(screen + b),
                                _mm256_blendv_epi8(mixed, keep, Spread(flag, reg)));
        }
    }
    SoftWipeStepScalar(screen + i * 3, stage + i * 3, snapshot + i * 3, mask + i, count - i, t);
}
// 32 pixels a step: the pixels below the limit take the stage's bytes, a group of which none
// is below is left alone and one that is all below is copied.
TARGET_AVX2 void HardWipeStepAvx2(uint8_t* screen, const uint8_t* stage, const uint8_t* mask, size_t count,
                                  int32_t limit)
{
    // m < limit for bytes: limit - 1 >= m, that is max(m, limit - 1) == limit - 1.
    const __m256i top = _mm256_set1_epi8(char(limit - 1));
    size_t i = 0;
    for (; i + 32 <= count; i += 32)
    {
        const __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask + i));
        const __m256i below = _mm256_cmpeq_epi8(_mm256_max_epu8(m, top), top);
        const int bits = _mm256_movemask_epi8(below);
        if (bits == 0) continue;
        const size_t at = i * 3;
        if (bits == -1)
        {
            std::memcpy(screen + at, stage + at, 96);
            continue;
        }
        for (int reg = 0; reg < 3; ++reg)
        {
            const size_t b = at + size_t(reg) * 32;
            const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(stage + b));
            const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(screen + b));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(screen + b),
                                _mm256_blendv_epi8(old, s, Spread(below, reg)));
        }
    }
    HardWipeStepScalar(screen + i * 3, stage + i * 3, mask + i, count - i, limit);
}
} // namespace
#endif

void HardWipeStep(uint8_t* screen, const uint8_t* stage, const uint8_t* mask, size_t count, int32_t limit)
{
#if KESTRUNE_WIPE_X86
    // Limits outside 1..255 leave every pixel alone or take every one.
    if (limit >= 1 && limit <= 255 && HasCpuFeature(eCpuFeature::Avx2))
        return HardWipeStepAvx2(screen, stage, mask, count, limit);
#endif
    HardWipeStepScalar(screen, stage, mask, count, limit);
}

void SoftWipeStep(uint8_t* screen, const uint8_t* stage, const uint8_t* snapshot, const uint8_t* mask,
                  size_t count, int32_t t)
{
#if KESTRUNE_WIPE_X86
    if (HasCpuFeature(eCpuFeature::Avx2)) return SoftWipeStepAvx2(screen, stage, snapshot, mask, count, t);
#endif
    SoftWipeStepScalar(screen, stage, snapshot, mask, count, t);
}

} // namespace mWipeKernels
