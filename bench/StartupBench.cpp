// Start-up, step by step: the dynamic loader's share of starting the program (its own
// statistics, LD_DEBUG=statistics, of the real program), then in this process the steps up to
// the first presented frame as the program takes them: the archive index and settings, SDL's
// video, the window and its renderer, the stage and the message window, the first font and
// glyph, the first picture, and the first present. Each step is a counter in milliseconds
// ("*_ms"); "first_frame_ms" adds them up. Under Xvfb this is the real window; without a
// display SDL's dummy driver stands in. The label names the driver and renderer.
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

} // namespace
