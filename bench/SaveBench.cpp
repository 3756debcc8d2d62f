// Saving a game to a slot and loading it back, each against moving the same 42,388 bytes
// through the save folder's own store (scrambled, written beside the old file and renamed;
// read and unscrambled). The two are timed in alternation in one loop, so both see the same
// disk and cache state; "x_store" is the slot operation's time over the store's (target 3).
#include "platform/headless/Headless.h"
#include "res/File.h"
#include "res/Log.h"
#include "res/SaveFolder.h"
#include "screens/SaveSlots.h"
#include "script/Script.h"
#include "stage/Stage.h"
#include "text/Backlog.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using tClock = std::chrono::steady_clock;

// A save folder and a one-line game in a fresh temporary folder, a full backlog, a stage.
struct sBenchGame
{
    std::filesystem::path root;
    mPlatform::cHeadlessBackend backend;

    sBenchGame()
    {
        root = std::filesystem::temp_directory_path() /
               ("kestrune-savebench-" +
                std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        std::filesystem::create_directories(root / "data/script");
        std::filesystem::create_directories(root / "save");
        std::ofstream(root / "data/script/start.txt") << "line\r\n";
        mPlatform::SetBackend(&backend);
        SetLogPath((root / "debug.txt").c_str());
        SetDataFolder((root / "data").c_str());
        SetSaveFolder((root / "save").c_str());
        InitStage();
        std::strcpy(gRootScript.name, "start.txt");
        for (int i = 0; i < 60; ++i)
            mLogBox::AddLine("Aki", "The quick brown fox jumps over the lazy dog, again and again.");
    }
    ~sBenchGame()
    {
        ResetContext(gRootScript);
        ShutdownStage();
        SetSaveFolder(nullptr);
        SetDataFolder(nullptr);
        SetLogPath(nullptr);
        mPlatform::SetBackend(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

double Seconds(tClock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void BM_SaveToSlot(benchmark::State& state)
{
    sBenchGame game;
    std::vector<uint8_t> bytes(kSlotFileBytes, 0x5A);
    tClock::duration slot{}, store{};
    for (auto _ : state)
    {
        tClock::time_point t0 = tClock::now();
        benchmark::DoNotOptimize(WriteSaveFolderFile("baseline.000", bytes.data(), uint32_t(bytes.size())));
        tClock::time_point t1 = tClock::now();
        benchmark::DoNotOptimize(SaveToSlot(1));
        tClock::time_point t2 = tClock::now();
        store += t1 - t0;
        slot += t2 - t1;
    }
    state.counters["slot_ms"] = Seconds(slot) * 1000.0 / double(state.iterations());
    state.counters["x_store"] = Seconds(slot) / Seconds(store);
}

void BM_LoadFromSlot(benchmark::State& state)
{
    sBenchGame game;
    std::vector<uint8_t> bytes(kSlotFileBytes, 0x5A);
    WriteSaveFolderFile("baseline.000", bytes.data(), uint32_t(bytes.size()));
    SaveToSlot(1);
    tClock::duration slot{}, store{};
    for (auto _ : state)
    {
        tClock::time_point t0 = tClock::now();
        benchmark::DoNotOptimize(ReadSaveFolderFile("baseline.000", bytes.data(), uint32_t(bytes.size())));
        tClock::time_point t1 = tClock::now();
        benchmark::DoNotOptimize(LoadFromSlot(1));
        tClock::time_point t2 = tClock::now();
        store += t1 - t0;
        slot += t2 - t1;
    }
    state.counters["slot_ms"] = Seconds(slot) * 1000.0 / double(state.iterations());
    state.counters["x_store"] = Seconds(slot) / Seconds(store);
}

} // namespace

BENCHMARK(BM_SaveToSlot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFromSlot)->Unit(benchmark::kMicrosecond);

namespace
{
// The save folder's share of start-up with 20,000 files of the player's beside the game's own
// (a screenshot folder, say): the steps start-up takes on the folder, against the same steps on
// a folder that holds only the game's files. "extra_ms" is what the other files add.
void BM_StartupWithCrowdedSaveFolder(benchmark::State& state)
{
    sBenchGame game;
    auto startupSteps = [] { InitSaveSlots(); };
    SaveToSlot(1);
    const std::filesystem::path crowded = game.root / "crowded";
    std::filesystem::create_directories(crowded);
    std::filesystem::copy(game.root / "save", crowded, std::filesystem::copy_options::recursive);
    for (int i = 0; i < 20000; ++i)
        std::ofstream(crowded / ("shot" + std::to_string(i) + ".png")) << "x";
    const std::string plain = (game.root / "save/").string(), busy = crowded.string() + "/";
    tClock::duration withFiles{}, without{};
    for (auto _ : state)
    {
        SetSaveFolder(busy.c_str());
        const tClock::time_point t0 = tClock::now();
        startupSteps();
        const tClock::time_point t1 = tClock::now();
        SetSaveFolder(plain.c_str());
        const tClock::time_point t2 = tClock::now();
        startupSteps();
        const tClock::time_point t3 = tClock::now();
        withFiles += t1 - t0;
        without += t3 - t2;
    }
    const double n = double(state.iterations());
    state.counters["crowded_ms"] = Seconds(withFiles) * 1000.0 / n;
    state.counters["extra_ms"] = (Seconds(withFiles) - Seconds(without)) * 1000.0 / n;
}
} // namespace

BENCHMARK(BM_StartupWithCrowdedSaveFolder)->Unit(benchmark::kMillisecond);
