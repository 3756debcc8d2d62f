// The real program started from a terminal: the command line, a game given by its folder,
// no game at all, read-only games and one instance per game.
#include "res/SaveFolder.h"
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <unistd.h>

namespace
{

const char* const kFlags = "G0=launches\r\n";

// G0 of a scrambled flag file; -1 when the file is missing or short.
int32_t Launches(const std::string& file)
{
    if (file.size() < 4) return -1;
    std::string plain = file;
    ScrambleBlock(plain.data(), static_cast<uint32_t>(plain.size()));
    int32_t v = 0;
    std::memcpy(&v, plain.data(), 4);
    return v;
}

// A game whose data folder is rel: it sets G0 to value and quits.
void WriteGame(const cProgramRun& run, const std::string& rel, int value)
{
    run.Temp().Write(rel + "flags.txt", kFlags);
    run.Temp().Write(rel + "script/start.txt", "?launches = " + std::to_string(value) + "\r\n.QUIT\r\n");
}

struct sLineCase
{
    const char* name;
    std::string args;
    int code;
    const char* stdoutHas; // empty: nothing asked of it
    const char* stderrHas;
    const char* saveFolder; // where the game's flags land: a folder relative to the test folder
                            // ("…/"), a game's name (its per-user folder), or ""
    int launches;
};

} // namespace

TEST(CommandLineRun, EachFormOfTheCommandLine)
{
    cProgramRun run;
    // The game beside the program sets 1; the games given by their folder set 2 and 3.
    WriteGame(run, "game/data/", 1);
    WriteGame(run, "with-data/data/", 2);
    WriteGame(run, "disc/", 3);
    std::filesystem::create_directories(run.Temp() / "empty");
    const std::string t = run.Temp().Path();

    const sLineCase cases[] = {
        {"no argument", "", 0, "", "", "game/save/", 1},
        // A game given by its folder keeps its saves apart from it, per game.
        {"a folder with data/", "'" + t + "with-data'", 0, "", "", "with-data", 2},
        {"a folder that is the data folder", "'" + t + "disc/'", 0, "", "", "disc", 3},
        {"a missing folder", "'" + t + "nowhere'", 1, "", "nowhere\" does not exist", "", 0},
        {"an empty folder", "'" + t + "empty'", 1, "", "No game was found in \"", "", 0},
        {"--help", "--help", 0, "Usage: kestrune [GAME_FOLDER]", "", "", 0},
        {"--version", "--version", 0, "kestrune ", "", "", 0},
        {"an unknown option", "--fast '" + t + "with-data'", 2, "", "Usage: kestrune [GAME_FOLDER]", "", 0},
        {"two folders", "'" + t + "disc' '" + t + "with-data'", 2, "", "only one game folder", "", 0},
        {"lint of a clean game", "--lint '" + t + "with-data'", 0, "", "", "", 0},
        {"lint of a missing folder", "--lint '" + t + "nowhere'", 1, "", "nowhere\" does not exist", "", 0},
        {"--headless alone", "--headless", 2, "", "'--headless' needs '--play EVENTS'", "", 0},
        {"--play alone", "--play x.events", 2, "", "'--play' needs '--headless'", "", 0},
        {"--play without its file", "--headless --play", 2, "", "'--play' needs an events file", "", 0},
        {"--lint with --shots", "--lint --shots out", 2, "", "'--lint' takes only a game folder", "", 0},
        {"--shots without play", "--shots out", 2, "", "'--shots' belongs to '--headless --play'", "", 0},
        {"--watch and a folder", "--watch '" + t + "with-data'", 0, "", "", "with-data", 2},
        {"--watch with --lint", "--watch --lint '" + t + "with-data'", 2, "",
         "'--watch' takes only a game folder", "", 0},
        {"--new without a folder", "--new", 2, "", "'--new' needs the folder of the new game", "", 0},
        {"--new with --lint", "--new --lint '" + t + "fresh'", 2, "", "'--new' takes only the folder", "", 0},
        {"--new over a game", "--new '" + t + "with-data'", 1, "", "with-data/data already holds files", "",
         0},
    };
    for (const sLineCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(run.Temp() / "game/save");
        std::filesystem::remove_all(run.Temp() / "with-data/save");
        std::filesystem::remove_all(run.Temp() / "disc/save");
        std::filesystem::remove_all(run.Temp() / "run/data");
        EXPECT_EQ(run.Start(30, "", c.args), c.code) << run.Stderr();
        EXPECT_NE(run.Stdout().find(c.stdoutHas), std::string::npos) << run.Stdout();
        EXPECT_NE(run.Stderr().find(c.stderrHas), std::string::npos) << run.Stderr();
        if (*c.saveFolder)
        {
            const std::string folder = std::string(c.saveFolder).back() == '/' ? std::string(c.saveFolder)
                                                                               : run.UserSaves(c.saveFolder);
            ASSERT_NE(folder, "");
            EXPECT_EQ(Launches(run.Temp().Read(folder + "flagdata.000")), c.launches);
            EXPECT_FALSE(run.Temp().Exists("with-data/save"));
            EXPECT_FALSE(run.Temp().Exists("disc/save"));
        }
        if (c.code == 1)
        {
            // A message naming the folder searched, one line, and nothing written anywhere.
            EXPECT_NE(run.Stderr().find(t), std::string::npos) << run.Stderr();
            EXPECT_EQ(run.Stderr().find('\n'), run.Stderr().size() - 1) << run.Stderr();
            EXPECT_FALSE(run.Temp().Exists("empty/save"));
        }
    }
    // The logs of the runs that played went beside the program and to the user's state folder,
    // never to the working directory.
    EXPECT_TRUE(run.Temp().Exists("game/debug.txt"));
    EXPECT_TRUE(run.Temp().Exists("run/state/kestrune/with-data/debug.txt"));
    EXPECT_FALSE(run.Temp().Exists("cwd/debug.txt"));
}

// The program runs as an ordinary user when the test runs as root, for whom the permission
// bits alone would not make a folder read-only.
TEST(CommandLineRun, ReadOnlyGameSavesUnderTheUsersDataFolder)
{
    cProgramRun run;
    WriteGame(run, "ro-game/data/", 4);
    run.Temp().Write("ro-game/data/script/start.txt", "?launches = launches + 1\r\n.QUIT\r\n");
    const std::string t = run.Temp().Path();
    std::string asUser;
    if (::geteuid() == 0)
    {
        if (std::system("command -v setpriv >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "setpriv is not installed";
        asUser = "setpriv --reuid=65534 --regid=65534 --clear-groups";
        // The ordinary user reaches the test folder and may write only in the user folders.
        std::filesystem::permissions(t, std::filesystem::perms(0755));
        std::filesystem::create_directories(run.Temp() / "run/data");
        std::filesystem::create_directories(run.Temp() / "run/state");
        for (const char* rel : {"run", "run/data", "run/state"})
            std::filesystem::permissions(run.Temp() / rel, std::filesystem::perms(0777));
    }
    // Neither the game folder nor the working directory can be written.
    for (const char* rel : {"ro-game/data/script", "ro-game/data", "ro-game", "cwd"})
        std::filesystem::permissions(run.Temp() / rel, std::filesystem::perms(0555));

    ASSERT_EQ(run.Start(30, "", "'" + t + "ro-game'", asUser), 0) << run.Stderr();
    ASSERT_EQ(run.Start(30, "", "'" + t + "ro-game'", asUser), 0) << run.Stderr();

    // Both runs saved and the second loaded the first's flags; nothing went beside the game.
    EXPECT_EQ(Launches(run.Temp().Read(run.UserSaves("ro-game") + "flagdata.000")), 2);
    EXPECT_FALSE(run.Temp().Exists("ro-game/save"));
    EXPECT_FALSE(run.Temp().Exists("cwd/debug.txt"));
    EXPECT_TRUE(run.Temp().Exists("run/state/kestrune/ro-game/debug.txt"));

    for (const char* rel : {"ro-game/data/script", "ro-game/data", "ro-game", "cwd"})
        std::filesystem::permissions(run.Temp() / rel, std::filesystem::perms(0755));
}

TEST(CommandLineRun, TwoGamesRunTogetherButOneGameOnlyOnce)
{
    cProgramRun run;
    // The game beside the program marks that it holds its lock, then loops until stopped.
    run.Loose("flags.txt", kFlags);
    run.Loose("script/start.txt", "?launches = 1\r\n#again\r\n.GOTO again\r\n");
    run.StartBackground();
    for (int i = 0; i < 200 && !run.HasSaveFile("flagdata.000"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(run.HasSaveFile("flagdata.000"));

    // Another game, even one whose folder has the same name, runs beside it.
    WriteGame(run, "other/game/data/", 5);
    const std::string t = run.Temp().Path();
    EXPECT_EQ(run.Start(30, "", "'" + t + "other/game'"), 0);
    EXPECT_EQ(Launches(run.Temp().Read(run.UserSaves("game") + "flagdata.000")), 5);

    // The same game a second time, given by its folder this time, leaves and changes nothing;
    // with no window of the first to raise here, it says the game runs and fails.
    run.Loose("script/start.txt", "?launches = 42\r\n.QUIT\r\n");
    EXPECT_EQ(run.Start(10, "", "'" + t + "game'"), 1);
    EXPECT_EQ(Launches(run.SaveFolderFile("flagdata.000")), 1);
    run.StopBackground();
}
