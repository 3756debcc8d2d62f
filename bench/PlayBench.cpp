// Headless play of the bundled demo from its events file (every page, both choices, the quiz,
// the stage effects and the movie) by the real program: the virtual time played, the time of
// the events file's last event (its quit), divided by the wall time it took ("x_real_time").
// The program's start-up is in the wall time. Nothing here fails.
#include <benchmark/benchmark.h>

#ifdef KESTRUNE_BIN

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

const char kEventsFile[] = KESTRUNE_SOURCE_DIR "/tests/data/demo_play.events";

// The time of the last event in the file, in seconds: each line that is not a comment
// starts with its time in milliseconds.
double PlayedSeconds()
{
    std::ifstream in(kEventsFile);
    double last = 0;
    for (std::string line; std::getline(in, line);)
    {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        double ms = 0;
        if (words >> ms && ms > last) last = ms;
    }
    return last / 1000.0;
}

void BM_HeadlessPlayOfTheDemo(benchmark::State& state)
{
    const double played = PlayedSeconds();
    if (played <= 0)
    {
        state.SkipWithError("the events file gives no play time");
        return;
    }
    const std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" KESTRUNE_BIN
                            "' --headless --play '" +
                            std::string(kEventsFile) + "' '" KESTRUNE_BUILD_DIR "' >/dev/null 2>&1";
    double seconds = 0;
    int64_t runs = 0;
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        const int status = std::system(cmd.c_str());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++runs;
        if (status != 0)
        {
            state.SkipWithError("the program did not play the demo (is it built?)");
            return;
        }
    }
    state.counters["x_real_time"] = played * static_cast<double>(runs) / seconds;
    state.counters["played_s"] = played;
    state.counters["wall_ms"] = 1000.0 * seconds / static_cast<double>(runs);
}
BENCHMARK(BM_HeadlessPlayOfTheDemo)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
#endif
