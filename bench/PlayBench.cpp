// Headless play of the bundled demo from its events file (every page, both choices, the quiz,
// the stage effects and the movie: 70 s of the virtual clock) by the real program: the virtual
// time played divided by the wall time it took ("x_real_time", target 50 or more). The
// program's start-up is in the wall time. Nothing here fails.
#include <benchmark/benchmark.h>

#ifdef KESTRUNE_BIN

#include <chrono>
#include <cstdlib>
#include <string>

namespace
{

constexpr double kPlayedSeconds = 70.0; // the events file's quit

void BM_HeadlessPlayOfTheDemo(benchmark::State& state)
{
    const std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" KESTRUNE_BIN
                            "' --headless --play '" KESTRUNE_SOURCE_DIR
                            "/tests/data/demo_play.events' '" KESTRUNE_BUILD_DIR "' >/dev/null 2>&1";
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
    state.counters["x_real_time"] = kPlayedSeconds * static_cast<double>(runs) / seconds;
    state.counters["wall_ms"] = 1000.0 * seconds / static_cast<double>(runs);
}
BENCHMARK(BM_HeadlessPlayOfTheDemo)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
#endif
