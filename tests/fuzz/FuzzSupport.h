// What every fuzzing harness shares: the game lives in the in-memory file system of the
// headless platform ("/fuzz/data", "/fuzz/save", "/fuzz/debug.txt"), the headless backend
// with its virtual clock stands in for the desktop, and the engine's globals are put back
// before every run, so each input meets the engine as it is at program start.
#pragma once

#include "platform/headless/Headless.h"
#include "platform/headless/MemoryFiles.h"
#include "res/File.h"
#include "res/Log.h"
#include "res/SaveFolder.h"
#include "stage/Stage.h"
#include "support/EngineState.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace mFuzz
{

inline mPlatform::cHeadlessBackend& Backend()
{
    static mPlatform::cHeadlessBackend backend;
    return backend;
}

// Once per process: memory files, the folders, the backend.
inline void Setup()
{
    static bool done = false;
    if (done) return;
    done = true;
    mPlatform::UseMemoryFiles(true);
    SetDataFolder("/fuzz/data");
    SetSaveFolder("/fuzz/save");
    SetLogPath("/fuzz/debug.txt");
    mPlatform::SetBackend(&Backend());
}

// Before each run: no files but the folders, a fresh window, the engine as at start.
inline void FreshGame(bool resetEngine = true)
{
    Setup();
    mPlatform::ClearMemoryFiles();
    mPlatform::MakeDirectory("/fuzz");
    mPlatform::MakeDirectory("/fuzz/data");
    mPlatform::MakeDirectory("/fuzz/save");
    // The log is per run too: a new path forgets what the last run wrote.
    SetLogPath("/fuzz/debug.txt");
    if (resetEngine) ResetEngineState();
    mPlatform::cHeadlessBackend& backend = Backend();
    backend.DestroyMainWindow();
    mPlatform::sEvent ev;
    while (backend.PollEvent(ev))
    {
    }
    backend.CreateMainWindow("fuzz", 800, 600);
}

// FreshGame for each input, with the stage's canvases made once for the whole run (they
// outlive FreshGame(false), which empties everything else).
inline void FreshGameWithStage()
{
    static bool ready = false;
    if (!ready)
    {
        FreshGame();
        InitStage();
        ready = true;
    }
    FreshGame(false);
}

// A bounded run on the virtual clock: every look at the clock costs a millisecond, a frame
// frameMs, at most frameLimit frames, and the window is closed closeAfterMs from now.
inline void BoundRun(uint32_t frameMs, uint64_t frameLimit, uint32_t closeAfterMs)
{
    mPlatform::cHeadlessBackend& backend = Backend();
    backend.captureFrames = false;
    backend.tickStep = 1;
    backend.frameMs = frameMs;
    backend.frameLimit = backend.framesPresented + frameLimit;
    mPlatform::sEvent close;
    close.type = mPlatform::eEventType::CloseRequest;
    backend.InjectAt(backend.GetTicks() + closeAfterMs, close);
}

inline std::string Bytes(const uint8_t* data, size_t size)
{
    return std::string(reinterpret_cast<const char*>(data), size);
}

// The input as a NUL-terminated text (bytes after a NUL are cut, as a C string would be).
inline std::string Text(const uint8_t* data, size_t size)
{
    std::string text = Bytes(data, size);
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    return text;
}

inline void PutData(const std::string& rel, std::string bytes)
{
    mPlatform::PutMemoryFile("/fuzz/data/" + rel, std::move(bytes));
}

// A save-folder file holding plain bytes, scrambled as the store writes them.
inline void PutSave(const std::string& name, std::string plain)
{
    ScrambleBlock(plain.data(), static_cast<uint32_t>(plain.size()));
    mPlatform::PutMemoryFile("/fuzz/save/" + name, std::move(plain));
}

} // namespace mFuzz
