// Sound speed: one refill of the music ring (decoding 441,000 bytes of the demo's title music)
// as a fraction of the 2.5 s that half plays ("of_play_time", target 1 %), and the mixer's
// cost for 10 ms of output with four sounds playing as a fraction of those 10 ms
// ("of_output_time", target 0.5 %). Nothing here fails.
#include "platform/audio/Mixer.h"
#include "res/Archive.h"
#include "res/File.h"
#include "sound/OggLoader.h"
#include "sound/Sound.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace
{

using tClock = std::chrono::steady_clock;

void BM_MusicRefill(benchmark::State& state)
{
    SetDataFolder(KESTRUNE_DEMO_DATA);
    ScanArchives();
    cOggLoader loader;
    if (!loader.Open("bgm", "bgm_title.ogg"))
    {
        state.SkipWithError("the demo is not built");
        return;
    }
    loader.loop = true;
    std::vector<uint8_t> half(kBgmHalfBytes);
    double seconds = 0;
    int64_t runs = 0;
    for (auto _ : state)
    {
        const auto t0 = tClock::now();
        loader.Decode(half.data(), static_cast<int32_t>(half.size()));
        seconds += std::chrono::duration<double>(tClock::now() - t0).count();
        ++runs;
        benchmark::DoNotOptimize(half.data());
    }
    const double playSeconds = static_cast<double>(kBgmHalfBytes) / (loader.rate * loader.channels * 2);
    state.counters["of_play_time"] = seconds / static_cast<double>(runs) / playSeconds;
    state.counters["ms"] = 1000.0 * seconds / static_cast<double>(runs);
    loader.Close();
    ClearArchiveIndex();
    SetDataFolder(nullptr);
}
BENCHMARK(BM_MusicRefill)->Unit(benchmark::kMillisecond);

// Opening a piece: the file read in pieces, its pages checked, the decoder opened on them.
void BM_MusicOpen(benchmark::State& state)
{
    SetDataFolder(KESTRUNE_DEMO_DATA);
    ScanArchives();
    cOggLoader loader;
    for (auto _ : state)
        if (!loader.Open("bgm", "bgm_title.ogg"))
        {
            state.SkipWithError("the demo is not built");
            break;
        }
    state.counters["bytes"] = static_cast<double>(loader.bytesRead);
    loader.Close();
    ClearArchiveIndex();
    SetDataFolder(nullptr);
}
BENCHMARK(BM_MusicOpen)->Unit(benchmark::kMillisecond);

// The four channels as the demo has them: stereo music in its ring, a stereo environment loop,
// a stereo effect and a 22050 Hz mono voice, all at volumes other than full.
void BM_MixFourChannels(benchmark::State& state)
{
    mPlatform::cMixer mixer;
    struct
    {
        int channels, rate;
        uint32_t bytes;
        int32_t attenuation;
    } const sounds[] = {{2, 44100, kBgmBufferBytes, -602},
                        {2, 44100, 4 * 176400, -1000},
                        {2, 44100, 176400, -300},
                        {1, 22050, 2 * 44100, -602}};
    for (const auto& s : sounds)
    {
        const uint32_t id = mixer.Create(s.channels, s.rate, s.bytes);
        mPlatform::sSoundRegions regions;
        mixer.Lock(id, 0, s.bytes, regions);
        int16_t* samples = reinterpret_cast<int16_t*>(regions.first);
        for (uint32_t i = 0; i < regions.firstBytes / 2; ++i)
            samples[i] = static_cast<int16_t>(20000 * std::sin(i * 0.01));
        mixer.SetVolume(id, s.attenuation);
        mixer.Play(id, true);
    }
    std::vector<int16_t> out(441 * 2);
    double seconds = 0;
    int64_t runs = 0;
    for (auto _ : state)
    {
        const auto t0 = tClock::now();
        mixer.Mix(out.data(), 441);
        seconds += std::chrono::duration<double>(tClock::now() - t0).count();
        ++runs;
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["of_output_time"] = seconds / static_cast<double>(runs) / 0.010;
    state.counters["us"] = 1e6 * seconds / static_cast<double>(runs);
}
BENCHMARK(BM_MixFourChannels)->Unit(benchmark::kMicrosecond);

} // namespace
