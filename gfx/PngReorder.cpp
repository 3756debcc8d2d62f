// The reordering of decoded pixels from a PNG file's channel order to the sprite's (red,
// green, blue to blue, green, red; with alpha first for 4-byte pixels), with SSSE3 and AVX2
// forms beside the plain loop.
#include "gfx/PngFilters.h"

#include "res/Bytes.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#define KESTRUNE_PNG_X86 1
#include <immintrin.h>
#endif

namespace mPngFilters
{

namespace
{
void ReorderScalar(uint8_t* p, size_t count, int bytesPerPixel)
{
    if (bytesPerPixel == 3)
    {
        for (size_t x = 0; x < count; ++x, p += 3)
        {
            const uint8_t red = p[0];
            p[0] = p[2];
            p[2] = red;
        }
    }
    else if (bytesPerPixel == 4)
    {
        // red, green, blue, alpha -> alpha, blue, green, red: a byte swap of the word.
        for (size_t x = 0; x < count; ++x, p += 4)
        {
            uint32_t v;
            std::memcpy(&v, p, 4);
            v = __builtin_bswap32(v);
            std::memcpy(p, &v, 4);
        }
    }
}

#if KESTRUNE_PNG_X86
#define TARGET_SSSE3 __attribute__((target("ssse3")))
#define TARGET_AVX2 __attribute__((target("avx2")))

// Sixteen 3-byte pixels are three 16-byte registers; each byte of the result comes from
// the mirrored position within its pixel, which may lie in the register before or after.
// These are the shuffles of each result register from each source register (-1: zero).
#define KESTRUNE_SWAP3_MASKS(set)                                                                            \
    const auto m00 = set(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, -1);                              \
    const auto m01 = set(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1);                     \
    const auto m10 = set(-1, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);                    \
    const auto m11 = set(0, -1, 4, 3, 2, 7, 6, 5, 10, 9, 8, 13, 12, 11, -1, 15);                             \
    const auto m12 = set(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, -1);                     \
    const auto m21 = set(14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);                    \
    const auto m22 = set(-1, 3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10, 15, 14, 13)

#define KESTRUNE_SET16(...) _mm_setr_epi8(__VA_ARGS__)
#define KESTRUNE_SET32(...) _mm256_setr_epi8(__VA_ARGS__, __VA_ARGS__)

TARGET_SSSE3 void ReorderSsse3(uint8_t* p, size_t count, int bytesPerPixel)
{
    size_t x = 0;
    if (bytesPerPixel == 3)
    {
        KESTRUNE_SWAP3_MASKS(KESTRUNE_SET16);
        for (; x + 16 <= count; x += 16, p += 48)
        {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
            const __m128i r0 = _mm_or_si128(_mm_shuffle_epi8(a, m00), _mm_shuffle_epi8(b, m01));
            const __m128i r1 = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, m10), _mm_shuffle_epi8(b, m11)),
                                            _mm_shuffle_epi8(c, m12));
            const __m128i r2 = _mm_or_si128(_mm_shuffle_epi8(b, m21), _mm_shuffle_epi8(c, m22));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p), r0);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16), r1);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 32), r2);
        }
    }
    else if (bytesPerPixel == 4)
    {
        const __m128i swap = _mm_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
        for (; x + 4 <= count; x += 4, p += 16)
        {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_shuffle_epi8(v, swap));
        }
    }
    ReorderScalar(p, count - x, bytesPerPixel);
}

// Two 16-byte registers from p and p + 48 as the halves of one.
TARGET_AVX2 inline __m256i LoadHalves(const uint8_t* p)
{
    return _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48)), 1);
}

TARGET_AVX2 inline void StoreHalves(uint8_t* p, __m256i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(v));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 48), _mm256_extracti128_si256(v, 1));
}

TARGET_AVX2 void ReorderAvx2(uint8_t* p, size_t count, int bytesPerPixel)
{
    size_t x = 0;
    if (bytesPerPixel == 3)
    {
        // The shuffles work within 128-bit halves, so each half takes its own 48 bytes:
        // the low half the first sixteen pixels, the high half the next sixteen.
        KESTRUNE_SWAP3_MASKS(KESTRUNE_SET32);
        for (; x + 32 <= count; x += 32, p += 96)
        {
            const __m256i a = LoadHalves(p);
            const __m256i b = LoadHalves(p + 16);
            const __m256i c = LoadHalves(p + 32);
            const __m256i r0 = _mm256_or_si256(_mm256_shuffle_epi8(a, m00), _mm256_shuffle_epi8(b, m01));
            const __m256i r1 =
                _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(a, m10), _mm256_shuffle_epi8(b, m11)),
                                _mm256_shuffle_epi8(c, m12));
            const __m256i r2 = _mm256_or_si256(_mm256_shuffle_epi8(b, m21), _mm256_shuffle_epi8(c, m22));
            StoreHalves(p, r0);
            StoreHalves(p + 16, r1);
            StoreHalves(p + 32, r2);
        }
    }
    else if (bytesPerPixel == 4)
    {
        const __m256i swap = _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12, //
                                              3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
        for (; x + 8 <= count; x += 8, p += 32)
        {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_shuffle_epi8(v, swap));
        }
    }
    // The rest, fewer than a group, takes the SSSE3 form and its plain tail.
    ReorderSsse3(p, count - x, bytesPerPixel);
}

bool HasSsse3()
{
    return HasCpuFeature(eCpuFeature::Ssse3);
}

bool HasAvx2()
{
    return HasCpuFeature(eCpuFeature::Avx2);
}
#endif
} // namespace

eReorderUnit BestReorderUnit()
{
#if KESTRUNE_PNG_X86
    if (HasAvx2()) return eReorderUnit::Avx2;
    if (HasSsse3()) return eReorderUnit::Ssse3;
#endif
    return eReorderUnit::Scalar;
}

void ReorderPixels(uint8_t* pixels, size_t count, int bytesPerPixel, eReorderUnit unit)
{
#if KESTRUNE_PNG_X86
    if (unit == eReorderUnit::Avx2 && HasAvx2()) return ReorderAvx2(pixels, count, bytesPerPixel);
    if (unit != eReorderUnit::Scalar && HasSsse3()) return ReorderSsse3(pixels, count, bytesPerPixel);
#endif
    ReorderScalar(pixels, count, bytesPerPixel);
}

} // namespace mPngFilters
