#include "app/App.h"

#include "app/Cpu.h"
#include "app/Input.h"
#include "app/Movie.h"
#include "app/ProductInfo.h"
#include "app/SystemHooks.h"
#include "app/Window.h"
#include "platform/Platform.h"
#include "res/Archive.h"
#include "res/Log.h"
#include "res/SaveFolder.h"
#include "res/Config.h"
#include "screens/SaveSlots.h"
#include "script/Script.h"
#include "script/Variables.h"
#include "sound/Sound.h"
#include "spots/Quiz.h"
#include "spots/SpotTable.h"
#include "stage/Stage.h"
#include "text/Backlog.h"
#include "text/Choice.h"
#include "text/MsgWindow.h"

#include <string>

namespace
{
// The single-instance guard's name.
const char* const kInstanceLockName = "TAMBERLY";
// One frame of the display: the least time a run of the scenario that never waited takes.
constexpr uint32_t kFrameMs = 16;

// A run that waited on nothing would be started again at once, forever, at full speed: it
// is reported once, and the rest of a frame passes, with the window's events looked at,
// before the next run.
void PaceIdleRun(uint32_t startTicks)
{
    if (!gApp.idleRunReported)
    {
        gApp.idleRunReported = true;
        // clang-format off
        LogMessage("\x83V\x83i\x83\x8A\x83I\x82\xAA\x88\xEA\x93x\x82\xE0\x91\xD2\x82\xBD\x82\xB8\x82\xC9\x8FI"
                   "\x82\xED\x82\xE8\x82\xDC\x82\xB5\x82\xBD"); // シナリオが一度も待たずに終わりました
        // clang-format on
    }
    const uint32_t spent = mPlatform::GetTicks() - startTicks;
    if (spent < kFrameMs) mPlatform::SleepMs(kFrameMs - spent);
    PumpMessages(AccelReading, true);
}

// The configured switches and volumes, voice, se, env and bgm in that order.
void ApplySoundConfig()
{
    SetChannel(kChannelVoice, gConfig.voiceOn != 0, gConfig.voiceVolume);
    SetChannel(kChannelSe, gConfig.seOn != 0, gConfig.seVolume);
    SetChannel(kChannelEnv, gConfig.envOn != 0, gConfig.envVolume);
    SetChannel(kChannelBgm, gConfig.bgmOn != 0, gConfig.bgmVolume);
}
} // namespace

void RunMainLoop()
{
    RequestRestart();
    while (IsRunning())
    {
        // A voice never outlives the run it belongs to; music and environment sound
        // carry over into the next run until a script changes them.
        StopSe();
        StopVoice();
        const uint32_t startTicks = mPlatform::GetTicks();
        if (!RunScenario()) break;
        if (IsRunning() && !gApp.restartRequested && !LastRunWaited()) PaceIdleRun(startTicks);
    }
}

bool InitSystem()
{
    gApp.mmxAvailable = HasMmx();
    mLogBox::Clear();
    // No COM on this platform: the window is the first thing that can fail.
    if (!CreateMainWindow()) return false;
    // Without a usable full-screen mode the program simply runs windowed.
    OpenDisplayDriver();
    SetDisplayMode(gConfig.displayMode == 1);
    // Without an output device every sound fails quietly and the game runs silent.
    ApplySoundConfig();
    StartSound();
    gSystemHooks.releaseSoundDevice = ReleaseSoundDevice;
    gSystemHooks.moviePlaying = MovieActive;
    gSystemHooks.stopMovie = StopMovie;
    InstallSpotHooks();
    InitChoiceGraphics();
    InitStage();
    InitTextWindow();
    LoadVariableDefinitions("flags.txt");
    return true;
}

void ShutdownSystem()
{
    StopMovie();
    ShutdownSound();
    gSystemHooks.moviePlaying = nullptr;
    gSystemHooks.stopMovie = nullptr;
    gSystemHooks.releaseSoundDevice = nullptr;
    CloseDisplayDriver();
    PostCloseRequest();
    ShutdownTextWindow();
    ShutdownChoiceGraphics();
    gQuiz.Reset();
    ResetSpotTables();
    mPlatform::ReleaseGlyphService();
    ShutdownStage();
    mPlatform::ReapOpeners();
    FlushLog();
}

int RunProgram()
{
    // A second instance leaves at once, touching nothing of the running one. When the lock
    // cannot be had at all the program goes on without the guard.
    mPlatform::eLockResult lock = mPlatform::AcquireNamedLock(kInstanceLockName);
    if (lock == mPlatform::eLockResult::AlreadyHeld) return 0;

    ScanArchives();
    ReadProductInfo();
    InitSaveSlots();
    // Only one instance runs from here on: what a killed one left half-written goes.
    RemoveStaleTemporaries();
    LoadConfig();

    if (InitSystem()) RunMainLoop();
    ShutdownSystem();

    if (lock == mPlatform::eLockResult::Acquired) mPlatform::ReleaseNamedLock();
    return 0;
}
