#include "program/App.h"

#include "program/CommandLine.h"
#include "app/Cpu.h"
#include "program/GameFolders.h"
#include "program/HeadlessPlay.h"
#include "app/Movie.h"
#include "app/Input.h"
#include "app/ProductInfo.h"
#include "app/SystemHooks.h"
#include "app/Window.h"
#include "platform/Backend.h"
#include "platform/Files.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "res/Archive.h"
#include "res/File.h"
#include "res/Log.h"
#include "res/SaveFolder.h"
#include "text/Backlog.h"
#include "res/Config.h"
#include "screens/Rollback.h"
#include "screens/SaveSlots.h"
#include "screens/Screens.h"
#include "sound/Sound.h"
#include "script/ExecPath.h"
#include "script/Lint.h"
#include "script/ReadLines.h"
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

// Says on standard error, and in a message box when there is a display, why no game runs.
// The makers' commands (lint, headless play) say it on standard error only.
void ReportNoGame(eGameSearch found, const sGameFolders& folders, bool messageBox = true)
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
    if (messageBox) mPlatform::Backend().ShowErrorMessage("Kestrune", text.c_str());
}

// The configured switches and volumes, voice, se, env and bgm in that order.
void ApplySoundConfig()
{
    SetChannel(kChannelVoice, gConfig.voiceOn != 0, gConfig.voiceVolume);
    SetChannel(kChannelSe, gConfig.seOn != 0, gConfig.seVolume);
    SetChannel(kChannelEnv, gConfig.envOn != 0, gConfig.envVolume);
    SetChannel(kChannelBgm, gConfig.bgmOn != 0, gConfig.bgmVolume);
}

// Start-up after the game's folders are fixed, the main loop and shutdown.
void RunGame()
{
    ScanArchives();
    ReadProductInfo();
    // Only one instance runs from here on: reading the slots also sweeps what a killed one
    // left half-written.
    InitSaveSlots();
    LoadConfig();
    LoadWindowSettings();
    LoadReadLines();

    if (InitSystem()) RunMainLoop();
    ShutdownSystem();
    // The last page read is kept too.
    SaveReadLines();
}

// kestrune --lint [GAME_FOLDER]: the report on standard output.
int LintCommand(const sCommandLine& line)
{
    sGameFolders folders;
    const eGameSearch found = FindGame(line.gameFolder, folders);
    if (found != eGameSearch::Found)
    {
        ReportNoGame(found, folders, false);
        return kExitNoGame;
    }
    // The lint only reads: no save folder is chosen or made.
    SetDataFolder(folders.dataFolder.c_str());
    SetProgramFolder(folders.gameFolder.c_str());
    std::vector<std::string> report;
    const int code = LintGame(report);
    for (const std::string& entry : report)
        std::printf("%s\n", entry.c_str());
    std::fflush(stdout);
    return code;
}

cPlayBackend* gPlay = nullptr;

void RecordShownLine(const char* line)
{
    if (gPlay) gPlay->AddShownLine(line);
}

// kestrune --headless --play EVENTS [--shots DIR] [GAME_FOLDER]: the game on the headless
// platform from a fresh, temporary save folder, so that nothing of earlier plays (flags,
// settings, saves) changes this one and nothing of this one stays behind.
int PlayCommand(const sCommandLine& line)
{
    std::string text;
    if (!ReadPlayFile(line.eventsFile, text))
    {
        std::fprintf(stderr, "kestrune: the events file \"%s\" cannot be read\n", line.eventsFile.c_str());
        return kExitUsage;
    }
    std::vector<sPlayEvent> events;
    std::string error;
    if (!ParsePlayEvents(text, events, error))
    {
        std::fprintf(stderr, "kestrune: %s: %s\n", line.eventsFile.c_str(), error.c_str());
        return kExitUsage;
    }
    sGameFolders folders;
    const eGameSearch found = FindGame(line.gameFolder, folders);
    if (found != eGameSearch::Found)
    {
        ReportNoGame(found, folders, false);
        return kExitNoGame;
    }
    if (!line.shotFolder.empty() && !mPlatform::MakeDirectory(line.shotFolder.c_str()))
    {
        std::fprintf(stderr, "kestrune: the folder \"%s\" cannot be made\n", line.shotFolder.c_str());
        return 1;
    }
    std::string saves;
    if (!mPlatform::MakeTemporaryDirectory(saves))
    {
        std::fprintf(stderr, "kestrune: no temporary folder can be made for the play's saves\n");
        return 1;
    }
    // The log lies beside the screenshots, where a CI job keeps them; nothing is written into
    // the game's folder.
    SetLogPath(line.shotFolder.empty() ? "debug.txt" : (line.shotFolder + "/debug.txt").c_str());
    SetDataFolder(folders.dataFolder.c_str());
    SetSaveFolder(saves.c_str());
    SetProgramFolder(folders.gameFolder.c_str());

    cPlayBackend play(events, line.shotFolder);
    mPlatform::cBackend& previous = mPlatform::Backend();
    mPlatform::SetBackend(&play);
    gPlay = &play;
    SetTextLineObserver(RecordShownLine);
    RunGame();
    SetTextLineObserver(nullptr);
    gPlay = nullptr;
    bool ok = play.Finish();
    mPlatform::SetBackend(&previous);

    std::string transcript;
    for (const std::string& shown : play.Transcript())
        transcript += shown + "\n";
    std::fputs(transcript.c_str(), stdout);
    std::fflush(stdout);
    if (!line.shotFolder.empty())
    {
        const std::string path = line.shotFolder + "/transcript.txt";
        if (!mPlatform::WriteFileReplacing(path.c_str(), transcript.data(), transcript.size()))
        {
            std::fprintf(stderr, "kestrune: %s: the file cannot be written\n", path.c_str());
            ok = false;
        }
    }
    for (const std::string& failure : play.Failures())
        std::fprintf(stderr, "kestrune: %s\n", failure.c_str());
    SetSaveFolder(nullptr);
    mPlatform::RemoveDirectoryTree(saves.c_str());
    return ok ? 0 : 1;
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
    InstallScreenHooks();
    mRollback::Install();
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
    mPlatform::ReapOpeners();
    // Flag values assigned in the last frame are written before the program ends.
    FlushPacedWrites(true);
    FlushLog();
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
    case eCommand::Lint:
        return LintCommand(line);
    case eCommand::Play:
        return PlayCommand(line);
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

    RunGame();

    if (lock == mPlatform::eLockResult::Acquired) mPlatform::ReleaseNamedLock();
    return 0;
}
