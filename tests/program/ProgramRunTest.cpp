// End-to-end runs of the real program on small games built in a temporary folder.
#include "res/SaveFolder.h"
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

namespace
{

// Reads one little-endian value of a scrambled 4000-byte flag file.
int32_t FlagValue(const std::string& file, int slot)
{
    std::string plain = file;
    ScrambleBlock(plain.data(), static_cast<uint32_t>(plain.size()));
    int32_t v = 0;
    if (plain.size() >= static_cast<size_t>(slot + 1) * 4) std::memcpy(&v, plain.data() + slot * 4, 4);
    return v;
}

const char* const kFlags = "G0=launches\r\nG1=last\r\nL0=tmp\r\n";
const char* const kInfo = "Title=Test\r\n";
// "エラー（" in Shift-JIS: the start of a failed script line's report.
const char* const kScriptError = "\x83G\x83\x89\x81[\x81i";

} // namespace

TEST(ProgramRun, RunsAnArchivedGameAndKeepsGlobalFlagsAcrossRuns)
{
    cProgramRun run;
    cArchiveWriter pack(1);
    pack.Add("flags.txt", kFlags, 0x33);
    pack.Add("info.txt", kInfo);
    pack.Add("script\\start.txt", "?launches = launches + 1\r\n.CALL Next.txt\r\n.QUIT\r\n", 0x5A);
    pack.Add("script\\next.txt", "; called\r\n?last = 7\r\n", 0x11);
    run.Pack(pack);

    ASSERT_EQ(run.Start(), 0);
    ASSERT_EQ(run.Start(), 0);
    // The game ships no window pictures (those are logged), but no script line failed.
    EXPECT_EQ(run.DebugLog().find(kScriptError), std::string::npos) << run.DebugLog();
    std::string g = run.SaveFolderFile("flagdata.000");
    ASSERT_EQ(g.size(), 4000u);
    EXPECT_EQ(FlagValue(g, 0), 2);
    EXPECT_EQ(FlagValue(g, 1), 7);
}

TEST(ProgramRun, MissingStartScriptEndsTheProgramWithALogEntry)
{
    cProgramRun run;
    // An archive makes it a game, but one without its first script.
    cArchiveWriter pack(1);
    pack.Add("flags.txt", kFlags);
    run.Pack(pack);
    ASSERT_EQ(run.Start(), 0);
    std::string log = run.DebugLog();
    EXPECT_NE(log.find("script\\start.txt"), std::string::npos) << log;
}

TEST(ProgramRun, DamagedArchiveFallsBackToLooseFiles)
{
    cProgramRun run;
    cArchiveWriter bad(5);
    bad.version = 204;
    bad.Add("script\\start.txt", "?launches = 99\r\n.QUIT\r\n");
    run.Pack(bad, "bad.dat");
    run.Temp().Write("game/data/broken.dat", "KESTPACK");
    run.Loose("flags.txt", kFlags);
    run.Loose("Script/Start.TXT", "?launches = 3\r\n.QUIT\r\n");

    ASSERT_EQ(run.Start(), 0);
    EXPECT_EQ(FlagValue(run.SaveFolderFile("flagdata.000"), 0), 3);
}

TEST(ProgramRun, FailedLinesAreReportedAndTheScriptGoesOn)
{
    cProgramRun run;
    run.Loose("flags.txt", kFlags);
    run.Loose("script/start.txt",
              ".GOTO nowhere\r\n?launches = 5/0\r\n?launches = launches + 1\r\n.QUIT\r\n");
    ASSERT_EQ(run.Start(), 0);
    std::string log = run.DebugLog();
    // "エラー（start.txt:1）" in Shift-JIS
    EXPECT_NE(log.find("\x83G\x83\x89\x81[\x81istart.txt:1\x81j"), std::string::npos);
    EXPECT_EQ(FlagValue(run.SaveFolderFile("flagdata.000"), 0), 6);
}

TEST(ProgramRun, SecondInstanceLeavesAtOnceAndChangesNothing)
{
    cProgramRun run;
    run.Loose("flags.txt", kFlags);
    // The first instance marks that its start-up is over, then loops until it is stopped.
    run.Loose("script/start.txt", "?launches = 1\r\n#again\r\n.GOTO again\r\n");
    run.StartBackground();
    // Its flag file appears once it holds the lock and runs the script (a slow sanitized
    // start can take seconds, so wait on that rather than on a fixed time).
    for (int i = 0; i < 200 && !run.HasSaveFile("flagdata.000"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(run.HasSaveFile("flagdata.000"));
    const std::string logBefore = run.DebugLog();
    run.Loose("script/start.txt", "?launches = 42\r\n.QUIT\r\n");
    // With no window of the first to raise (no display here), the second says so and fails.
    EXPECT_EQ(run.Start(10), 1);
    EXPECT_NE(run.Stderr().find("is already running"), std::string::npos) << run.Stderr();
    // The second instance read nothing and wrote nothing: the flag keeps the first's value
    // and the log has no entry of its own.
    EXPECT_EQ(FlagValue(run.SaveFolderFile("flagdata.000"), 0), 1);
    EXPECT_EQ(run.DebugLog(), logBefore);
    run.StopBackground();
}

TEST(ProgramRun, ScenariosThatNeverWaitQuitOnSignalsWithinASecond)
{
    struct sCase
    {
        const char* script;
        const char* signal;
    };
    const sCase cases[] = {
        {"; only a comment\r\n", "TERM"},
        {"?launches = launches + 1\r\n", "INT"},
        {"#again\r\n?last = last + 1\r\n.GOTO again\r\n", "HUP"},
    };
    for (const sCase& c : cases)
    {
        cProgramRun run;
        run.Loose("flags.txt", kFlags);
        run.Loose("script/start.txt", c.script);
        // Started, given a second to get going, signalled, then timed until it is gone; a
        // watchdog kills it should it ignore the signal.
        run.Temp().Write(
            "cwd/signal.sh",
            "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=\"$PWD\" \"$1\" >stdout.txt "
            "2>stderr.txt & pid=$!\n"
            "sleep 1\n"
            "start=$(date +%s%N)\n"
            "kill -$2 $pid\n"
            "( sleep 5; kill -KILL $pid ) 2>/dev/null & dog=$!\n"
            "wait $pid; rc=$?\n"
            "end=$(date +%s%N)\n"
            "kill $dog 2>/dev/null\n"
            "echo $rc $(( (end - start) / 1000000 )) > result.txt\n");
        const std::string cmd =
            "cd '" + run.Cwd() + "' && bash signal.sh '" + run.Program() + "' " + c.signal;
        ASSERT_EQ(std::system(cmd.c_str()), 0) << c.signal;
        int rc = -1, ms = -1;
        ASSERT_EQ(std::sscanf(run.Temp().Read("cwd/result.txt").c_str(), "%d %d", &rc, &ms), 2);
        EXPECT_EQ(rc, 0) << c.signal;
        EXPECT_LT(ms, 1000) << c.signal;
    }
}

TEST(ProgramRun, HeavyRainStillHearsSigterm)
{
    // A rain statement of 2^31 - 1 streaks a frame: drawn as the cap allows, so the frame loop
    // of the wait comes round to the signal.
    cProgramRun run;
    run.Loose("flags.txt", kFlags);
    run.Loose("script/start.txt", ".img 0 storm.img\r\n.wait 60000\r\n");
    run.Loose("anime/storm.img", "rain: 2147483647 0\r\n");
    run.Temp().Write(
        "cwd/signal.sh",
        "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=\"$PWD\" \"$1\" >stdout.txt "
        "2>stderr.txt & pid=$!\n"
        "sleep 1\n"
        "kill -TERM $pid\n"
        "( sleep 10; kill -KILL $pid ) 2>/dev/null & dog=$!\n"
        "wait $pid; rc=$?\n"
        "kill $dog 2>/dev/null\n"
        "echo $rc > result.txt\n");
    const std::string cmd = "cd '" + run.Cwd() + "' && bash signal.sh '" + run.Program() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(run.Temp().Read("cwd/result.txt"), "0\n") << "killed by the watchdog: 137";
    const std::string log = run.DebugLog();
    const std::string entry = "rain of 2147483647 streaks a frame is drawn as 4000";
    ASSERT_NE(log.find(entry), std::string::npos) << log;
    EXPECT_EQ(log.find(entry), log.rfind(entry)) << log;
}

TEST(ProgramRun, GameInstalledInADeepFolderStarts)
{
    cTempDir temp;
    std::string deep = "install";
    for (int i = 0; i < 16; ++i)
        deep += "/a-rather-long-folder-name-" + std::to_string(i);
    ASSERT_GT((temp / deep).size(), 400u);
    cArchiveWriter pack(1);
    pack.Add("flags.txt", kFlags);
    pack.Add("script\\start.txt", "?launches = 9\r\n.QUIT\r\n", 0x5A);
    temp.Write(deep + "/data/game.dat", pack.Build());
    std::filesystem::copy_file(KESTRUNE_BIN, temp / (deep + "/kestrune"));
    const std::string cmd = "cd '" + temp / deep + "' && timeout -s KILL 30 env SDL_VIDEODRIVER=dummy " +
                            "SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR='" + temp / deep +
                            "' ./kestrune >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // The scenario ran: its flag is in the save folder beside the program.
    EXPECT_EQ(FlagValue(temp.Read(deep + "/save/flagdata.000"), 0), 9);
}

TEST(ProgramRun, LogEntriesReachATerminalAsUtf8LinesNamingTheScriptLine)
{
    cProgramRun run;
    run.Loose("flags.txt", kFlags);
    run.Loose("script/start.txt", "; a comment\r\n.img 0 missing.png\r\n.QUIT\r\n");
    if (!run.StartOnTerminal("")) GTEST_SKIP() << "script(1) is not installed";
    const std::string shown = run.TerminalText();
    EXPECT_NE(shown.find("script/start.txt:2: \u30D5\u30A1\u30A4\u30EB: "), std::string::npos)
        << shown; // ファイル:
    EXPECT_NE(shown.find("img\\missing.png"), std::string::npos) << shown;
    // The file keeps its Shift-JIS entries of several lines.
    EXPECT_NE(run.DebugLog().find("\x83t\x83@\x83"
                                  "C\x83\x8B:\n\t"),
              std::string::npos);

    // Standard error redirected to a file: nothing extra reaches it.
    ASSERT_EQ(run.Start(), 0);
    EXPECT_EQ(run.Stderr(), "");
}

// The movie player is a module beside the program. Without it a movie is skipped as without
// the movie libraries, with a note in the log, and the script goes on; with it a file that is
// no movie is skipped without one.
TEST(ProgramRun, MissingMovieModuleSkipsTheMovieWithALogEntry)
{
    const char* const kNote = "the movie module or its libraries are missing";
    for (bool withModule : {false, true})
    {
        SCOPED_TRACE(withModule ? "with the module" : "without the module");
        cProgramRun run;
        cArchiveWriter pack(1);
        pack.Add("flags.txt", kFlags);
        pack.Add("info.txt", kInfo);
        pack.Add("script\\start.txt", ".movie clip.avi\r\n?launches = 5\r\n.QUIT\r\n");
        run.Pack(pack);
        std::ofstream(run.Temp() / "game/clip.avi") << "not a movie";
        if (!withModule) std::filesystem::remove(run.Temp() / "game/libkestrune_movie.so");
        ASSERT_EQ(run.Start(), 0);
        const std::string log = run.DebugLog();
        EXPECT_EQ(log.find(kNote) != std::string::npos, !withModule) << log;
        // The script went on past the movie.
        EXPECT_EQ(FlagValue(run.SaveFolderFile("flagdata.000"), 0), 5);
    }
}
