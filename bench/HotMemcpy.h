// A memcpy of frame-sized buffers as the yardstick of a drawing operation, timed so that
// both meet the caches in the same state: each timed run of either follows an untimed run
// of the same kind on the same buffers, so both find their own data as hot as a frame loop
// that repeats them finds it. The two take turns within every iteration, so that both see
// the same machine load, and the ratio is that of their median times, so that a burst of
// load from other programs on a shared machine tilts neither. Reports the ratio as the
// counter "x_memcpy" and the copy's median time as "memcpy_us"; the benchmark's own time is
// the operation's (manual time).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

namespace mBench
{

inline double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

inline double MedianSeconds(std::vector<std::chrono::steady_clock::duration>& times)
{
    if (times.empty()) return 0;
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return Seconds(times[times.size() / 2]);
}

// operation runs on its own buffers; the reference copies bytes from a buffer of its own
// into destination (the operation's destination, so that both write the same memory).
template <typename tOperation>
void RunAgainstHotMemcpy(benchmark::State& state, uint8_t* destination, size_t bytes, tOperation operation)
{
    using tClock = std::chrono::steady_clock;
    std::vector<uint8_t> from(bytes, 1);
    std::vector<tClock::duration> ours, copies;
    for (auto _ : state)
    {
        operation();
        benchmark::ClobberMemory();
        const auto t0 = tClock::now();
        operation();
        benchmark::ClobberMemory();
        const auto t1 = tClock::now();

        std::memcpy(destination, from.data(), bytes);
        benchmark::ClobberMemory();
        const auto t2 = tClock::now();
        std::memcpy(destination, from.data(), bytes);
        benchmark::DoNotOptimize(destination);
        benchmark::ClobberMemory();
        const auto t3 = tClock::now();

        state.SetIterationTime(Seconds(t1 - t0));
        ours.push_back(t1 - t0);
        copies.push_back(t3 - t2);
    }
    if (ours.empty()) return;
    const double copy = MedianSeconds(copies);
    state.counters["x_memcpy"] = MedianSeconds(ours) / copy;
    state.counters["memcpy_us"] = 1e6 * copy;
}

} // namespace mBench
