// Presentation speed: one frame handed to the desktop window (texture update and present,
// vertical sync off) against a memcpy of the frame's 1,440,000 bytes, and the conversion of a
// frame into a 16- or 32-bit exclusive-mode surface against the same memcpy. Each benchmark
// times its reference in the same run and reports the ratio as a counter ("x_memcpy").
// Without a display the window comes from SDL's dummy video driver; the label names the driver
// and renderer used. Nothing here fails.
#include "app/Window.h"
#include "platform/Backend.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
using tClock = std::chrono::steady_clock;
constexpr size_t kFrameBytes = 800 * 600 * 3;

double Seconds(tClock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void ReportAgainstMemcpy(benchmark::State& state, tClock::duration ours, int64_t runs)
{
    std::vector<uint8_t> from(kFrameBytes, 1), to(kFrameBytes);
    const auto t0 = tClock::now();
    for (int64_t i = 0; i < runs; ++i)
    {
        std::memcpy(to.data(), from.data(), kFrameBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    const auto t1 = tClock::now();
    state.counters["x_memcpy"] = Seconds(ours) / Seconds(t1 - t0);
    state.counters["memcpy_us"] = 1e6 * Seconds(t1 - t0) / double(runs);
}

std::vector<uint8_t> TestFrame()
{
    std::vector<uint8_t> frame(kFrameBytes);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = uint8_t(i * 7 + i / 2400);
    return frame;
}

// The desktop backend with its window; falls back to the dummy video driver without a display.
std::unique_ptr<mPlatform::cBackend> OpenWindow()
{
    std::unique_ptr<mPlatform::cBackend> backend(mPlatform::CreateDesktopBackend());
    if (backend->CreateMainWindow("Kestrune bench", 800, 600)) return backend;
    backend.reset();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    backend.reset(mPlatform::CreateDesktopBackend());
    if (backend->CreateMainWindow("Kestrune bench", 800, 600)) return backend;
    return nullptr;
}

void PresentWindowed(benchmark::State& state)
{
    std::unique_ptr<mPlatform::cBackend> backend = OpenWindow();
    if (!backend)
    {
        state.SkipWithError("no window");
        return;
    }
    backend->SetVerticalSync(false);
    std::vector<uint8_t> frame = TestFrame();
    mPlatform::sEvent ev;
    int64_t runs = 0;
    const auto t0 = tClock::now();
    for (auto _ : state)
    {
        frame[runs % kFrameBytes] ^= 1; // a frame that changes, as in the program
        backend->PresentFrame(frame.data(), 800, 600, 2400);
        ++runs;
    }
    const auto t1 = tClock::now();
    while (backend->PollEvent(ev))
    {
    }
    ReportAgainstMemcpy(state, t1 - t0, runs);
    // Which way the frame really went: driver, renderer, software or accelerated, vsync.
    state.SetLabel(backend->PresentationInfo());
}
BENCHMARK(PresentWindowed)->Unit(benchmark::kMicrosecond);

void ConvertForSurface(benchmark::State& state)
{
    const int32_t depth = int32_t(state.range(0));
    std::vector<uint8_t> frame = TestFrame();
    std::vector<uint8_t> surface(size_t(800) * 4 * 600);
    int64_t runs = 0;
    const auto t0 = tClock::now();
    for (auto _ : state)
    {
        ConvertFrame(frame.data(), surface.data(), 800 * (depth / 8), depth);
        benchmark::DoNotOptimize(surface.data());
        benchmark::ClobberMemory();
        ++runs;
    }
    const auto t1 = tClock::now();
    ReportAgainstMemcpy(state, t1 - t0, runs);
}
BENCHMARK(ConvertForSurface)->Arg(16)->Arg(24)->Arg(32)->Unit(benchmark::kMicrosecond);

} // namespace
