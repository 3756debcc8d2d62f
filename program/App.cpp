#include "program/App.h"

#include "program/CommandLine.h"
#include "app/Cpu.h"
#include "program/GameFolders.h"
#include "program/HeadlessPlay.h"
#include "program/NewGame.h"
#include "program/Watch.h"
#include "app/Movie.h"
#include "app/Input.h"
#include "app/ReaderAids.h"
#include "app/Screenshot.h"
#include "app/ProductInfo.h"
#include "app/SystemHooks.h"
#include "app/Window.h"
#include "platform/Backend.h"
#include "platform/Files.h"
#include "platform/System.h"
#include "platform/Terminal.h"
#include "platform/Text.h"
#include "res/Archive.h"
#include "res/Bytes.h"
#include "res/File.h"
#include "res/Log.h"
#include "res/SaveFolder.h"
#include "text/Backlog.h"
#include "res/Config.h"
#include "screens/Rollback.h"
#include "screens/SaveSlots.h"
#include "screens/Screens.h"
#include "sound/Sound.h"
#include "script/Commands.h"
#include "script/ExecPath.h"
#include "script/Lint.h"
#include "script/ReadLines.h"
#include "script/Script.h"
#include "script/Variables.h"
#include "spots/Quiz.h"
#include "stage/Anime.h"
#include "spots/SpotTable.h"
#include "stage/Stage.h"
#include "text/Choice.h"
#include "text/MsgWindow.h"

#include <cstdio>
#include <cstring>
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
    else if (found == eGameSearch::DataOutside)
        text = "The data folder \"" + folders.dataFolder +
               "\" is a link to a place outside the game's folder; it is not read.";
    else if (!mPlatform::IsDirectory(folders.dataFolder.c_str()))
        text = "No game was found in \"" + folders.gameFolder +
               "\": it has no folder \"data\", and holds no archive (*.dat) or script/start.txt itself.";
    else
        text = "No game was found in \"" + folders.dataFolder +
               "\": it holds neither an archive (*.dat) nor script/start.txt.";
    std::fprintf(stderr, "kestrune: %s\n", EscapeControlBytes(text).c_str());
    if (messageBox) mPlatform::Backend().ShowErrorMessage("Kestrune", text.c_str());
}

// Started without a folder and without a game beside the program (from the desktop's menu):
// the demo installed with the program, else a game folder the player picks. Nothing found or
// picked leaves the search as it was, so that the message names the program's folder.
eGameSearch FindGameElsewhere(sGameFolders& folders)
{
    std::string program;
    if (mPlatform::GetProgramPath(program) && program.rfind('/') != std::string::npos)
    {
        const std::string demo = program.substr(0, program.rfind('/') + 1) + KESTRUNE_DEMO_FROM_BIN;
        sGameFolders installed;
        if (HoldsGame(demo + "/data/") && FindGame(demo, installed) == eGameSearch::Found)
        {
            folders = installed;
            return eGameSearch::Found;
        }
    }
    std::string picked;
    if (!mPlatform::Backend().ChooseFolder("Kestrune: choose a game folder", picked))
        return eGameSearch::NoGame;
    return FindGame(picked, folders);
}

// A second start of a running game: its window is raised when the running one named it in
// the lock (status 0); otherwise the player is told, on standard error and in a message box,
// and the status is 1.
int ReportRunningGame(const sGameFolders& folders)
{
    if (mPlatform::Backend().RaiseWindowOf(mPlatform::HeldLockNote())) return 0;
    const std::string text = "The game in \"" + folders.gameFolder + "\" is already running.";
    std::fprintf(stderr, "kestrune: %s\n", text.c_str());
    mPlatform::Backend().ShowErrorMessage("Kestrune", text.c_str());
    return 1;
}

// The configured switches and volumes, voice, se, env and bgm in that order.
void ApplySoundConfig()
{
    SetChannel(kChannelVoice, gConfig.voiceOn != 0, gConfig.voiceVolume);
    SetChannel(kChannelSe, gConfig.seOn != 0, gConfig.seVolume);
    SetChannel(kChannelEnv, gConfig.envOn != 0, gConfig.envVolume);
    SetChannel(kChannelBgm, gConfig.bgmOn != 0, gConfig.bgmVolume);
}

// The display went away: nothing more can be shown, so what a close saves is saved now and the
// program ends there. The window is not touched; the music thread is stopped and joined.
void SaveOnDisplayLost()
{
    ShutdownSound();
    StoreWindowSettings();
    SaveReadLines();
    FlushPacedWrites(true);
    FlushLog();
}

// The game's identity for its per-user folders: its title and vendor from "info.txt", or
// nothing when it names neither.
std::string GameIdentity()
{
    const bool named = std::strcmp(gProductTitle, "----") != 0 || std::strcmp(gProductVendor, "----") != 0;
    return named ? std::string(gProductTitle) + '\n' + gProductVendor : std::string();
}

// Where the log goes: a file, or standard error when no place for one can be had.
void UseLog(const std::string& path)
{
    if (path.empty())
        SetLogToStandardError();
    else
        SetLogPath(path.c_str());
}

// The archives and the product information, read before the save folder is fixed (it
// depends on the game's identity).
void ReadGame()
{
    ScanArchives();
    ReadProductInfo();
}

// Start-up once the game is read and its folders are fixed, the main loop and shutdown.
void RunGame()
{
    mPlatform::SetDisplayLostHandler(SaveOnDisplayLost);
    // Only one instance runs from here on: reading the slots also sweeps what a killed one
    // left half-written.
    InitSaveSlots();
    LoadConfig();
    LoadWindowSettings();
    LoadReadLines();

    if (InitSystem()) RunMainLoop();
    ShutdownSystem();
    // The last page read is kept too, whatever its pacing.
    SaveReadLines();
    FlushPacedWrites(true);
    mPlatform::SetDisplayLostHandler(nullptr);
}

// A maker who starts the program from a terminal sees each log entry there as it is
// written; a redirected standard error gets nothing extra.
void EchoLogToTerminal()
{
    SetLogEcho(mPlatform::StandardErrorIsTerminal() ? stderr : nullptr);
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
    // The lint only reads: no save folder is chosen or made. What the file layer reports goes
    // to the game's log in the user's state folder, never into the current folder.
    ChooseLogPlace(folders);
    UseLog(folders.logPath);
    SetDataFolder(folders.dataFolder.c_str());
    SetProgramFolder(folders.gameFolder.c_str());
    std::vector<std::string> report;
    const int code = LintGame(report);
    for (const std::string& entry : report)
        std::printf("%s\n", EscapeControlBytes(entry).c_str());
    std::fflush(stdout);
    return code;
}

cPlayBackend* gPlay = nullptr;

void RecordShownLine(const char* line)
{
    if (gPlay) gPlay->AddShownLine(line);
}

// Headless play never starts a program: what exec would open goes into the transcript.
void RecordExec(const char* target)
{
    if (gPlay) gPlay->AddTranscriptLine(std::string("[exec] ") + target);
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
    // The log lies beside the screenshots, where a CI job keeps them (without them, in the
    // user's state folder); nothing is written into the game's folder or the current one.
    if (line.shotFolder.empty())
    {
        folders.given = true;
        ChooseLogPlace(folders);
        UseLog(folders.logPath);
    }
    else
        SetLogPath((line.shotFolder + "/debug.txt").c_str());
    EchoLogToTerminal();
    // The screenshot key's pictures go there too.
    SetScreenshotGameName(folders.gameName);
    SetScreenshotFolder(line.shotFolder);
    SetDataFolder(folders.dataFolder.c_str());
    SetSaveFolder(saves.c_str());
    SetProgramFolder(folders.gameFolder.c_str());

    cPlayBackend play(events, line.shotFolder);
    mPlatform::cBackend& previous = mPlatform::Backend();
    mPlatform::SetBackend(&play);
    gPlay = &play;
    SetTextLineObserver(RecordShownLine);
    SetExecObserver(RecordExec);
    ReadGame();
    RunGame();
    SetExecObserver(nullptr);
    SetTextLineObserver(nullptr);
    gPlay = nullptr;
    bool ok = play.Finish();
    mPlatform::SetBackend(&previous);

    std::string transcript;
    // A game's text reaches the terminal: its control bytes are shown, never obeyed.
    for (const std::string& shown : play.Transcript())
        transcript += EscapeControlBytes(shown) + "\n";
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
        std::fprintf(stderr, "kestrune: %s\n", EscapeControlBytes(failure).c_str());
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
    // The fonts' configuration is read beside the window's set-up; the message window's first
    // font takes it over.
    mPlatform::PrepareGlyphService();
    gApp.mmxAvailable = HasMmx();
    mLogBox::Clear();
    // Blinking and rain draw from one generator; a replayed run starts it where it started before.
    SeedAnimeRandom(mPlatform::Backend().RandomSeed());
    // No COM on this platform: the window is the first thing that can fail.
    if (!CreateMainWindow()) return false;
    // A second start finds the window through the single-instance lock.
    mPlatform::SetNamedLockNote(mPlatform::Backend().WindowHandle());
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
    ShutdownReaderAids();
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
    case eCommand::New:
        return NewGameCommand(line.gameFolder);
    case eCommand::Run:
        break;
    }
    // The fonts' configuration is read on its own thread while the game is found and set up.
    mPlatform::PrepareGlyphService();

    // Where the game is read from and where its log goes, fixed before anything is read or
    // written; the save folder once the game's identity is known.
    sGameFolders folders;
    eGameSearch found = FindGame(line.gameFolder, folders);
    if (found == eGameSearch::NoGame && line.gameFolder.empty()) found = FindGameElsewhere(folders);
    if (found != eGameSearch::Found)
    {
        ReportNoGame(found, folders);
        return kExitNoGame;
    }
    ChooseLogPlace(folders);
    UseLog(folders.logPath);
    EchoLogToTerminal();
    SetScreenshotGameName(folders.gameName);

    // A second instance of the same game leaves at once, touching nothing of the running one:
    // it brings the running game's window forward, or says that the game runs.
    // When the lock cannot be had at all the program goes on without the guard.
    ChooseLock(folders);
    mPlatform::eLockResult lock = mPlatform::AcquireNamedLock(
        folders.lockName.c_str(), folders.lockFolder.empty() ? nullptr : folders.lockFolder.c_str());
    if (lock == mPlatform::eLockResult::AlreadyHeld) return ReportRunningGame(folders);

    SetDataFolder(folders.dataFolder.c_str());
    // Movies and files a script opens lie in the game's folder (beside the program when the
    // game is there).
    SetProgramFolder(folders.gameFolder.c_str());
    ReadGame();
    ChooseSaveFolder(folders, GameIdentity());
    if (!folders.saveNote.empty()) LogMessage("%s", folders.saveNote.c_str());
    SetSaveFolder(folders.saveFolder.c_str());

    if (line.watch && !StartWatching(folders.dataFolder))
        std::fprintf(stderr, "kestrune: the folder \"%s\" cannot be watched; it plays without reloading\n",
                     EscapeControlBytes(folders.dataFolder).c_str());
    RunGame();
    StopWatching();

    if (lock == mPlatform::eLockResult::Acquired) mPlatform::ReleaseNamedLock();
    return 0;
}
