// Stage speed: composing a full scene onto the stage canvas against a memcpy of one frame,
// and the cross-fade blend of one frame against a memcpy of three frames' bytes (the blend
// reads two frames and writes one). Each benchmark times its reference in the same run and
// reports the ratio as a counter ("x_memcpy"); nothing here fails.
#include "app/App.h"
#include "gfx/Canvas.h"
#include "gfx/Image.h"
#include "stage/Crossfade.h"
#include "stage/Stage.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
using tClock = std::chrono::steady_clock;

double Seconds(tClock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

uint8_t Clamp(double v)
{
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

// An opaque background with gradients and grain.
void PaintBackground(cSprite& sprite)
{
    sprite.Create(ImageBgr, 800, 600);
    std::mt19937 rng(1);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
        {
            uint8_t* p = sprite.header.pixels + (size_t(y) * 800 + x) * 3;
            const int grain = int(rng() % 7) - 3;
            p[0] = Clamp(200 - 80.0 * y / 600 + grain);
            p[1] = Clamp(90 + 100.0 * x / 800 + grain);
            p[2] = Clamp(40 + 150.0 * y / 600 + grain);
        }
}

// A 400 x 600 figure with a soft edge: transparent around it, opaque inside, a blended rim.
void PaintCharacter(cSprite& sprite, int shade)
{
    sprite.Create(ImageAbgr, 400, 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 400; ++x)
        {
            const double hx = (x - 200.0) / 64, hy = (y - 120.0) / 72;
            const double bx = (x - 200.0) / 152, by = (y - 450.0) / 240;
            const double d = std::min(std::sqrt(hx * hx + hy * hy), std::sqrt(bx * bx + by * by));
            uint8_t* p = sprite.header.pixels + (size_t(y) * 400 + x) * 4;
            p[0] = Clamp((1.0 - d) * 12 * 255);
            p[1] = uint8_t(shade + x / 8);
            p[2] = uint8_t(shade + y / 8);
            p[3] = uint8_t(255 - shade);
        }
}

void ReportAgainstMemcpy(benchmark::State& state, tClock::duration ours, int64_t runs, size_t bytes)
{
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    const auto t0 = tClock::now();
    for (int64_t i = 0; i < runs; ++i)
    {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    const auto t1 = tClock::now();
    state.counters["x_memcpy"] = Seconds(ours) / Seconds(t1 - t0);
    state.counters["memcpy_us"] = 1e6 * Seconds(t1 - t0) / double(runs);
}

// Background in layer 0, characters in layers 1, 2 and 3 (left, centre, right slots).
void ComposeScene(benchmark::State& state)
{
    InitStage();
    PaintBackground(gStage.layers[0].base);
    for (int layer = 1; layer <= 3; ++layer)
    {
        PaintCharacter(gStage.layers[layer].base, 40 * layer);
        gStage.layers[layer].x = kLayerSlotX[layer] - 200;
        gStage.layers[layer].y = 0;
    }
    int64_t runs = 0;
    const auto t0 = tClock::now();
    for (auto _ : state)
    {
        ComposeStage();
        benchmark::DoNotOptimize(gStageCanvas.header.pixels);
        benchmark::ClobberMemory();
        ++runs;
    }
    ReportAgainstMemcpy(state, tClock::now() - t0, runs, kFrameBytes);
    ShutdownStage();
}
BENCHMARK(ComposeScene)->Unit(benchmark::kMicrosecond);

void CrossfadeFrame(benchmark::State& state, bool packed)
{
    std::vector<uint8_t> stage(kFrameBytes), snapshot(kFrameBytes), out(kFrameBytes);
    std::mt19937 rng(2);
    for (size_t i = 0; i < kFrameBytes; ++i)
    {
        stage[i] = uint8_t(rng());
        snapshot[i] = uint8_t(rng());
    }
    int64_t runs = 0;
    uint32_t level = 0;
    const auto t0 = tClock::now();
    for (auto _ : state)
    {
        if (packed)
            CrossfadePacked(out.data(), stage.data(), snapshot.data(), kFrameBytes, level);
        else
            CrossfadeScalar(out.data(), stage.data(), snapshot.data(), kFrameBytes, level);
        level = (level + 1) & 255;
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        ++runs;
    }
    ReportAgainstMemcpy(state, tClock::now() - t0, runs, kFrameBytes * 3);
}
BENCHMARK_CAPTURE(CrossfadeFrame, packed, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(CrossfadeFrame, scalar, false)->Unit(benchmark::kMicrosecond);

} // namespace
