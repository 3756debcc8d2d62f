// Text drawing per frame: a full message box (five lines of full-width text) and a full
// novel page, typed at once into their layers, and those layers blended onto the screen.
// The target for the box is well under 2 ms on one core; "x_target" says how many times
// the measured time fits into 2 ms.
#include "gfx/Blit.h"
#include "gfx/Canvas.h"
#include "gfx/Sprite.h"
#include "gfx/TextOut.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace
{

// 吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所で
const char* const Sentence =
    "\x8C\xE1\x94y\x82\xCD\x94L\x82\xC5\x82\xA0\x82\xE9\x81"
    "B\x96\xBC\x91O\x82\xCD\x82\xDC\x82\xBE\x96\xB3"
    "\x82\xA2\x81"
    "B\x82\xC7\x82\xB1\x82\xC5\x90\xB6\x82\xEA\x82\xBD\x82\xA9\x82\xC6\x82\xF1\x82\xC6\x8C\xA9"
    "\x93\x96\x82\xAA\x82\xC2\x82\xA9\x82\xCA\x81"
    "B\x89\xBD\x82\xC5\x82\xE0\x94\x96\x88\xC3\x82\xA2\x82\xB6"
    "\x82\xDF\x82\xB6\x82\xDF\x82\xB5\x82\xBD\x8F\x8A\x82\xC5";

std::string TextOfCharacters(size_t characters)
{
    std::string s;
    while (s.size() < characters * 2)
        s += Sentence;
    s.resize(characters * 2);
    return s;
}

using tClock = std::chrono::steady_clock;

// Milliseconds per frame, and how many times one frame fits into the 2 ms target.
void SetTarget(benchmark::State& state, tClock::time_point start)
{
    const double seconds = std::chrono::duration<double>(tClock::now() - start).count();
    const double perFrame = state.iterations() ? seconds / double(state.iterations()) : 0.0;
    state.counters["frame_ms"] = perFrame * 1000.0;
    state.counters["x_target"] = perFrame > 0.0 ? 0.002 / perFrame : 0.0;
}

// Types `characters` full-width characters into a cleared layer each frame.
void TimeTyping(benchmark::State& state, int32_t width, int32_t height, uint8_t face, int32_t size,
                bool shadow, int32_t left, int32_t top, int32_t right, int32_t bottom, size_t characters)
{
    cSprite layer;
    layer.Create(ImageAbgr, width, height);
    cTextOut out;
    out.SetFont(face, size, 6, shadow);
    out.left = left, out.top = top, out.right = right, out.bottom = bottom;
    const std::string text = TextOfCharacters(characters);
    const tClock::time_point start = tClock::now();
    for (auto _ : state)
    {
        layer.Clear();
        out.Home();
        out.DrawString(layer, text.c_str(), true);
        benchmark::DoNotOptimize(layer.header.pixels);
    }
    SetTarget(state, start);
}

void BM_TypeFullBox(benchmark::State& state)
{
    TimeTyping(state, 750, 200, FaceGothic, 28, false, 216, 16, 734, 184, 5 * 18);
}
BENCHMARK(BM_TypeFullBox);

void BM_TypeFullNovelPage(benchmark::State& state)
{
    TimeTyping(state, 640, 480, FaceGothic, 22, false, 40, 40, 600, 440, 14 * 25);
}
BENCHMARK(BM_TypeFullNovelPage);

void BM_TypeFullVerticalPage(benchmark::State& state)
{
    TimeTyping(state, 640, 480, FaceGothicVertical, 22, true, 40, 40, 600, 440, 20 * 17);
}
BENCHMARK(BM_TypeFullVerticalPage);

// The frame while a line waits: the finished layer blended onto the screen canvas.
void BM_BlendLayerOntoScreen(benchmark::State& state)
{
    const bool page = state.range(0) != 0;
    cCanvas screen;
    screen.Create();
    cSprite layer;
    layer.Create(ImageAbgr, page ? 640 : 750, page ? 480 : 200);
    cTextOut out;
    out.SetFont(FaceGothic, page ? 22 : 28, 6, false);
    out.left = page ? 40 : 216, out.top = page ? 40 : 16, out.right = page ? 600 : 734, out.bottom = 440;
    out.Home();
    out.DrawString(layer, TextOfCharacters(page ? 350 : 90).c_str(), true);
    const tClock::time_point start = tClock::now();
    for (auto _ : state)
    {
        Draw(screen, layer, page ? 0 : 24, page ? 0 : 380);
        benchmark::DoNotOptimize(screen.header.pixels);
    }
    SetTarget(state, start);
}
BENCHMARK(BM_BlendLayerOntoScreen)->Arg(0)->Arg(1);

} // namespace
