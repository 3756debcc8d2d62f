// Rest: the processor time one text line costs while it waits 10 s for a click, on the headless
// platform run against the real clock (its sleeps really sleep), with the demo's data. "paced"
// is the desktop's way (frame loops rest until the next frame deadline and present only
// changed frames); "free" is the loop that pumps with a 1 ms yield and presents every frame;
// "Crossfade" keeps the picture changing for the whole wait (a 10 s cross-fade).
// Counters: cpu_s (processor seconds used) and cpu_pct (of one core over the wall time).
#include "app/Input.h"
#include "app/Window.h"
#include "platform/headless/Headless.h"
#include "res/Archive.h"
#include "res/Config.h"
#include "res/File.h"
#include "res/Log.h"
#include "stage/Stage.h"
#include "text/MsgWindow.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <thread>

namespace
{
using tClock = std::chrono::steady_clock;

// The headless platform whose clock is the real one: sleeping and resting take real time.
class cRealClockBackend : public mPlatform::cHeadlessBackend
{
  public:
    uint32_t GetTicks() override { return Sync(); }
    void SleepMs(uint32_t ms) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        Sync();
    }
    bool PollEvent(mPlatform::sEvent& ev) override
    {
        Sync();
        return cHeadlessBackend::PollEvent(ev);
    }
    void WaitEventUntil(uint32_t deadline) override
    {
        uint32_t until = deadline, at = 0;
        if (NextTimedEvent(at) && static_cast<int32_t>(at - until) < 0) until = at;
        const int32_t left = static_cast<int32_t>(until - Sync());
        if (left > 0) std::this_thread::sleep_for(std::chrono::milliseconds(left));
        Sync();
    }
    void PresentFrame(const uint8_t* bgr, int width, int height, int pitch) override
    {
        cHeadlessBackend::PresentFrame(bgr, width, height, pitch);
        Sync();
    }

  private:
    uint32_t Sync()
    {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(tClock::now() - origin).count();
        const uint32_t now = 1000 + static_cast<uint32_t>(ms);
        SetClock(now);
        return now;
    }
    tClock::time_point origin = tClock::now();
};

double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void TextWaitIdle(benchmark::State& state, bool paced, bool crossfading)
{
    const std::filesystem::path data = std::filesystem::path(KESTRUNE_DEMO_DATA) / "";
    const std::filesystem::path log = std::filesystem::temp_directory_path() / "kestrune-idle-debug.txt";
    SetLogPath(log.c_str());
    SetDataFolder(data.c_str());
    ScanArchives();
    cRealClockBackend backend;
    // Each case has a clock of its own that starts afresh: a frame deadline kept from the case
    // before would lie up to ten seconds ahead of it.
    ResetDisplayState();
    backend.pacedFrames = paced;
    mPlatform::SetBackend(&backend);
    backend.CreateMainWindow("idle", 800, 600);
    InitStage();
    InitTextWindow();
    LoadLayer(0, "bg_sky.png");
    // The demo's first line, typed at once: what is left is the wait for the click.
    gConfig.textSpeed = 10;
    ResetInputState();

    double cpu = 0, wall = 0;
    for (auto _ : state)
    {
        const uint32_t start = backend.GetTicks();
        mPlatform::sEvent click;
        click.type = mPlatform::eEventType::MouseDown;
        click.button = mPlatform::MouseLeft;
        backend.InjectAt(start + 10000, click);
        click.type = mPlatform::eEventType::MouseUp;
        backend.InjectAt(start + 10000, click);
        // A changing picture: every frame of the wait composed, blended and presented.
        if (crossfading) StartCrossfade(10000);
        const double c0 = CpuSeconds();
        const auto w0 = tClock::now();
        ShowTextLine("Kei:A line that waits for the reader to click.");
        cpu += CpuSeconds() - c0;
        wall += std::chrono::duration<double>(tClock::now() - w0).count();
    }
    state.counters["cpu_s"] = cpu / double(state.iterations());
    state.counters["cpu_pct"] = 100.0 * cpu / wall;
    state.counters["frames"] = double(backend.framesPresented) / double(state.iterations());

    ShutdownTextWindow();
    ShutdownStage();
    mPlatform::SetBackend(nullptr);
    ClearArchiveIndex();
    SetDataFolder(nullptr);
    SetLogPath(nullptr);
    std::error_code ec;
    std::filesystem::remove(log, ec);
}

void IdleTextWaitPaced(benchmark::State& state)
{
    TextWaitIdle(state, true, false);
}
void IdleTextWaitFree(benchmark::State& state)
{
    TextWaitIdle(state, false, false);
}
void CrossfadeTextWaitPaced(benchmark::State& state)
{
    TextWaitIdle(state, true, true);
}
BENCHMARK(IdleTextWaitPaced)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(IdleTextWaitFree)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(CrossfadeTextWaitPaced)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
