#include "platform/video/ChangedRows.h"

#include <algorithm>
#include <cstring>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#define KESTRUNE_ROWS_X86 1
#include <immintrin.h>
#endif

namespace mPlatform
{

namespace
{

inline uint32_t Xrgb(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
}

inline bool SamePixel(const uint8_t* bgr, const uint8_t* xrgb)
{
    uint32_t shown;
    std::memcpy(&shown, xrgb, 4);
    return shown == Xrgb(bgr);
}

#if KESTRUNE_ROWS_X86
#define TARGET_SSSE3 __attribute__((target("ssse3")))

// Blue, green, red bytes of four pixels spread into four words with a zero top byte.
TARGET_SSSE3 inline __m128i Spread4(const uint8_t* bgr)
{
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr)), spread);
}

// Four pixels equal to the four words shown. The load reads 16 bytes for 12: callers keep
// four bytes of the row after the group.
TARGET_SSSE3 inline bool Same4(const uint8_t* bgr, const uint8_t* xrgb)
{
    const __m128i shown = _mm_loadu_si128(reinterpret_cast<const __m128i*>(xrgb));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(Spread4(bgr), shown)) == 0xFFFF;
}

#define TARGET_AVX2 __attribute__((target("avx2")))

// Eight pixels equal to the eight words shown: their 24 bytes spread into two lanes of four
// words.
TARGET_AVX2 inline bool Same8(const uint8_t* bgr, const uint8_t* xrgb)
{
    const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, //
                                            0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6);
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr));
    const __m128i high = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bgr + 16));
    const __m256i source = _mm256_permutevar8x32_epi32(_mm256_setr_m128i(low, high), lanes);
    const __m256i shown = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(xrgb));
    return _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(source, spread), shown)) == -1;
}

// Whole groups of eight from the left while they are unchanged; where the first changed one is.
TARGET_AVX2 int SkipSameAvx2(const uint8_t* bgr, const uint8_t* xrgb, int width)
{
    int x = 0;
    for (; x + 8 <= width; x += 8)
        if (!Same8(bgr + 3 * x, xrgb + 4 * x)) break;
    return x;
}

bool HasAvx2()
{
    static const bool avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
    return avx2;
}

// The first pixel that differs, or width when none does.
TARGET_SSSE3 int FirstChange(const uint8_t* bgr, const uint8_t* xrgb, int width)
{
    // Unchanged rows are the common case: eight pixels a step where AVX2 is there.
    int x = HasAvx2() ? SkipSameAvx2(bgr, xrgb, width) : 0;
    // Groups of four while 16 bytes can be read.
    for (; x + 6 <= width; x += 4)
        if (!Same4(bgr + 3 * x, xrgb + 4 * x)) break;
    for (; x < width; ++x)
        if (!SamePixel(bgr + 3 * x, xrgb + 4 * x)) return x;
    return width;
}

// One past the last pixel that differs, at least from.
TARGET_SSSE3 int LastChange(const uint8_t* bgr, const uint8_t* xrgb, int from, int width)
{
    int x = width;
    // The last two pixels one by one: a group there would read past the row.
    while (x > from && x > width - 2)
    {
        if (!SamePixel(bgr + 3 * (x - 1), xrgb + 4 * (x - 1))) return x;
        --x;
    }
    for (; x - 4 >= from; x -= 4)
        if (!Same4(bgr + 3 * (x - 4), xrgb + 4 * (x - 4))) break;
    for (; x > from; --x)
        if (!SamePixel(bgr + 3 * (x - 1), xrgb + 4 * (x - 1))) return x;
    return from;
}

TARGET_SSSE3 void ConvertSsse3(const uint8_t* bgr, uint8_t* xrgb, int from, int to)
{
    int x = from;
    for (; x + 6 <= to; x += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(xrgb + 4 * x), Spread4(bgr + 3 * x));
    for (; x < to; ++x)
    {
        const uint32_t pixel = Xrgb(bgr + 3 * x);
        std::memcpy(xrgb + 4 * x, &pixel, 4);
    }
}

// Eight pixels a step: the 24 bytes of each group come in as two overlapping 16-byte loads, one
// per lane, and go out as one 32-byte store.
TARGET_AVX2 void ConvertAvx2(const uint8_t* bgr, uint8_t* xrgb, int from, int to)
{
    const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, //
                                            0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    int x = from;
    // The high load reads 16 bytes from pixel x + 4: four bytes past the group.
    for (; x + 10 <= to; x += 8)
    {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr + 3 * x));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr + 3 * x + 12));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(xrgb + 4 * x),
                            _mm256_shuffle_epi8(_mm256_setr_m128i(low, high), spread));
    }
    ConvertSsse3(bgr, xrgb, x, to);
}

// The same with stores that go around the caches, for a surface another process reads: no
// store first fetches the line it fills from where the reader left it. The caller fences.
TARGET_AVX2 void ConvertAvx2Streaming(const uint8_t* bgr, uint8_t* xrgb, int from, int to)
{
    // Up to a 32-byte boundary of the surface as usual (its words are 4-byte aligned).
    int x = from;
    const int head = int(((32 - (reinterpret_cast<uintptr_t>(xrgb + 4 * x) & 31)) & 31) / 4);
    if ((reinterpret_cast<uintptr_t>(xrgb) & 3) != 0 || to - x < head + 10)
        return ConvertAvx2(bgr, xrgb, from, to);
    ConvertAvx2(bgr, xrgb, x, x + head);
    x += head;
    const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, //
                                            0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    for (; x + 10 <= to; x += 8)
    {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr + 3 * x));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr + 3 * x + 12));
        _mm256_stream_si256(reinterpret_cast<__m256i*>(xrgb + 4 * x),
                            _mm256_shuffle_epi8(_mm256_setr_m128i(low, high), spread));
    }
    ConvertSsse3(bgr, xrgb, x, to);
}

bool HasSsse3()
{
    static const bool ssse3 = (__builtin_cpu_init(), __builtin_cpu_supports("ssse3"));
    return ssse3;
}
#endif

int FirstChangePlain(const uint8_t* bgr, const uint8_t* xrgb, int width)
{
    for (int x = 0; x < width; ++x)
        if (!SamePixel(bgr + 3 * x, xrgb + 4 * x)) return x;
    return width;
}

int LastChangePlain(const uint8_t* bgr, const uint8_t* xrgb, int from, int width)
{
    for (int x = width; x > from; --x)
        if (!SamePixel(bgr + 3 * (x - 1), xrgb + 4 * (x - 1))) return x;
    return from;
}

// A rectangle joins the one before when they touch and the joined one covers at most a
// quarter more than the two.
bool Joinable(const sChangedRect& above, const sChangedRect& below)
{
    if (above.y + above.height != below.y) return false;
    const int left = std::min(above.x, below.x);
    const int right = std::max(above.x + above.width, below.x + below.width);
    const long joined = long(right - left) * (above.height + below.height);
    const long apart = long(above.width) * above.height + long(below.width) * below.height;
    return joined * 4 <= apart * 5;
}

} // namespace

void BgrRowToXrgb(const uint8_t* bgr, uint8_t* xrgb, int from, int to)
{
#if KESTRUNE_ROWS_X86
    if (HasAvx2()) return ConvertAvx2(bgr, xrgb, from, to);
    if (HasSsse3()) return ConvertSsse3(bgr, xrgb, from, to);
#endif
    for (int x = from; x < to; ++x)
    {
        const uint32_t pixel = Xrgb(bgr + 3 * x);
        std::memcpy(xrgb + 4 * x, &pixel, 4);
    }
}

namespace
{

// The changed rectangles of bgr against surface; with write, each row's changed span is also
// converted into surface.
template <bool write, typename tPixel>
void ScanChangedRows(const uint8_t* bgr, int bgrPitch, tPixel* surface, int surfacePitch, int width,
                     int height, std::vector<sChangedRect>& changed)
{
#if KESTRUNE_ROWS_X86
    const bool vector = HasSsse3();
#else
    constexpr bool vector = false;
#endif
    for (int band = 0; band < height; band += kChangedBandRows)
    {
        const int bandEnd = std::min(height, band + kChangedBandRows);
        int left = width, right = 0, top = -1, bottom = -1;
        for (int y = band; y < bandEnd; ++y)
        {
            const uint8_t* src = bgr + size_t(y) * bgrPitch;
            tPixel* dst = surface + size_t(y) * surfacePitch;
#if KESTRUNE_ROWS_X86
            const int first = vector ? FirstChange(src, dst, width) : FirstChangePlain(src, dst, width);
            if (first == width) continue;
            const int last =
                vector ? LastChange(src, dst, first, width) : LastChangePlain(src, dst, first, width);
#else
            const int first = FirstChangePlain(src, dst, width);
            if (first == width) continue;
            const int last = LastChangePlain(src, dst, first, width);
#endif
            if constexpr (write) BgrRowToXrgb(src, dst, first, last);
            left = std::min(left, first);
            right = std::max(right, last);
            if (top < 0) top = y;
            bottom = y + 1;
        }
        if (top < 0) continue;
        const sChangedRect rect{left, top, right - left, bottom - top};
        if (!changed.empty() && Joinable(changed.back(), rect))
        {
            sChangedRect& above = changed.back();
            const int r = std::max(above.x + above.width, rect.x + rect.width);
            above.x = std::min(above.x, rect.x);
            above.width = r - above.x;
            above.height = rect.y + rect.height - above.y;
        }
        else
            changed.push_back(rect);
    }
}

} // namespace

void UpdateChangedRows(const uint8_t* bgr, int bgrPitch, uint8_t* surface, int surfacePitch, int width,
                       int height, bool whole, std::vector<sChangedRect>& changed)
{
    changed.clear();
    if (!bgr || !surface || width <= 0 || height <= 0) return;
    if (whole)
    {
        for (int y = 0; y < height; ++y)
            BgrRowToXrgb(bgr + size_t(y) * bgrPitch, surface + size_t(y) * surfacePitch, 0, width);
        changed.push_back({0, 0, width, height});
        return;
    }
    ScanChangedRows<true>(bgr, bgrPitch, surface, surfacePitch, width, height, changed);
}

void FindChangedRows(const uint8_t* bgr, int bgrPitch, const uint8_t* surface, int surfacePitch, int width,
                     int height, std::vector<sChangedRect>& changed)
{
    changed.clear();
    if (!bgr || !surface || width <= 0 || height <= 0) return;
    ScanChangedRows<false>(bgr, bgrPitch, surface, surfacePitch, width, height, changed);
}

void ConvertRects(const uint8_t* bgr, int bgrPitch, uint8_t* surface, int surfacePitch,
                  const std::vector<sChangedRect>& rects)
{
    for (const sChangedRect& r : rects)
        for (int y = r.y; y < r.y + r.height; ++y)
            BgrRowToXrgb(bgr + size_t(y) * bgrPitch, surface + size_t(y) * surfacePitch, r.x, r.x + r.width);
}

cRowConverter::cRowConverter(int helpers)
{
    for (int i = 0; i < helpers; ++i)
        threads.emplace_back([this] { Help(); });
}

cRowConverter::~cRowConverter()
{
    {
        std::lock_guard<std::mutex> hold(lock);
        stop = true;
    }
    wake.notify_all();
    for (std::thread& t : threads)
        t.join();
}

// Takes pieces of the published job while there are any; false when none was left.
// Large conversions go around the caches where AVX2 is there.
void cRowConverter::ConvertShared(const sJob& j, int y, int from, int to)
{
    const uint8_t* src = j.bgr + size_t(y) * j.bgrPitch;
    uint8_t* dst = j.surface + size_t(y) * j.surfacePitch;
#if KESTRUNE_ROWS_X86
    if (HasAvx2()) return ConvertAvx2Streaming(src, dst, from, to);
#endif
    BgrRowToXrgb(src, dst, from, to);
}

bool cRowConverter::TakePieces()
{
    bool took = false;
    uint64_t ticket = tickets.load(std::memory_order_acquire);
    for (;;)
    {
        const uint32_t next = uint32_t(ticket & 0xFFFF), total = uint32_t((ticket >> 16) & 0xFFFF);
        if (next >= total) return took;
        if (!tickets.compare_exchange_weak(ticket, ticket + 1, std::memory_order_acq_rel)) continue;
        // The job stays as it is until every piece of it is done. A piece is a band of rows, each
        // row converted where any rectangle covers it: no two threads write the same pixel.
        const int top = job.top + int(next) * kPieceRows, bottom = std::min(job.bottom, top + kPieceRows);
        for (int y = top; y < bottom; ++y)
            for (const sChangedRect& r : jobRects)
                if (y >= r.y && y < r.y + r.height) ConvertShared(job, y, r.x, r.x + r.width);
#if KESTRUNE_ROWS_X86
        // The streaming stores are done before the piece counts as done.
        _mm_sfence();
#endif
        done.fetch_add(1, std::memory_order_release);
        took = true;
        ticket = tickets.load(std::memory_order_acquire);
    }
}

void cRowConverter::Help()
{
    uint64_t seen = 0;
    for (;;)
    {
        {
            std::unique_lock<std::mutex> hold(lock);
            wake.wait(hold, [&] { return stop || calls != seen; });
            if (stop) return;
            seen = calls;
        }
        TakePieces();
    }
}

void cRowConverter::Convert(const uint8_t* bgr, int bgrPitch, uint8_t* surface, int surfacePitch,
                            const std::vector<sChangedRect>& rects)
{
    int64_t area = 0;
    for (const sChangedRect& r : rects)
        area += int64_t(r.width) * r.height;
    if (threads.empty() || area < kSharedConversionPixels)
        return ConvertRects(bgr, bgrPitch, surface, surfacePitch, rects);
    // Pieces of a few rows each: whoever is free takes the next, so a helper that wakes late
    // leaves its share to the others.
    int top = rects.front().y, bottom = rects.front().y + rects.front().height;
    for (const sChangedRect& r : rects)
    {
        top = std::min(top, r.y);
        bottom = std::max(bottom, r.y + r.height);
    }
    const int pieces = (bottom - top + kPieceRows - 1) / kPieceRows;
    if (pieces > 0xFFFF) return ConvertRects(bgr, bgrPitch, surface, surfacePitch, rects);
    jobRects = rects;
    job = {bgr, bgrPitch, surface, surfacePitch, top, bottom};
    done.store(0, std::memory_order_relaxed);
    ++generation;
    tickets.store((generation << 32) | (uint64_t(pieces) << 16), std::memory_order_release);
    {
        std::lock_guard<std::mutex> hold(lock);
        ++calls;
    }
    wake.notify_all();
    TakePieces();
    // The helpers' pieces still being converted.
    while (done.load(std::memory_order_acquire) != pieces)
        std::this_thread::yield();
}

} // namespace mPlatform
