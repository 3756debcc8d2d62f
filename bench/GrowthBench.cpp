// Growth with the size of the game: indexing one archive of 10, 100,000 and 1,000,000 entries
// (the time start-up adds), one GOTO to a label at the end of a script of 10, 100,000 and
// 1,000,000 lines, and one G assignment (which rewrites its flag file every time) against an
// L one.
// A GOTO or an index that grows faster than its input shows as a per-item time that grows
// with the argument ("us_per_1k_items" for the index).
#include "platform/Files.h"
#include "platform/headless/Headless.h"
#include "res/Archive.h"
#include "res/File.h"
#include "res/SaveFolder.h"
#include "script/Script.h"
#include "script/Statements.h"
#include "script/Variables.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

// One temporary folder with data/ and save/ for the whole benchmark run.
const std::string& BenchFolder()
{
    static const std::string root = []
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrune-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return std::string("/tmp/kestrune-bench");
        std::filesystem::create_directories(pattern + "/data/script");
        std::filesystem::create_directories(pattern + "/save");
        std::atexit(
            []
            {
                std::error_code ec;
                std::filesystem::remove_all(BenchFolder(), ec);
            });
        return pattern;
    }();
    return root;
}

void PutU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char(v >> (8 * i)));
}

// An archive of count entries named like a game's pictures, every name scrambled with its key.
std::string ArchiveFile(int64_t count)
{
    const std::string path = BenchFolder() + "/data/growth" + std::to_string(count) + ".dat";
    if (std::filesystem::exists(path)) return path;
    std::string bytes("KESTPACK", 8);
    PutU32(bytes, 203);
    PutU32(bytes, 1);
    PutU32(bytes, uint32_t(count));
    char name[64];
    for (int64_t i = 0; i < count; ++i)
    {
        const uint8_t key = uint8_t(i * 37 + 11);
        const int n = std::snprintf(name, sizeof name, "img\\Ev_%07lld_%c.png", static_cast<long long>(i),
                                    char('a' + i % 26));
        bytes.push_back(char(key));
        bytes.push_back(char(n));
        for (int c = 0; c < n; ++c)
            bytes.push_back(char(uint8_t(name[c]) ^ key));
        PutU32(bytes, uint32_t(i * 16));
        PutU32(bytes, 16);
    }
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return path;
}

void ArchiveIndexGrowth(benchmark::State& state)
{
    const std::string path = ArchiveFile(state.range(0));
    for (auto _ : state)
    {
        ClearArchiveIndex();
        mPlatform::cReadFile file;
        file.Open(path.c_str());
        benchmark::DoNotOptimize(ReadArchiveIndex(file, "growth.dat"));
        state.PauseTiming();
        ClearArchiveIndex(); // freeing is exit work, not start-up work
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ArchiveIndexGrowth)->Arg(10)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A script of count lines: text and statements, the label on the last line.
void ScriptFile(int64_t count)
{
    const std::string path = BenchFolder() + "/data/script/goto" + std::to_string(count) + ".txt";
    if (std::filesystem::exists(path)) return;
    std::string text;
    for (int64_t i = 0; i + 1 < count; ++i)
        text += i % 3 == 0   ? "Narration line of the growth benchmark, long enough to be real.\r\n"
                : i % 3 == 1 ? ".bg bg_street 0 0\r\n"
                             : "#label_" + std::to_string(i) + "\r\n";
    text += "#target\r\n";
    std::ofstream(path, std::ios::binary).write(text.data(), std::streamsize(text.size()));
}

void GotoGrowth(benchmark::State& state)
{
    ScriptFile(state.range(0));
    SetDataFolder((BenchFolder() + "/data/").c_str());
    ClearArchiveIndex();
    cScript context;
    const std::string name = "goto" + std::to_string(state.range(0)) + ".txt";
    if (!LoadScript(context, name.c_str()))
    {
        state.SkipWithError("script not loaded");
        SetDataFolder(nullptr);
        return;
    }
    char statement[32];
    for (auto _ : state)
    {
        std::strcpy(statement, "GOTO target");
        context.line = 0;
        benchmark::DoNotOptimize(ExecuteStatement(context, statement));
    }
    if (context.line != int32_t(state.range(0))) state.SkipWithError("GOTO missed its label");
    SetDataFolder(nullptr);
}
BENCHMARK(GotoGrowth)->Arg(10)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// One assignment to a G variable, whose flag file is rewritten, and one to an L variable. The
// store paces the flag file's writes (a write within kPacedWriteGapMs of the last one only
// keeps the newest content), so the clock is moved past that gap before every assignment:
// each G assignment really writes the file. Counters: the median and the 99th percentile of
// one assignment, in microseconds.
void Assignment(benchmark::State& state, const char* name)
{
    const std::string folder = BenchFolder();
    std::ofstream(folder + "/data/flags.txt", std::ios::binary) << "G1=GlobalSeen\r\nL1=LocalCount\r\n";
    mPlatform::cHeadlessBackend backend;
    mPlatform::SetBackend(&backend);
    SetDataFolder((folder + "/data/").c_str());
    SetSaveFolder((folder + "/save/").c_str());
    ClearArchiveIndex();
    LoadVariableDefinitions("flags.txt");
    int32_t value = 0;
    std::vector<double> times;
    for (auto _ : state)
    {
        backend.Advance(kPacedWriteGapMs + 1);
        const auto t0 = std::chrono::steady_clock::now();
        SetVariable(name, ++value);
        const auto t1 = std::chrono::steady_clock::now();
        const double us = std::chrono::duration<double, std::micro>(t1 - t0).count();
        state.SetIterationTime(us * 1e-6);
        times.push_back(us);
    }
    if (!times.empty())
    {
        std::sort(times.begin(), times.end());
        state.counters["median_us"] = times[times.size() / 2];
        state.counters["p99_us"] = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    }
    SetSaveFolder(nullptr);
    SetDataFolder(nullptr);
    mPlatform::SetBackend(nullptr);
}
void AssignG(benchmark::State& state)
{
    Assignment(state, "GlobalSeen");
}
void AssignL(benchmark::State& state)
{
    Assignment(state, "LocalCount");
}
BENCHMARK(AssignG)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(AssignL)->Unit(benchmark::kMicrosecond)->UseManualTime();

} // namespace
