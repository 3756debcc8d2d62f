// Start-up, step by step: the dynamic loader's share of starting the program (its own
// statistics, LD_DEBUG=statistics, of the real program), then in this process the steps up to
// the first presented frame as the program takes them: the archive index and settings, SDL's
// video, the window and its renderer, the stage and the message window, the first font and
// glyph, the first picture, and the first present. Each step is a counter in milliseconds
// ("*_ms"); "first_frame_ms" adds them up. Under Xvfb this is the real window; without a
// display SDL's dummy driver stands in. The label names the driver and renderer.
//
// StartupFromOutside times the whole thing as the player meets it: the real program started
// with the dummy video and audio drivers, from the moment before it is spawned to its first
// presented frame with a picture in it (a probe loaded into it notes that frame, its peak
// resident memory and the shared objects it maps, and ends it). Counters: the median, least
// and most of the runs in ms, peak_rss_MB and shared_objects.
#include "app/Input.h"
#include "app/ProductInfo.h"
#include "app/Window.h"
#include "gfx/Frame.h"
#include "gfx/Sprite.h"
#include "gfx/TextOut.h"
#include "platform/Backend.h"
#include "platform/Text.h"
#include "res/Archive.h"
#include "res/Config.h"
#include "res/File.h"
#include "res/Log.h"
#include "stage/Stage.h"
#include "text/MsgWindow.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <x86intrin.h>

namespace
{
using tClock = std::chrono::steady_clock;

double Ms(tClock::time_point a, tClock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// The loader counts in time-stamp counter cycles.
double CyclesPerMs()
{
    const auto t0 = tClock::now();
    const uint64_t c0 = __rdtsc();
    while (Ms(t0, tClock::now()) < 50)
    {
    }
    const uint64_t c1 = __rdtsc();
    return double(c1 - c0) / Ms(t0, tClock::now());
}

// Starts the program with the loader's statistics on, reads them and stops the program.
// Returns the loader's start-up time in ms (negative when it could not be read) and the
// number of shared objects mapped.
double LoaderMs(int& objects)
{
    objects = 0;
    int pipeFd[2];
    if (pipe(pipeFd) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0)
    {
        dup2(pipeFd[1], 2);
        close(pipeFd[0]);
        setenv("LD_DEBUG", "statistics", 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        const std::string dir = std::filesystem::path(KESTRUNE_BIN).parent_path().string();
        if (chdir(dir.c_str()) != 0) _exit(127);
        execl(KESTRUNE_BIN, KESTRUNE_BIN, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFd[1]);
    // A program that never prints the statistics is stopped after a while all the same.
    std::atomic<bool> done{false};
    std::thread watchdog(
        [&]
        {
            for (int i = 0; i < 100 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (!done && pid > 0) kill(pid, SIGKILL);
        });
    FILE* in = fdopen(pipeFd[0], "r");
    double cycles = -1;
    char line[512];
    while (in && fgets(line, sizeof line, in))
    {
        if (const char* p = std::strstr(line, "total startup time in dynamic loader:"))
            cycles = std::strtod(p + std::strlen("total startup time in dynamic loader:"), nullptr);
        if (std::strstr(line, "time needed to load objects")) break; // the last start-up line
    }
    // The shared objects mapped once the loader is done.
    if (pid > 0)
    {
        std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
        std::set<std::string> libraries;
        for (std::string row; std::getline(maps, row);)
        {
            const size_t slash = row.find('/');
            if (slash != std::string::npos && row.find(".so", slash) != std::string::npos)
                libraries.insert(row.substr(slash));
        }
        objects = int(libraries.size());
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    done = true;
    watchdog.join();
    if (in) fclose(in);
    return cycles < 0 ? -1 : cycles / CyclesPerMs();
}

void StartupSteps(benchmark::State& state)
{
    const std::filesystem::path data = std::filesystem::path(KESTRUNE_DEMO_DATA) / "";
    const std::filesystem::path log = std::filesystem::temp_directory_path() / "kestrune-startup-debug.txt";
    double loader = 0, index = 0, window = 0, engine = 0, font = 0, picture = 0, present = 0;
    int objects = 0;
    std::string info;
    for (auto _ : state)
    {
        loader += LoaderMs(objects);
        SetLogPath(log.c_str());
        SetDataFolder(data.c_str());
        const auto t0 = tClock::now();
        ScanArchives();
        ReadProductInfo();
        LoadConfig();
        const auto t1 = tClock::now();
        std::unique_ptr<mPlatform::cBackend> desktop(mPlatform::CreateDesktopBackend());
        mPlatform::SetBackend(desktop.get());
        if (!CreateMainWindow())
        {
            mPlatform::SetBackend(nullptr);
            desktop.reset();
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            desktop.reset(mPlatform::CreateDesktopBackend());
            mPlatform::SetBackend(desktop.get());
            CreateMainWindow();
        }
        const auto t2 = tClock::now();
        InitStage();
        InitTextWindow();
        const auto t3 = tClock::now();
        {
            cTextOut text;
            cSprite canvas;
            canvas.Create(ImageAbgr, 64, 64);
            text.SetFont(FaceGothic, 28, 0, false);
            text.left = 0, text.top = 0, text.right = 64, text.bottom = 64;
            text.Home();
            text.DrawString(canvas.header, "\x82\xA0", false); // あ
        }
        const auto t4 = tClock::now();
        LoadLayer(0, "bg_sky.png");
        UpdateStage(false);
        const auto t5 = tClock::now();
        Present();
        const auto t6 = tClock::now();
        info = desktop->PresentationInfo();

        index += Ms(t0, t1);
        window += Ms(t1, t2);
        engine += Ms(t2, t3);
        font += Ms(t3, t4);
        picture += Ms(t4, t5);
        present += Ms(t5, t6);

        ShutdownTextWindow();
        ShutdownStage();
        mPlatform::ReleaseGlyphService();
        ResetDisplayState();
        mPlatform::SetBackend(nullptr);
        desktop.reset();
        ClearArchiveIndex();
        SetDataFolder(nullptr);
        SetLogPath(nullptr);
    }
    const double n = double(state.iterations());
    state.counters["loader_ms"] = loader / n;
    state.counters["shared_objects"] = objects;
    state.counters["index_ms"] = index / n;
    state.counters["window_ms"] = window / n;
    state.counters["engine_ms"] = engine / n;
    state.counters["font_ms"] = font / n;
    state.counters["picture_ms"] = picture / n;
    state.counters["present_ms"] = present / n;
    state.counters["first_frame_ms"] = (loader + index + window + engine + font + picture + present) / n;
    state.SetLabel(info);
    std::error_code ec;
    std::filesystem::remove(log, ec);
}
BENCHMARK(StartupSteps)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef KESTRUNE_PROBE
struct sFirstFrame
{
    double ms = -1;
    double peakMb = 0;
    int objects = 0;
};

// Spawns the program with the probe and waits for its report; a program that reports
// nothing within ten seconds is stopped and gives ms < 0.
sFirstFrame SpawnToFirstFrame()
{
    sFirstFrame out;
    int pipeFd[2];
    if (pipe(pipeFd) != 0) return out;
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const pid_t pid = fork();
    if (pid == 0)
    {
        close(pipeFd[0]);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("LD_PRELOAD", KESTRUNE_PROBE, 1);
        setenv("KESTRUNE_PROBE_FD", std::to_string(pipeFd[1]).c_str(), 1);
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0) dup2(devNull, 1), dup2(devNull, 2);
        const std::string dir = std::filesystem::path(KESTRUNE_BIN).parent_path().string();
        if (chdir(dir.c_str()) != 0) _exit(127);
        execl(KESTRUNE_BIN, KESTRUNE_BIN, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFd[1]);
    if (pid < 0)
    {
        close(pipeFd[0]);
        return out;
    }
    std::atomic<bool> done{false};
    std::thread watchdog(
        [&]
        {
            for (int i = 0; i < 200 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (!done) kill(pid, SIGKILL);
        });
    FILE* in = fdopen(pipeFd[0], "r");
    long long ns = 0;
    long peakKb = 0, objects = 0;
    if (in && std::fscanf(in, "%lld %ld %ld", &ns, &peakKb, &objects) == 3)
    {
        out.ms = double(ns - (long long)start.tv_sec * 1000000000LL - start.tv_nsec) / 1e6;
        out.peakMb = double(peakKb) / 1024.0;
        out.objects = int(objects);
    }
    done = true;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    watchdog.join();
    if (in) fclose(in);
    return out;
}

void StartupFromOutside(benchmark::State& state)
{
    std::vector<double> times;
    sFirstFrame last;
    for (auto _ : state)
    {
        last = SpawnToFirstFrame();
        if (last.ms < 0)
        {
            state.SkipWithError("the program showed no first frame (is it built?)");
            return;
        }
        state.SetIterationTime(last.ms / 1000.0);
        times.push_back(last.ms);
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["min_ms"] = times.front();
    state.counters["max_ms"] = times.back();
    state.counters["peak_rss_MB"] = last.peakMb;
    state.counters["shared_objects"] = last.objects;
}
BENCHMARK(StartupFromOutside)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif

} // namespace
