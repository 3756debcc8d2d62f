// Rest: the processor time one text line costs while it waits 10 s for a click, on the headless
// platform run against the real clock (its sleeps really sleep), with the demo's data. "paced"
// is the desktop's way (frame loops rest until the next frame deadline and present only
// changed frames); "free" is the loop that pumps with a 1 ms yield and presents every frame;
// "Crossfade" keeps the picture changing for the whole wait (a 10 s cross-fade).
// Counters: cpu_s (processor seconds used) and cpu_pct (of one core over the wall time).
//
// The "Sdl" cases run the same waits on the real desktop backend with SDL's dummy video
// driver (and dummy audio), its own clock and rests: the text wait, and the quiz waiting for
// an answer (the demo's quiz, measured from the end of its 3 s opening to a close request
// 10 s later).
#include "app/Input.h"
#include "app/Window.h"
#include "platform/headless/Headless.h"
#include "res/Archive.h"
#include "res/Config.h"
#include "res/File.h"
#include "res/Log.h"
#include "spots/Quiz.h"
#include "stage/Stage.h"
#include "text/MsgWindow.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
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
    // Each case starts from the display as at program start: the frame pacing of the one
    // before ran on another backend's clock.
    ResetDisplayState();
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

// The desktop backend on SDL's dummy drivers, with the demo's data; a thread asks the window
// to close after closeAfterMs, which ends any wait.
struct sSdlIdle
{
    std::unique_ptr<mPlatform::cBackend> backend;
    std::filesystem::path log = std::filesystem::temp_directory_path() / "kestrune-idle-sdl-debug.txt";

    bool Open()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        SetLogPath(log.c_str());
        SetDataFolder((std::filesystem::path(KESTRUNE_DEMO_DATA) / "").c_str());
        ScanArchives();
        ResetDisplayState();
        backend.reset(mPlatform::CreateDesktopBackend());
        mPlatform::SetBackend(backend.get());
        if (!backend->CreateMainWindow("idle", 800, 600)) return false;
        InitStage();
        InitTextWindow();
        ResetInputState();
        return true;
    }
    ~sSdlIdle()
    {
        ShutdownTextWindow();
        ShutdownStage();
        ResetInputState();
        ResetDisplayState();
        mPlatform::SetBackend(nullptr);
        backend.reset();
        ClearArchiveIndex();
        SetDataFolder(nullptr);
        SetLogPath(nullptr);
        std::error_code ec;
        std::filesystem::remove(log, ec);
    }
};

// Processor time of the calling process between two moments of a wait: a watcher thread notes
// it at fromMs and at toMs after the start and then asks the window to close.
struct sWatch
{
    std::atomic<bool> stop{false};
    double cpuFrom = 0, cpuTo = 0;
    std::thread thread;
    void Start(mPlatform::cBackend& backend, uint32_t fromMs, uint32_t toMs)
    {
        thread = std::thread(
            [this, &backend, fromMs, toMs]
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(fromMs));
                cpuFrom = CpuSeconds();
                std::this_thread::sleep_for(std::chrono::milliseconds(toMs - fromMs));
                cpuTo = CpuSeconds();
                backend.PostCloseRequest();
            });
    }
    void Join()
    {
        if (thread.joinable()) thread.join();
    }
};

void TextWaitSdl(benchmark::State& state)
{
    sSdlIdle idle;
    if (!idle.Open())
    {
        state.SkipWithError("no window on the dummy driver");
        return;
    }
    LoadLayer(0, "bg_sky.png");
    gConfig.textSpeed = 10;
    // The way frames go, while the window is there (the close request ends it).
    state.SetLabel(idle.backend->PresentationInfo());
    double cpu = 0, wall = 0;
    for (auto _ : state)
    {
        ResetInputState();
        sWatch watch;
        watch.Start(*idle.backend, 2000, 10000);
        ShowTextLine("Kei:A line that waits for the reader to click.");
        watch.Join();
        cpu += watch.cpuTo - watch.cpuFrom;
        wall += 8.0;
    }
    state.counters["cpu_pct"] = 100.0 * cpu / wall;
}
BENCHMARK(TextWaitSdl)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void QuizWaitSdl(benchmark::State& state)
{
    sSdlIdle idle;
    if (!idle.Open())
    {
        state.SkipWithError("no window on the dummy driver");
        return;
    }
    state.SetLabel(idle.backend->PresentationInfo());
    double cpu = 0, wall = 0;
    for (auto _ : state)
    {
        ResetInputState();
        sWatch watch;
        // The opening takes 3 s; the answer wait follows.
        watch.Start(*idle.backend, 4000, 14000);
        gQuiz.Play("aoi", 1, 3);
        watch.Join();
        cpu += watch.cpuTo - watch.cpuFrom;
        wall += 10.0;
    }
    gQuiz.Reset();
    state.counters["cpu_pct"] = 100.0 * cpu / wall;
}
BENCHMARK(QuizWaitSdl)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
