// Presentation speed: one frame handed to the desktop window (vertical sync off), after a
// change of the whole frame or of one typed glyph, against a memcpy of the frame's 1,440,000
// bytes; and the conversion of a frame into a 16-, 24- or 32-bit exclusive-mode surface
// against the same memcpy. The memcpy yardstick takes turns with the operation and meets the
// caches as it does (HotMemcpy.h); the ratio is the counter "x_memcpy". Without a display the
// window comes from SDL's dummy video driver; the label names the driver and renderer used.
// Nothing here fails.
#include "app/Window.h"
#include "platform/Backend.h"

#include "HotMemcpy.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr size_t kFrameBytes = 800 * 600 * 3;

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

// What changes between two frames: every pixel (a cross-fade, a wipe, a new scene), or one
// glyph of typed text (28 x 28 pixels at the pen of the message box). The benchmark presents
// two frames by turns that differ by just that.
enum eChange
{
    ChangeWholeFrame,
    ChangeGlyph,
};

std::vector<uint8_t> ChangedFrame(const std::vector<uint8_t>& frame, eChange change)
{
    std::vector<uint8_t> other = frame;
    if (change == ChangeWholeFrame)
    {
        for (uint8_t& b : other)
            b = uint8_t(b + 3);
        return other;
    }
    const size_t x = 320, y = 430;
    for (size_t row = 0; row < 28; ++row)
        for (size_t col = 0; col < 28 * 3; ++col)
            other[(y + row) * 2400 + x * 3 + col] ^= 0x55;
    return other;
}

void PresentWindowed(benchmark::State& state, eChange change)
{
    std::unique_ptr<mPlatform::cBackend> backend = OpenWindow();
    if (!backend)
    {
        state.SkipWithError("no window");
        return;
    }
    backend->SetVerticalSync(false);
    const std::vector<uint8_t> frames[2] = {TestFrame(), ChangedFrame(TestFrame(), change)};
    // The memcpy yardstick writes a frame-sized buffer of its own.
    std::vector<uint8_t> yardstick(kFrameBytes);
    mPlatform::sEvent ev;
    int64_t run = 0;
    backend->PresentFrame(frames[1].data(), 800, 600, 2400);
    mBench::RunAgainstHotMemcpy(state, yardstick.data(), kFrameBytes,
                                [&]
                                {
                                    backend->PresentFrame(frames[run++ % 2].data(), 800, 600, 2400);
                                    while (backend->PollEvent(ev))
                                    {
                                    }
                                });
    // The share of the frame's pixels one present put on the screen.
    state.counters["presented_pct"] = 100.0 * double(backend->PixelsPresented()) / (800.0 * 600.0);
    // Which way the frame really went: driver, renderer, software or accelerated, vsync.
    state.SetLabel(backend->PresentationInfo());
}
BENCHMARK_CAPTURE(PresentWindowed, whole_frame, ChangeWholeFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PresentWindowed, typing_glyph, ChangeGlyph)->UseManualTime()->Unit(benchmark::kMicrosecond);

void ConvertForSurface(benchmark::State& state)
{
    const int32_t depth = int32_t(state.range(0));
    std::vector<uint8_t> frame = TestFrame();
    std::vector<uint8_t> surface(size_t(800) * 4 * 600);
    mBench::RunAgainstHotMemcpy(state, surface.data(), kFrameBytes,
                                [&]
                                { ConvertFrame(frame.data(), surface.data(), 800 * (depth / 8), depth); });
}
BENCHMARK(ConvertForSurface)->Arg(16)->Arg(24)->Arg(32)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
