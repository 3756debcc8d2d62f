#include "app/App.h"

#include "app/Cpu.h"
#include "app/Input.h"
#include "app/Movie.h"
#include "app/ProductInfo.h"
#include "app/SystemHooks.h"
#include "app/Window.h"
#include "platform/Platform.h"
#include "res/Archive.h"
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

// The configured switches and volumes, voice, se, env and bgm in that order.
void ApplySoundConfig()
{
    SetChannel(kChannelVoice, gConfig.voiceOn != 0, gConfig.voiceVolume);
    SetChannel(kChannelSe, gConfig.seOn != 0, gConfig.seVolume);
    SetChannel(kChannelEnv, gConfig.envOn != 0, gConfig.envVolume);
    SetChannel(kChannelBgm, gConfig.bgmOn != 0, gConfig.bgmVolume);
}
} // namespace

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
    LoadConfig();

    if (InitSystem())
    {
        RequestRestart();
        while (IsRunning())
        {
            // A voice never outlives the run it belongs to; music and environment sound
            // carry over into the next run until a script changes them.
            StopSe();
            StopVoice();
            if (!RunScenario()) break;
        }
    }
    ShutdownSystem();

    if (lock == mPlatform::eLockResult::Acquired) mPlatform::ReleaseNamedLock();
    return 0;
}
