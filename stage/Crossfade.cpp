/*
 * Mixes two byte arrays into a third by a weight, treating every byte alike, so pixel layout does
 * not matter here. The packed path limits the weight, lets a vector loop take as many whole blocks
 * as fit, and finishes the remaining bytes with a plain loop of the same formula. The processor is
 * asked for its features once, and the answer picks the loop for CrossfadePacked.
 */
#include "stage/Crossfade.h"

#include "res/Bytes.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KESTRUNE_X86 1
#endif

void CrossfadeScalar(uint8_t* out, const uint8_t* stage, const uint8_t* snapshot, size_t bytes,
                     uint32_t level)
{
    // Keeps the unsigned subtraction below from wrapping to a huge weight.
    if (level > 255) level = 255;
    const uint32_t rest = 255 - level;
    // The weights add up to 255 but the shift divides by 256, so two equal bytes of 255 give 65025
    // >> 8 = 254.
    for (size_t i = 0; i < bytes; ++i)
        out[i] = uint8_t((stage[i] * level + snapshot[i] * rest) >> 8);
}

namespace
{

// The packed formula one byte at a time: the tail after the vector loop, and the whole
// job on processors without the vector units.
void PackedTail(uint8_t* out, const uint8_t* stage, const uint8_t* snapshot, size_t from, size_t bytes,
                uint32_t level)
{
    // These weights add up to 256, so equal bytes come out unchanged and level 0 copies the
    // snapshot exactly.
    const uint32_t rest = 256 - level;
    for (size_t i = from; i < bytes; ++i)
        out[i] = uint8_t((stage[i] * level + snapshot[i] * rest) >> 8);
}

#ifdef KESTRUNE_X86

// stage * level + snapshot * (256 - level) is at most 255 * 256 = 65280, so the sums fit
// unsigned 16-bit lanes and a logical shift by 8 gives the quotient.
__attribute__((target("sse2"))) size_t BlendSse2(uint8_t* out, const uint8_t* stage, const uint8_t* snapshot,
                                                 size_t bytes, uint32_t level)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i wStage = _mm_set1_epi16(int16_t(level));
    const __m128i wSnap = _mm_set1_epi16(int16_t(256 - level));
    size_t i = 0;
    // Only whole blocks of 16 are taken; the returned count tells the caller where the tail has to
    // start.
    for (; i + 16 <= bytes; i += 16)
    {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(stage + i));
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(snapshot + i));
        __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), wStage),
                                   _mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), wSnap));
        __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), wStage),
                                   _mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), wSnap));
        // An arithmetic shift would read sums from 32768 up as negative, and the saturating pack
        // would then turn bright bytes into 0.
        lo = _mm_srli_epi16(lo, 8);
        hi = _mm_srli_epi16(hi, 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
    return i;
}

__attribute__((target("avx2"))) size_t BlendAvx2(uint8_t* out, const uint8_t* stage, const uint8_t* snapshot,
                                                 size_t bytes, uint32_t level)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i wStage = _mm256_set1_epi16(int16_t(level));
    const __m256i wSnap = _mm256_set1_epi16(int16_t(256 - level));
    size_t i = 0;
    // With 50 bytes this loop handles 32 and leaves 18, where the 16-byte loop handles 48 and
    // leaves 2.
    for (; i + 32 <= bytes; i += 32)
    {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(stage + i));
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(snapshot + i));
        // Unpacking works within each 128-bit half and packing undoes it the same way, so
        // the byte order comes out unchanged.
        __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), wStage),
                                      _mm256_mullo_epi16(_mm256_unpacklo_epi8(p, zero), wSnap));
        __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), wStage),
                                      _mm256_mullo_epi16(_mm256_unpackhi_epi8(p, zero), wSnap));
        lo = _mm256_srli_epi16(lo, 8);
        hi = _mm256_srli_epi16(hi, 8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(lo, hi));
    }
    return i;
}

#endif

} // namespace

eBlendUnit BestBlendUnit()
{
#ifdef KESTRUNE_X86
    // A static local is initialised on the first call only, so later blends skip the feature test.
    static const eBlendUnit best = []
    {
        if (HasCpuFeature(eCpuFeature::Avx2)) return eBlendUnit::Avx2;
        if (HasCpuFeature(eCpuFeature::Sse2)) return eBlendUnit::Sse2;
        return eBlendUnit::Portable;
    }();
    return best;
#else
    return eBlendUnit::Portable;
#endif
}

void CrossfadePackedOn(eBlendUnit unit, uint8_t* out, const uint8_t* stage, const uint8_t* snapshot,
                       size_t bytes, uint32_t level)
{
    if (level > 255) level = 255;
    // Stays 0 when no vector loop runs, which hands the whole range to the tail.
    size_t done = 0;
#ifdef KESTRUNE_X86
    if (unit == eBlendUnit::Avx2)
        done = BlendAvx2(out, stage, snapshot, bytes, level);
    else if (unit == eBlendUnit::Sse2)
        done = BlendSse2(out, stage, snapshot, bytes, level);
#endif
    PackedTail(out, stage, snapshot, done, bytes, level);
}

void CrossfadePacked(uint8_t* out, const uint8_t* stage, const uint8_t* snapshot, size_t bytes,
                     uint32_t level)
{
    CrossfadePackedOn(BestBlendUnit(), out, stage, snapshot, bytes, level);
}
