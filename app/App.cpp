#include "app/App.h"

#include "app/CommandLine.h"
#include "app/Cpu.h"
#include "app/GameFolders.h"
#include "app/Movie.h"
#include "app/Input.h"
#include "app/ProductInfo.h"
#include "app/SystemHooks.h"
#include "app/Window.h"
#include "platform/Platform.h"
#include "res/Archive.h"
#include "res/File.h"
#include "res/Log.h"
#include "res/SaveFolder.h"
#include "text/Backlog.h"
#include "res/Config.h"
#include "screens/SaveSlots.h"
#include "sound/Sound.h"
#include "script/ExecPath.h"
#include "script/Script.h"
#include "script/Variables.h"
#include "spots/Quiz.h"
#include "spots/SpotTable.h"
#include "stage/Stage.h"
#include "text/Choice.h"
#include "text/MsgWindow.h"

#include <cstdio>
#include <string>

namespace
{

// Says on standard error, and in a message box when there is a display, why no game runs.
void ReportNoGame(eGameSearch found, const sGameFolders& folders)
{
    std::string text;
    if (found == eGameSearch::MissingFolder)
        text = "The game folder \"" + folders.gameFolder + "\" does not exist or is not a folder.";
    else if (!mPlatform::IsDirectory(folders.dataFolder.c_str()))
        text = "No game was found in \"" + folders.gameFolder +
               "\": it has no folder \"data\", and holds no archive (*.dat) or script/start.txt itself.";
    else
        text = "No game was found in \"" + folders.dataFolder +
               "\": it holds neither an archive (*.dat) nor script/start.txt.";
    std::fprintf(stderr, "kestrune: %s\n", text.c_str());
    mPlatform::Backend().ShowErrorMessage("Kestrune", text.c_str());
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
    // A window still open (the scenario could not start) remembers its placement too.
    StoreWindowSettings();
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

int RunProgram(int argc, const char* const* argv)
{
    sCommandLine line = ParseCommandLine(argc, argv);
    switch (line.command)
    {
    case eCommand::Help:
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    case eCommand::Version:
        std::fputs(VersionText().c_str(), stdout);
        return 0;
    case eCommand::Misuse:
        std::fprintf(stderr, "kestrune: %s\n", line.error.c_str());
        std::fputs(UsageText().c_str(), stderr);
        return kExitUsage;
    case eCommand::Run:
        break;
    }

    // Where the game is read from and where its files go, fixed before anything is read or
    // written (the log included).
    sGameFolders folders;
    eGameSearch found = FindGame(line.gameFolder, folders);
    if (found != eGameSearch::Found)
    {
        ReportNoGame(found, folders);
        return kExitNoGame;
    }
    ChooseWritableFolders(folders);
    SetLogPath(folders.logPath.c_str());
    SetDataFolder(folders.dataFolder.c_str());
    SetSaveFolder(folders.saveFolder.c_str());
    // Movies and files a script opens lie in the game's folder (beside the program when the
    // game is there).
    SetProgramFolder(folders.gameFolder.c_str());

    // A second instance of the same game leaves at once, touching nothing of the running one.
    // When the lock cannot be had at all the program goes on without the guard.
    mPlatform::eLockResult lock = mPlatform::AcquireNamedLock(
        folders.lockName.c_str(), folders.lockFolder.empty() ? nullptr : folders.lockFolder.c_str());
    if (lock == mPlatform::eLockResult::AlreadyHeld) return 0;

    ScanArchives();
    ReadProductInfo();
    InitSaveSlots();
    LoadConfig();
    LoadWindowSettings();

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
