// Imaging speed: PNG decoding of game-sized pictures against libpng on the same bytes,
// and drawing a full-screen picture onto the screen canvas against a plain memcpy of
// the same destination bytes. Each benchmark times its reference in the same run and
// reports the ratio as a counter ("x_libpng", "x_memcpy"); nothing here fails.
#include "gfx/Blit.h"
#include "gfx/BlitKernels.h"
#include "gfx/Canvas.h"
#include "gfx/PngLoader.h"
#include "gfx/Sprite.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#ifdef KESTRUNE_HAVE_LIBPNG
#include <png.h>
#endif

namespace
{
using tClock = std::chrono::steady_clock;

// --- pictures -------------------------------------------------------------------------

struct sPicture
{
    uint32_t width = 0;
    uint32_t height = 0;
    int colourType = 2; // PNG colour type
    std::vector<uint8_t> samples;
    std::vector<uint8_t> palette;
};

uint8_t Clamp(double v)
{
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

// A painted-looking background: gradients, a few shapes and a little grain.
sPicture Background()
{
    sPicture p{800, 600, 2, {}, {}};
    p.samples.resize(800 * 600 * 3);
    std::mt19937 rng(1);
    for (uint32_t y = 0; y < 600; ++y)
        for (uint32_t x = 0; x < 800; ++x)
        {
            double r = 40 + 150.0 * y / 600, g = 90 + 100.0 * x / 800, b = 200 - 80.0 * y / 600;
            const double dx = x - 560.0, dy = y - 180.0;
            if (dx * dx + dy * dy < 90 * 90) r += 60, g += 50;
            if (y > 420 && (x / 80) % 2 == 0) r *= 0.6, g *= 0.6, b *= 0.6;
            const int grain = int(rng() % 7) - 3;
            uint8_t* s = &p.samples[(y * 800 + x) * 3];
            s[0] = Clamp(r + grain);
            s[1] = Clamp(g + grain);
            s[2] = Clamp(b + grain);
        }
    return p;
}

// Alpha of a figure with a soft edge: an ellipse head over a rounded body.
uint8_t FigureAlpha(double x, double y, double w, double h)
{
    const double hx = (x - w / 2) / (w * 0.16), hy = (y - h * 0.2) / (h * 0.12);
    const double bx = (x - w / 2) / (w * 0.38), by = (y - h * 0.75) / (h * 0.4);
    const double d = std::min(std::sqrt(hx * hx + hy * hy), std::sqrt(bx * bx + by * by));
    return Clamp((1.0 - d) * 12 * 255);
}

sPicture Character()
{
    sPicture p{400, 600, 6, {}, {}};
    p.samples.resize(400 * 600 * 4);
    for (uint32_t y = 0; y < 600; ++y)
        for (uint32_t x = 0; x < 400; ++x)
        {
            uint8_t* s = &p.samples[(y * 400 + x) * 4];
            const uint8_t a = FigureAlpha(x, y, 400, 600);
            s[0] = Clamp(200 - y / 6.0);
            s[1] = Clamp(150 + x / 8.0);
            s[2] = Clamp(120 + (x ^ y) % 16);
            s[3] = a;
            if (a == 0) s[0] = s[1] = s[2] = 0;
        }
    return p;
}

// Three 200 x 60 frames side by side: normal, highlighted, pressed.
sPicture ButtonStrip()
{
    sPicture p{600, 60, 6, {}, {}};
    p.samples.resize(600 * 60 * 4);
    for (uint32_t y = 0; y < 60; ++y)
        for (uint32_t x = 0; x < 600; ++x)
        {
            const uint32_t frame = x / 200, fx = x % 200;
            const bool border = fx < 3 || fx > 196 || y < 3 || y > 56;
            const bool corner = (fx < 6 || fx > 193) && (y < 6 || y > 53);
            uint8_t* s = &p.samples[(y * 600 + x) * 4];
            s[0] = Clamp(60 + 50.0 * frame + y);
            s[1] = Clamp(80 + 40.0 * frame + y / 2.0);
            s[2] = Clamp(160 - y);
            s[3] = corner ? 0 : border ? 255 : 220;
        }
    return p;
}

sPicture PalettePicture()
{
    sPicture p{800, 600, 3, {}, {}};
    p.samples.resize(800 * 600);
    p.palette.resize(256 * 3);
    for (int i = 0; i < 256; ++i)
    {
        p.palette[i * 3] = uint8_t(i);
        p.palette[i * 3 + 1] = uint8_t(255 - i);
        p.palette[i * 3 + 2] = uint8_t(i * 3);
    }
    for (uint32_t y = 0; y < 600; ++y)
        for (uint32_t x = 0; x < 800; ++x)
            p.samples[y * 800 + x] = uint8_t((x / 4 + y / 3 + ((x * y) >> 9) % 5) & 0xFF);
    return p;
}

#ifdef KESTRUNE_HAVE_LIBPNG
void WriteToString(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// Encoded the way tools built on libpng write by default: adaptive filters for true
// colour, none for palette pictures. allFilters forces the adaptive choice on every type.
std::string Encode(const sPicture& p, bool allFilters = false)
{
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) == 0)
    {
        png_set_write_fn(png, &out, WriteToString, nullptr);
        png_set_IHDR(png, info, p.width, p.height, 8, p.colourType, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        if (!p.palette.empty())
            png_set_PLTE(png, info, reinterpret_cast<png_const_colorp>(p.palette.data()),
                         int(p.palette.size() / 3));
        if (allFilters) png_set_filter(png, 0, PNG_ALL_FILTERS);
        png_write_info(png, info);
        const size_t stride = p.samples.size() / p.height;
        for (uint32_t y = 0; y < p.height; ++y)
            png_write_row(png, p.samples.data() + y * stride);
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    return out;
}

struct sMemoryReader
{
    const std::string* bytes;
    size_t at;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* reader = static_cast<sMemoryReader*>(png_get_io_ptr(png));
    if (reader->at + length > reader->bytes->size()) png_error(png, "read past end");
    std::memcpy(out, reader->bytes->data() + reader->at, length);
    reader->at += length;
}

// libpng's whole decode into a fresh buffer, as a program would use it.
bool DecodeLibpng(const std::string& file)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    sMemoryReader reader{&file, 0};
    uint8_t* pixels = nullptr;
    std::vector<png_bytep> rows;
    bool ok = false;
    if (setjmp(png_jmpbuf(png)) == 0)
    {
        png_set_read_fn(png, &reader, ReadFromMemory);
        png_read_info(png, info);
        const png_uint_32 height = png_get_image_height(png, info);
        const size_t stride = png_get_rowbytes(png, info);
        pixels = static_cast<uint8_t*>(std::malloc(stride * height));
        rows.resize(height);
        for (png_uint_32 y = 0; y < height; ++y)
            rows[y] = pixels + y * stride;
        png_read_image(png, rows.data());
        benchmark::DoNotOptimize(pixels[0]);
        ok = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::free(pixels);
    return ok;
}
#endif

// Our decode into a fresh sprite, the steps cSprite::Load takes, from memory.
bool DecodeOurs(const std::string& file)
{
    cSprite sprite;
    cPngLoader loader;
    if (!loader.OpenMemory(reinterpret_cast<const uint8_t*>(file.data()), file.size(), sprite)) return false;
    uint8_t palette[768] = {};
    if (sprite.header.type == ImagePalette && !loader.ReadPalette(palette)) return false;
    const size_t bytes = size_t(sprite.header.width) * sprite.header.height * sprite.header.bytesPerPixel;
    uint8_t* pixels = AllocImageBuffer(bytes);
    const bool ok = pixels && loader.Decode(pixels);
    if (pixels) benchmark::DoNotOptimize(pixels[0]);
    FreeImageBuffer(pixels);
    sprite.header = sImageHeader{};
    return ok;
}

double Seconds(tClock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

#ifdef KESTRUNE_HAVE_LIBPNG
void DecodePng(benchmark::State& state, sPicture (*make)(), bool allFilters)
{
    const std::string file = Encode(make(), allFilters);
    if (!DecodeOurs(file) || !DecodeLibpng(file))
    {
        state.SkipWithError("picture does not decode");
        return;
    }
    tClock::duration ours{}, theirs{};
    int64_t runs = 0;
    for (auto _ : state)
    {
        // Both decoders take turns, so that both see the same machine state.
        const auto t0 = tClock::now();
        DecodeOurs(file);
        const auto t1 = tClock::now();
        state.PauseTiming();
        DecodeLibpng(file);
        const auto t2 = tClock::now();
        state.ResumeTiming();
        ours += t1 - t0;
        theirs += t2 - t1;
        ++runs;
    }
    state.counters["x_libpng"] = Seconds(ours) / Seconds(theirs);
    state.counters["libpng_ms"] = 1000.0 * Seconds(theirs) / double(runs);
    state.counters["file_kB"] = double(file.size()) / 1024.0;
}
BENCHMARK_CAPTURE(DecodePng, background_800x600_rgb, Background, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodePng, character_400x600_rgba, Character, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodePng, buttons_3x200x60_rgba, ButtonStrip, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodePng, palette_800x600, PalettePicture, false)->Unit(benchmark::kMillisecond);
// A palette picture with every row filtered (mostly Paeth): the slowest case for both.
BENCHMARK_CAPTURE(DecodePng, palette_800x600_all_filters, PalettePicture, true)
    ->Unit(benchmark::kMillisecond);
#endif

// --- drawing onto the screen -------------------------------------------------------------

// A full-screen picture with alpha: the figure's soft edges over a clear field, or every
// pixel half transparent (the slowest case: no pixel can be skipped or copied).
void MakeOverlay(cSprite& overlay, bool allTranslucent)
{
    overlay.Create(ImageAbgr, 800, 600);
    std::mt19937 rng(5);
    for (int32_t y = 0; y < 600; ++y)
        for (int32_t x = 0; x < 800; ++x)
        {
            uint8_t* p = overlay.header.pixels + (size_t(y) * 800 + x) * 4;
            p[0] = allTranslucent ? uint8_t(1 + rng() % 254) : FigureAlpha(x, y, 800, 600);
            p[1] = uint8_t(x);
            p[2] = uint8_t(y);
            p[3] = uint8_t(x + y);
        }
}

// Runs one drawing operation per iteration and, in turn with it, a memcpy of a frame
// into the same destination canvas, so that both see the same machine state; reports
// their ratio.
template <typename tOperation>
void RunAgainstMemcpy(benchmark::State& state, cCanvas& destination, tOperation operation)
{
    std::vector<uint8_t> from(kFrameBytes, 1);
    std::vector<uint8_t> saved(destination.header.pixels, destination.header.pixels + kFrameBytes);
    tClock::duration ours{}, copies{};
    int64_t runs = 0;
    for (auto _ : state)
    {
        const auto t0 = tClock::now();
        operation();
        benchmark::ClobberMemory();
        const auto t1 = tClock::now();
        state.PauseTiming();
        std::memcpy(destination.header.pixels, from.data(), kFrameBytes);
        benchmark::ClobberMemory();
        const auto t2 = tClock::now();
        // The next operation starts from the same picture again.
        std::memcpy(destination.header.pixels, saved.data(), kFrameBytes);
        state.ResumeTiming();
        ours += t1 - t0;
        copies += t2 - t1;
        ++runs;
    }
    state.counters["x_memcpy"] = Seconds(ours) / Seconds(copies);
    state.counters["memcpy_us"] = 1e6 * Seconds(copies) / double(runs);
}

// Which kernel draws: the one Draw picks, the scalar one, or the SSSE3 one that processors
// without AVX2 take.
enum eOverlayKernel
{
    OverlayDraw,
    OverlayScalar,
    OverlaySsse3,
};

void DrawOverlay(benchmark::State& state, bool allTranslucent, eOverlayKernel which)
{
    cCanvas canvas;
    canvas.Create();
    std::memset(canvas.header.pixels, 100, kFrameBytes);
    cSprite overlay;
    MakeOverlay(overlay, allTranslucent);
    mBlitKernels::sBlock block;
    block.dst = canvas.header.pixels;
    block.src = overlay.header.pixels;
    block.dstStride = kFrameStride;
    block.srcStride = 800 * 4;
    block.width = 800;
    block.height = 600;
    const mBlitKernels::tKernel kernel =
        which == OverlayScalar  ? mBlitKernels::FindScalar(ImageBgr, ImageAbgr)
        : which == OverlaySsse3 ? mBlitKernels::FindSsse3(ImageBgr, ImageAbgr)
                                : nullptr;
    if (which == OverlaySsse3 && !kernel)
    {
        state.SkipWithError("no SSSE3 on this processor");
        return;
    }
    RunAgainstMemcpy(state, canvas,
                     [&]
                     {
                         if (kernel)
                             kernel(block);
                         else
                             Draw(canvas, overlay, 0, 0);
                     });
}
BENCHMARK_CAPTURE(DrawOverlay, blend_figure, false, OverlayDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(DrawOverlay, blend_all_translucent, true, OverlayDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(DrawOverlay, blend_figure_ssse3, false, OverlaySsse3)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(DrawOverlay, blend_all_translucent_ssse3, true, OverlaySsse3)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(DrawOverlay, blend_figure_scalar, false, OverlayScalar)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(DrawOverlay, blend_all_translucent_scalar, true, OverlayScalar)
    ->Unit(benchmark::kMicrosecond);

void CopyPicture(benchmark::State& state)
{
    cCanvas canvas, picture;
    canvas.Create();
    picture.Create();
    std::memset(picture.header.pixels, 7, kFrameBytes);
    RunAgainstMemcpy(state, canvas, [&] { Draw(canvas, picture, 0, 0); });
}
BENCHMARK(CopyPicture)->Unit(benchmark::kMicrosecond);
} // namespace
