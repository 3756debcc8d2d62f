// Imaging speed: PNG decoding of game-sized pictures against libpng on the same bytes (and
// over a set of pictures against libpng and libspng, as geometric means), and drawing a
// full-screen picture onto the screen canvas against a plain memcpy of a frame into the
// same destination, both cache-hot (HotMemcpy.h). Each benchmark times its reference in the
// same run and reports the ratio as a counter ("x_libpng", "x_memcpy"); nothing here fails.
//
// The decoders are compared doing the same work. Our decoder checks neither the chunk CRCs
// nor the stream's Adler-32, so "x_libpng" sets libpng to check nothing either; and
// "x_libpng_checked" compares libpng as it comes (checking both) with our decode followed by
// the same checks (zlib's CRC-32 of every chunk and Adler-32 over the inflated bytes).
#include "BenchPictures.h"
#include "gfx/Blit.h"
#include "gfx/BlitKernels.h"
#include "gfx/Canvas.h"
#include "gfx/PngLoader.h"
#include "gfx/Sprite.h"

#include "HotMemcpy.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>
#include <zlib.h>

#ifdef KESTRUNE_HAVE_LIBPNG
#include <png.h>
#endif
#ifdef KESTRUNE_HAVE_LIBSPNG
#include <spng.h>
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

// A painted-looking background: gradients, a few shapes and a little grain. Variants move
// the shapes and change the colours and the grain.
sPicture Background(uint32_t variant)
{
    sPicture p{800, 600, 2, {}, {}};
    p.samples.resize(800 * 600 * 3);
    std::mt19937 rng(1 + variant);
    const double sunX = 560.0 - 90.0 * variant, tint = 20.0 * variant;
    const uint32_t grainRange = 7 - 2 * (variant % 3);
    for (uint32_t y = 0; y < 600; ++y)
        for (uint32_t x = 0; x < 800; ++x)
        {
            double r = 40 + tint + 150.0 * y / 600, g = 90 + 100.0 * x / 800, b = 200 - tint - 80.0 * y / 600;
            const double dx = x - sunX, dy = y - 180.0;
            if (dx * dx + dy * dy < 90 * 90) r += 60, g += 50;
            if (y > 420 && (x / (80 + 10 * variant)) % 2 == 0) r *= 0.6, g *= 0.6, b *= 0.6;
            const int grain = int(rng() % grainRange) - int(grainRange / 2);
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

// A figure of width x height; variants shade it differently. Faces are small figures.
sPicture Character(uint32_t variant, uint32_t width = 400, uint32_t height = 600)
{
    sPicture p{width, height, 6, {}, {}};
    p.samples.resize(size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
        {
            uint8_t* s = &p.samples[(y * width + x) * 4];
            const uint8_t a = FigureAlpha(x, y, width, height);
            s[0] = Clamp(200 - 30.0 * variant - y / 6.0);
            s[1] = Clamp(150 + 20.0 * variant + x / 8.0);
            s[2] = Clamp(120 + (x ^ y) % (16 + 8 * variant));
            s[3] = a;
            if (a == 0) s[0] = s[1] = s[2] = 0;
        }
    return p;
}

// Three 200 x 60 frames side by side: normal, highlighted, pressed.
sPicture ButtonStrip(uint32_t variant)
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
            s[0] = Clamp(60 + 50.0 * frame + 25.0 * variant + y);
            s[1] = Clamp(80 + 40.0 * frame + y / (2.0 + variant));
            s[2] = Clamp(160 - y);
            s[3] = corner ? 0 : border ? 255 : 220;
        }
    return p;
}

sPicture PalettePicture(uint32_t variant)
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
            p.samples[y * 800 + x] = uint8_t((x / (4 + variant) + y / 3 + ((x * y) >> 9) % 5) & 0xFF);
    return p;
}

// A grey wipe mask: a diagonal ramp, or rings around the centre.
sPicture WipeMask(uint32_t variant)
{
    sPicture p{800, 600, 0, {}, {}};
    p.samples.resize(800 * 600);
    for (uint32_t y = 0; y < 600; ++y)
        for (uint32_t x = 0; x < 800; ++x)
        {
            const double dx = x - 400.0, dy = y - 300.0;
            p.samples[y * 800 + x] = variant == 0 ? Clamp((x + y) * 255.0 / 1400)
                                                  : uint8_t(int(std::sqrt(dx * dx + dy * dy) * 3) & 0xFF);
        }
    return p;
}

// The message box: a translucent panel with an opaque frame and rounded clear corners.
sPicture MessageBox()
{
    sPicture p{750, 200, 6, {}, {}};
    p.samples.resize(750 * 200 * 4);
    for (uint32_t y = 0; y < 200; ++y)
        for (uint32_t x = 0; x < 750; ++x)
        {
            const bool corner = (x < 8 || x > 741) && (y < 8 || y > 191);
            const bool frame = x < 4 || x > 745 || y < 4 || y > 195;
            uint8_t* s = &p.samples[(y * 750 + x) * 4];
            s[0] = Clamp(20 + y / 4.0);
            s[1] = Clamp(30 + y / 5.0);
            s[2] = Clamp(70 + x / 20.0);
            s[3] = corner ? 0 : frame ? 255 : 170;
        }
    return p;
}

// A photograph-like picture: smooth light and shade at several scales and sensor noise on
// every pixel, so that no two neighbours are equal and the encoder's filters are mostly
// Paeth and Average. alpha adds a soft, varying alpha channel (a cut-out photograph).
sPicture Photo(uint32_t variant, bool alpha)
{
    sPicture p{800, 600, alpha ? 6 : 2, {}, {}};
    const int channels = alpha ? 4 : 3;
    p.samples.resize(size_t(800) * 600 * channels);
    std::mt19937 rng(100 + variant);
    std::normal_distribution<double> noise(0.0, 3.0 + variant);
    const double phase = 0.7 * variant;
    for (uint32_t y = 0; y < 600; ++y)
        for (uint32_t x = 0; x < 800; ++x)
        {
            const double fx = x / 800.0, fy = y / 600.0;
            const double light = 0.5 + 0.25 * std::sin(6.0 * fx + phase) * std::cos(4.0 * fy - phase) +
                                 0.12 * std::sin(23.0 * fx + 17.0 * fy) +
                                 0.06 * std::sin(71.0 * fx * fy + phase);
            uint8_t* s = &p.samples[(size_t(y) * 800 + x) * channels];
            s[0] = Clamp(255 * light * (0.8 + 0.2 * fy) + noise(rng));
            s[1] = Clamp(230 * light * (0.6 + 0.3 * fx) + 20 + noise(rng));
            s[2] = Clamp(200 * (1.0 - light) * (0.5 + 0.5 * fy) + 30 + noise(rng));
            if (alpha)
            {
                const double dx = fx - 0.5, dy = fy - 0.5;
                s[3] = Clamp((0.45 - std::sqrt(dx * dx + dy * dy)) * 2000 + noise(rng));
            }
        }
    return p;
}

// A screenshot of the game: a picture behind a translucent message box with lines of
// glyph-like strokes and a row of buttons; flat areas, hard edges and gradients. Encoded
// with Paeth on every row, as screenshot tools often write them.
sPicture Screenshot(uint32_t variant, bool alpha)
{
    sPicture p = Photo(variant + 7, false);
    const int channels = alpha ? 4 : 3;
    if (alpha)
    {
        std::vector<uint8_t> rgba(size_t(800) * 600 * 4);
        for (size_t i = 0; i < size_t(800) * 600; ++i)
        {
            std::memcpy(&rgba[i * 4], &p.samples[i * 3], 3);
            rgba[i * 4 + 3] = 255;
        }
        p.samples.swap(rgba);
        p.colourType = 6;
    }
    std::mt19937 rng(300 + variant);
    for (uint32_t y = 400; y < 590; ++y)
        for (uint32_t x = 25; x < 775; ++x)
        {
            uint8_t* s = &p.samples[(size_t(y) * 800 + x) * channels];
            const bool frame = y < 404 || y > 585 || x < 29 || x > 770;
            for (int c = 0; c < 3; ++c)
                s[c] = frame ? uint8_t(200 + 20 * c) : uint8_t((s[c] * 90 + (20 + 25 * c) * 166) / 256);
            // Lines of text: short strokes in white, on a grid of 28-pixel cells.
            const uint32_t cell = (x - 40) % 28, line = (y - 420) % 40;
            if (x >= 40 && x < 740 && y >= 420 && y < 560 && line < 28 && cell < 24 &&
                ((cell * 7 + line * 3 + (x / 28) * 5 + variant) % 11 < 3 || (line == 13 && cell > 3)))
                s[0] = s[1] = s[2] = 255;
        }
    // Buttons along the top.
    for (uint32_t b = 0; b < 6; ++b)
        for (uint32_t y = 10; y < 42; ++y)
            for (uint32_t x = 10 + 130 * b; x < 130 + 130 * b; ++x)
            {
                uint8_t* s = &p.samples[(size_t(y) * 800 + x) * channels];
                s[0] = uint8_t(40 + 3 * y);
                s[1] = uint8_t(60 + 2 * y + 10 * b);
                s[2] = uint8_t(180 - y);
            }
    (void)rng;
    return p;
}

#ifdef KESTRUNE_HAVE_LIBPNG
void WriteToString(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// Encoded the way tools built on libpng write by default: adaptive filters for true
// colour, none for palette pictures. allFilters forces the adaptive choice on every type;
// paethOnly filters every row with Paeth.
enum eFilters
{
    FiltersDefault,
    FiltersAll,
    FiltersPaeth,
};

std::string Encode(const sPicture& p, eFilters filters = FiltersDefault)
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
        if (filters == FiltersAll) png_set_filter(png, 0, PNG_ALL_FILTERS);
        if (filters == FiltersPaeth) png_set_filter(png, 0, PNG_FILTER_PAETH);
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

// libpng's whole decode into a fresh buffer, as a program would use it: checking the chunk
// CRCs and the stream's Adler-32 as it does by default, or with both checks off.
bool DecodeLibpng(const std::string& file, bool checked)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    sMemoryReader reader{&file, 0};
    uint8_t* pixels = nullptr;
    std::vector<png_bytep> rows;
    bool ok = false;
    if (setjmp(png_jmpbuf(png)) == 0)
    {
        if (!checked)
        {
            png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
            png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
        }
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

// The checks our decoder leaves out, as libpng makes them: the CRC-32 of every chunk (its
// type and data) against the stored one, and the Adler-32 over the inflated bytes (here the
// decoded rows and their filter bytes, the same amount of bytes).
bool VerifyLikeLibpng(const std::string& file, const uint8_t* pixels, size_t rowBytes, size_t rows)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
    bool ok = true;
    for (size_t at = 8; at + 12 <= file.size();)
    {
        const uint32_t length = uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 |
                                uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
        if (at + 12 + length > file.size()) break;
        const uLong crc = crc32(crc32(0, nullptr, 0), bytes + at + 4, uInt(length + 4));
        const uint8_t* stored = bytes + at + 8 + length;
        ok = ok &&
             crc == (uLong(stored[0]) << 24 | uLong(stored[1]) << 16 | uLong(stored[2]) << 8 | stored[3]);
        at += 12 + size_t(length);
    }
    uLong adler = adler32(0, nullptr, 0);
    for (size_t y = 0; y < rows; ++y)
    {
        const uint8_t filter = 0;
        adler = adler32(adler, &filter, 1);
        adler = adler32(adler, pixels + y * rowBytes, uInt(rowBytes));
    }
    benchmark::DoNotOptimize(adler);
    return ok;
}

// Our decode into a fresh sprite, the steps cSprite::Load takes, from memory; checked adds
// the checks libpng makes by default.
bool DecodeOurs(const std::string& file, bool checked = false)
{
    cSprite sprite;
    cPngLoader loader;
    if (!loader.OpenMemory(reinterpret_cast<const uint8_t*>(file.data()), file.size(), sprite)) return false;
    uint8_t palette[768] = {};
    if (sprite.header.type == ImagePalette && !loader.ReadPalette(palette)) return false;
    const size_t bytes = size_t(sprite.header.width) * sprite.header.height * sprite.header.bytesPerPixel;
    uint8_t* pixels = AllocImageBuffer(bytes);
    bool ok = pixels && loader.Decode(pixels);
    if (ok && checked)
        ok = VerifyLikeLibpng(file, pixels, size_t(sprite.header.width) * sprite.header.bytesPerPixel,
                              size_t(sprite.header.height));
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
double MedianOf(std::vector<double>& times)
{
    if (times.empty()) return 0;
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

// Ours and libpng take turns within every iteration, so that both see the same machine
// state; the ratios are those of the medians, so that a burst of load from other programs
// tilts neither. x_libpng: neither checks anything; x_libpng_checked: both check.
void DecodePng(benchmark::State& state, sPicture (*make)(), eFilters filters)
{
    const std::string file = Encode(make(), filters);
    if (!DecodeOurs(file) || !DecodeLibpng(file, true) || !DecodeOurs(file, true))
    {
        state.SkipWithError("picture does not decode");
        return;
    }
    std::vector<double> ours, theirs, oursChecked, theirsChecked, oursCpu;
    for (auto _ : state)
    {
        const std::clock_t cpu0 = std::clock();
        const auto t0 = tClock::now();
        DecodeOurs(file);
        const auto t1 = tClock::now();
        oursCpu.push_back(double(std::clock() - cpu0) / CLOCKS_PER_SEC);
        DecodeLibpng(file, false);
        const auto t2 = tClock::now();
        DecodeOurs(file, true);
        const auto t3 = tClock::now();
        DecodeLibpng(file, true);
        const auto t4 = tClock::now();
        state.SetIterationTime(Seconds(t1 - t0));
        ours.push_back(Seconds(t1 - t0));
        theirs.push_back(Seconds(t2 - t1));
        oursChecked.push_back(Seconds(t3 - t2));
        theirsChecked.push_back(Seconds(t4 - t3));
    }
    const double libpng = MedianOf(theirs);
    state.counters["x_libpng"] = MedianOf(ours) / libpng;
    state.counters["x_libpng_checked"] = MedianOf(oursChecked) / MedianOf(theirsChecked);
    state.counters["libpng_ms"] = 1000.0 * libpng;
    // The processor time of our decode on every thread of the process (the image data of a
    // large picture is inflated on several), against its wall time in the time column.
    state.counters["cpu_ms"] = 1000.0 * MedianOf(oursCpu);
    state.counters["file_kB"] = double(file.size()) / 1024.0;
}
BENCHMARK_CAPTURE(
    DecodePng, background_800x600_rgb, [] { return Background(0); }, FiltersDefault)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(
    DecodePng, character_400x600_rgba, [] { return Character(0); }, FiltersDefault)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(
    DecodePng, buttons_3x200x60_rgba, [] { return ButtonStrip(0); }, FiltersDefault)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(
    DecodePng, palette_800x600, [] { return PalettePicture(0); }, FiltersDefault)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// A palette picture with every row filtered (mostly Paeth): the slowest case for both.
BENCHMARK_CAPTURE(
    DecodePng, palette_800x600_all_filters, [] { return PalettePicture(0); }, FiltersAll)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// Photographs and screenshots: true colour where nearly every row is Paeth or Average.
BENCHMARK_CAPTURE(
    DecodePng, photo_800x600_rgb, [] { return Photo(0, false); }, FiltersDefault)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(
    DecodePng, photo_800x600_rgba, [] { return Photo(1, true); }, FiltersDefault)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(
    DecodePng, screenshot_800x600_rgb_paeth, [] { return Screenshot(0, false); }, FiltersPaeth)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(
    DecodePng, screenshot_800x600_rgba_paeth, [] { return Screenshot(1, true); }, FiltersPaeth)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

#ifdef KESTRUNE_HAVE_LIBSPNG
// libspng's whole decode into a fresh buffer in the file's own format, with its chunk and
// stream checksums off, as our decoder has them.
bool DecodeSpng(const std::string& file)
{
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_IGNORE_ADLER32);
    if (!ctx) return false;
    spng_set_crc_action(ctx, SPNG_CRC_USE, SPNG_CRC_USE);
    size_t bytes = 0;
    bool ok = spng_set_png_buffer(ctx, file.data(), file.size()) == 0 &&
              spng_decoded_image_size(ctx, SPNG_FMT_PNG, &bytes) == 0;
    void* pixels = ok ? std::malloc(bytes) : nullptr;
    ok = pixels && spng_decode_image(ctx, pixels, bytes, SPNG_FMT_PNG, 0) == 0;
    if (pixels) benchmark::DoNotOptimize(static_cast<uint8_t*>(pixels)[0]);
    std::free(pixels);
    spng_ctx_free(ctx);
    return ok;
}
#endif

// Twenty pictures of the kinds a game holds: five backgrounds, five figures, three button
// strips, two faces, two palette pictures (one with every row filtered), two grey wipe
// masks and a message box, encoded as libpng-based tools write them; and four photographs
// and four screenshots, half of each with alpha.
std::vector<std::string> PictureSet()
{
    std::vector<std::string> files;
    for (uint32_t v = 0; v < 5; ++v)
        files.push_back(Encode(Background(v)));
    for (uint32_t v = 0; v < 5; ++v)
        files.push_back(Encode(Character(v)));
    for (uint32_t v = 0; v < 3; ++v)
        files.push_back(Encode(ButtonStrip(v)));
    for (uint32_t v = 0; v < 2; ++v)
        files.push_back(Encode(Character(v + 1, 200, 200)));
    files.push_back(Encode(PalettePicture(1)));
    files.push_back(Encode(PalettePicture(2), FiltersAll));
    for (uint32_t v = 0; v < 2; ++v)
        files.push_back(Encode(WipeMask(v)));
    files.push_back(Encode(MessageBox()));
    for (uint32_t v = 0; v < 4; ++v)
        files.push_back(Encode(Photo(v + 2, v % 2 == 1)));
    for (uint32_t v = 0; v < 4; ++v)
        files.push_back(Encode(Screenshot(v + 2, v % 2 == 1), FiltersPaeth));
    return files;
}

// Each picture decoded by us, by libpng and (when present) by libspng in turn, none of the
// three checking CRCs or Adler-32; the counters are the geometric means over the pictures of
// our time divided by theirs.
void DecodePictureSet(benchmark::State& state)
{
    const std::vector<std::string> files = PictureSet();
    for (const std::string& file : files)
        if (!DecodeOurs(file) || !DecodeLibpng(file, false))
        {
            state.SkipWithError("a picture does not decode");
            return;
        }
    std::vector<tClock::duration> ours(files.size()), libpng(files.size()), spng(files.size());
    for (auto _ : state)
    {
        tClock::duration total{};
        for (size_t i = 0; i < files.size(); ++i)
        {
            const auto t0 = tClock::now();
            DecodeOurs(files[i]);
            const auto t1 = tClock::now();
            DecodeLibpng(files[i], false);
            const auto t2 = tClock::now();
#ifdef KESTRUNE_HAVE_LIBSPNG
            DecodeSpng(files[i]);
#endif
            const auto t3 = tClock::now();
            ours[i] += t1 - t0;
            libpng[i] += t2 - t1;
            spng[i] += t3 - t2;
            total += t1 - t0;
        }
        state.SetIterationTime(Seconds(total));
    }
    double logLibpng = 0, logSpng = 0;
    for (size_t i = 0; i < files.size(); ++i)
    {
        logLibpng += std::log(Seconds(ours[i]) / Seconds(libpng[i]));
        logSpng += std::log(Seconds(ours[i]) / Seconds(spng[i]));
    }
    state.counters["pictures"] = double(files.size());
    state.counters["x_libpng_geomean"] = std::exp(logLibpng / double(files.size()));
#ifdef KESTRUNE_HAVE_LIBSPNG
    state.counters["x_spng_geomean"] = std::exp(logSpng / double(files.size()));
#endif
}
BENCHMARK(DecodePictureSet)->UseManualTime()->Unit(benchmark::kMillisecond);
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
    mBench::RunAgainstHotMemcpy(state, canvas.header.pixels, kFrameBytes,
                                [&]
                                {
                                    if (kernel)
                                        kernel(block);
                                    else
                                        Draw(canvas, overlay, 0, 0);
                                });
}
BENCHMARK_CAPTURE(DrawOverlay, blend_figure, false, OverlayDraw)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(DrawOverlay, blend_all_translucent, true, OverlayDraw)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(DrawOverlay, blend_figure_ssse3, false, OverlaySsse3)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(DrawOverlay, blend_all_translucent_ssse3, true, OverlaySsse3)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(DrawOverlay, blend_figure_scalar, false, OverlayScalar)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(DrawOverlay, blend_all_translucent_scalar, true, OverlayScalar)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void CopyPicture(benchmark::State& state)
{
    cCanvas canvas, picture;
    canvas.Create();
    picture.Create();
    std::memset(picture.header.pixels, 7, kFrameBytes);
    mBench::RunAgainstHotMemcpy(state, canvas.header.pixels, kFrameBytes,
                                [&] { Draw(canvas, picture, 0, 0); });
}
BENCHMARK(CopyPicture)->UseManualTime()->Unit(benchmark::kMicrosecond);
} // namespace
