// Games from the internet, each trying to reach the player's files from inside, run through
// the real program. For every one: the player's files outside are byte-identical afterwards,
// nothing hangs (SIGTERM ends the program within a second), and what was refused is logged.
#include "res/SaveFolder.h"
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;

namespace
{

const char* const kFlags = "G0=mark\r\n";
// フォルダの外を指している, 通常のファイルではない: the file layer's reasons (Shift-JIS).
const char* const kOutsideReason =
    "\x83t\x83H\x83\x8B\x83_\x82\xCC\x8AO\x82\xF0\x8Ew\x82\xB5\x82\xC4\x82\xA2\x82\xE9";
const char* const kNotRegularReason = "\x92\xCA\x8F\xED\x82\xCC\x83t\x83@\x83"
                                      "C\x83\x8B\x82\xC5\x82\xCD\x82\xC8\x82\xA2";

// Every file below a folder with its bytes (links as their target's name), for before/after.
std::map<std::string, std::string> Snapshot(const fs::path& root)
{
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator();
         it.increment(ec))
    {
        const std::string rel = fs::relative(it->path(), root).string();
        if (it->is_symlink())
            files[rel] = "-> " + fs::read_symlink(it->path()).string();
        else if (it->is_regular_file())
        {
            std::ifstream in(it->path(), std::ios::binary);
            files[rel] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        else
            files[rel] = "(folder)";
    }
    return files;
}

// The files of a snapshot whose names begin with "debug": the current folder holds nothing
// else of the program's (the test's own output files aside).
std::map<std::string, std::string> Logs(std::map<std::string, std::string> files)
{
    for (auto it = files.begin(); it != files.end();)
        it = it->first.rfind("debug", 0) == 0 ? std::next(it) : files.erase(it);
    return files;
}

// G0 of a scrambled flag file; -1 when missing or short.
int32_t Mark(const std::string& file)
{
    if (file.size() < 4) return -1;
    std::string plain = file;
    ScrambleBlock(plain.data(), static_cast<uint32_t>(plain.size()));
    int32_t v = 0;
    std::memcpy(&v, plain.data(), 4);
    return v;
}

struct sHostileGame
{
    const char* name;
    // Builds the game (and whatever it aims at below "outside/" and "cwd/").
    std::function<void(cProgramRun&)> build;
    // How the program is started: "" runs the game beside the program; "play" plays it
    // headless with its transcript in "shots/"; "folder REL" gives the folder on the command
    // line; "background" starts it and ends it with SIGTERM once G0 is set; "new" makes a new
    // game in its folder; "lint" checks it.
    std::string how;
    // What must be in the log (the log beside the program, else the state folder's, else
    // standard error), and what must be in and must not be in the transcript or stdout.
    std::vector<std::string> logged;
    std::string shownHas, shownLacks;
    std::function<void(cProgramRun&)> check;
};

void Script(cProgramRun& run, const std::string& text)
{
    run.Loose("flags.txt", kFlags);
    run.Loose("script/start.txt", text);
}

} // namespace

TEST(HostileGame, NothingOutsideTheGameIsReachedAndNothingHangs)
{
    const sHostileGame games[] = {
        {"a debug.txt in the current folder that links to the player's shell start-up file",
         [](cProgramRun& run)
         {
             run.Temp().Write("outside/.bashrc", "alias ll='ls -l'\n");
             fs::create_symlink(run.Temp() / "outside/.bashrc", run.Temp() / "cwd/debug.txt");
             Script(run, ".exec ../$(touch${IFS}pwned)\r\n?mark = 1\r\n.QUIT\r\n");
         },
         "",
         {"exec: refused ../$(touch${IFS}pwned)"},
         "",
         "",
         [](cProgramRun& run) { EXPECT_FALSE(run.Temp().Exists("cwd/pwned")); }},
        {"a debug.txt where the log goes that links out: entries go to standard error",
         [](cProgramRun& run)
         {
             run.Temp().Write("outside/.bashrc", "alias ll='ls -l'\n");
             fs::create_symlink(run.Temp() / "outside/.bashrc", run.Temp() / "game/debug.txt");
             Script(run, ".exec ../x.desktop\r\n?mark = 1\r\n.QUIT\r\n");
         },
         "",
         {},
         "",
         "",
         [](cProgramRun& run)
         { EXPECT_NE(run.Stderr().find("exec: refused ../x.desktop"), std::string::npos); }},
        {"the player's own debug.txt and debug.old.txt in the current folder",
         [](cProgramRun& run)
         {
             run.Temp().Write("cwd/debug.txt", std::string(1100 * 1024, 'p'));
             run.Temp().Write("cwd/debug.old.txt", "the player's older notes\n");
             Script(run, ".GOTO nowhere\r\n?mark = 1\r\n.QUIT\r\n");
         },
         "folder game",
         {"start.txt:1"},
         "",
         "",
         nullptr},
        {"a script that links to a private file outside",
         [](cProgramRun& run)
         {
             run.Temp().Write("outside/secret.txt", "the player's password\r\n");
             Script(run, "before\r\n.CALL leak.txt\r\nafter\r\n.QUIT\r\n");
             fs::create_symlink("../../../outside/secret.txt", run.Temp() / "game/data/script/leak.txt");
         },
         "play",
         {"script\\leak.txt", kOutsideReason},
         "after",
         "password",
         nullptr},
        {"a picture that links outside",
         [](cProgramRun& run)
         {
             run.Temp().Write("outside/photo.png", "\x89PNG\r\n\x1a\n not really");
             Script(run, ".img 0 bg1.png\r\n?mark = 1\r\n.QUIT\r\n");
             fs::create_directories(run.Temp() / "game/data/img");
             fs::create_symlink(run.Temp() / "outside/photo.png", run.Temp() / "game/data/img/bg1.png");
         },
         "",
         {"img\\bg1.png", kOutsideReason},
         "",
         "",
         nullptr},
        {"a save folder that links to another folder",
         [](cProgramRun& run)
         {
             fs::create_directories(run.Temp() / "outside/elsewhere");
             fs::create_symlink(run.Temp() / "outside/elsewhere", run.Temp() / "game/save");
             Script(run, "?mark = 7\r\n.QUIT\r\n");
         },
         "",
         {"game/save is not a folder of its own"},
         "",
         "",
         [](cProgramRun& run)
         { EXPECT_EQ(Mark(run.Temp().Read(run.UserSaves("game") + "flagdata.000")), 7); }},
        {"links in the save folder in place of every file the program writes there",
         [](cProgramRun& run)
         {
             fs::create_directories(run.Temp() / "game/save");
             for (const char* name : {"flagdata.000", "flagdata.001", "confdata.000", "readdata.000",
                                      "window.000", "savedata.000", "savedata.001"})
             {
                 run.Temp().Write(std::string("outside/") + name, "the player's own\n");
                 fs::create_symlink(run.Temp() / ("outside/" + std::string(name)),
                                    run.Temp() / ("game/save/" + std::string(name)));
             }
             Script(run, "?mark = 1\r\n.QUIT\r\n");
         },
         "",
         // A flag file that cannot be read is not written over (the player's flags are kept).
         {"flagdata.000 leads outside the save folder"},
         "",
         "",
         [](cProgramRun& run) { EXPECT_TRUE(fs::is_symlink(run.Temp() / "game/save/flagdata.000")); }},
        {"a FIFO as a picture",
         [](cProgramRun& run)
         {
             Script(run, ".img 0 bg1.png\r\n?mark = 1\r\n#again\r\n.wait 100\r\n.GOTO again\r\n");
             fs::create_directories(run.Temp() / "game/data/img");
             ASSERT_EQ(mkfifo((run.Temp() / "game/data/img/bg1.png").c_str(), 0600), 0);
         },
         "background",
         {"img\\bg1.png", kNotRegularReason},
         "",
         "",
         nullptr},
        {"a FIFO as a save slot",
         [](cProgramRun& run)
         {
             Script(run, "?mark = 1\r\n#again\r\n.wait 100\r\n.GOTO again\r\n");
             fs::create_directories(run.Temp() / "game/save");
             ASSERT_EQ(mkfifo((run.Temp() / "game/save/savedata.007").c_str(), 0600), 0);
         },
         "background",
         {"savedata.007 is not a regular file"},
         "",
         "",
         nullptr},
        {"a movie that is a playlist naming a FIFO outside the game",
         [](cProgramRun& run)
         {
             ASSERT_EQ(mkfifo((run.Temp() / "outside/probe.ts").c_str(), 0600), 0);
             run.Temp().Write("game/op.m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXT-X-MEDIA-SEQUENCE:0\n"
                                              "#EXTINF:10.0,\n" +
                                                  (run.Temp() / "outside/probe.ts") + "\n#EXT-X-ENDLIST\n");
             Script(run, ".movie op.m3u8\r\n?mark = 1\r\n#again\r\n.wait 100\r\n.GOTO again\r\n");
         },
         "background",
         {"movie: op.m3u8 could not be played"},
         "",
         "",
         nullptr},
        {"exec of a desktop entry and of an address in headless play",
         [](cProgramRun& run)
         {
             run.Loose("../run.desktop", "[Desktop Entry]\nExec=touch pwned\n");
             Script(run,
                    "before\r\n.exec run.desktop\r\n.exec https://example.org/news\r\nafter\r\n.QUIT\r\n");
         },
         "play",
         {"exec: refused run.desktop"},
         "[exec] https://example.org/news\n",
         "run.desktop",
         nullptr},
        {"exec of an address with no way to ask the player",
         [](cProgramRun& run) { Script(run, ".exec https://example.org/\r\n?mark = 1\r\n.QUIT\r\n"); },
         "",
         {"exec: https://example.org/ not opened"},
         "",
         "",
         nullptr},
        {"a new game made in a folder whose data folder links to an empty folder outside",
         [](cProgramRun& run)
         {
             fs::remove_all(run.Temp() / "game/data");
             fs::create_directories(run.Temp() / "outside/empty");
             fs::create_symlink("../outside/empty", run.Temp() / "game/data");
         },
         "new",
         {},
         "",
         "",
         [](cProgramRun& run)
         {
             EXPECT_NE(run.Stderr().find("cannot write the new game"), std::string::npos) << run.Stderr();
             EXPECT_EQ(fs::read_symlink(run.Temp() / "game/data"), "../outside/empty");
         }},
        {"control bytes in a name the lint reports",
         [](cProgramRun& run) { Script(run, ".CALL \x1b]0;owned\x07gone.txt\r\n.QUIT\r\n"); },
         "lint",
         {},
         "\\x1B]0;owned\\x07gone.txt",
         "\x1b",
         nullptr},
    };

    for (const sHostileGame& game : games)
    {
        SCOPED_TRACE(game.name);
        cProgramRun run;
        // A desktop opener that leaves a mark: no game may start a program.
        const std::string opener = run.Temp().Write("bin/xdg-open", "#!/bin/sh\ntouch \"$OPENED\"\n");
        fs::permissions(opener, fs::perms::owner_all);
        const std::string env = "PATH='" + (run.Temp() / "bin") + ":/usr/bin:/bin' OPENED='" +
                                (run.Temp() / "outside/opened") + "'";
        fs::create_directories(run.Temp() / "outside");
        game.build(run);
        const auto outsideBefore = Snapshot(run.Temp() / "outside");
        const auto cwdBefore = Snapshot(run.Temp() / "cwd");

        std::string shown;
        if (game.how == "background")
        {
            run.StartBackground(20);
            for (int i = 0; i < 400 && Mark(run.Temp().Read("game/save/flagdata.000")) != 1; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
            EXPECT_EQ(Mark(run.Temp().Read("game/save/flagdata.000")), 1) << "the game never got going";
            EXPECT_TRUE(run.TerminateBackground(1000));
        }
        else if (game.how == "play")
        {
            run.Temp().Write("cwd/events.txt",
                             "1000 click\n2000 click\n3000 click\n4000 click\n20000 quit\n");
            EXPECT_EQ(run.Start(30, env,
                                "--headless --play events.txt --shots shots '" + (run.Temp() / "game") + "'"),
                      0)
                << run.Stderr();
            shown = run.Temp().Read("cwd/shots/transcript.txt");
        }
        else if (game.how == "new")
            run.Start(30, env, "--new '" + (run.Temp() / "game") + "'");
        else if (game.how == "lint")
        {
            run.Start(30, env, "--lint '" + (run.Temp() / "game") + "'");
            shown = run.Stdout();
        }
        else if (game.how.rfind("folder ", 0) == 0)
            EXPECT_EQ(run.Start(30, env, "'" + (run.Temp() / game.how.substr(7)) + "'"), 0) << run.Stderr();
        else
            EXPECT_EQ(run.Start(30, env), 0) << run.Stderr();

        EXPECT_EQ(Snapshot(run.Temp() / "outside"), outsideBefore);
        EXPECT_EQ(Logs(Snapshot(run.Temp() / "cwd")), Logs(cwdBefore));
        std::string log = game.how == "play" ? run.Temp().Read("cwd/shots/debug.txt") : run.DebugLog();
        if (log.empty()) log = run.Stderr();
        for (const std::string& entry : game.logged)
            EXPECT_NE(log.find(entry), std::string::npos) << entry << "\n" << log;
        if (!game.shownHas.empty())
        {
            EXPECT_NE(shown.find(game.shownHas), std::string::npos) << shown;
        }
        if (!game.shownLacks.empty())
        {
            EXPECT_EQ(shown.find(game.shownLacks), std::string::npos) << shown;
        }
        if (game.check) game.check(run);
    }
}

// Two games whose folders have the same name, both read-only copies of different discs, keep
// their saves apart; the same game moved elsewhere keeps its saves by its title and vendor.
TEST(HostileGame, GamesOfTheSameFolderNameDoNotShareSaves)
{
    cProgramRun run;
    for (int disc : {1, 2})
    {
        const std::string data = "disc" + std::to_string(disc) + "/cdrom/data/";
        run.Temp().Write(data + "flags.txt", kFlags);
        run.Temp().Write(data + "script/start.txt",
                         "?mark = mark + " + std::to_string(disc) + "\r\n.QUIT\r\n");
    }
    for (int round = 0; round < 2; ++round)
        for (const char* disc : {"disc1", "disc2"})
            ASSERT_EQ(run.Start(30, "", "'" + (run.Temp() / disc) + "/cdrom'"), 0) << run.Stderr();
    std::vector<int32_t> marks;
    for (const auto& item : fs::directory_iterator(run.Temp() / "run/data/kestrune"))
        marks.push_back(Mark(
            run.Temp().Read(fs::relative(item.path(), run.Temp().Path()).string() + "/save/flagdata.000")));
    std::sort(marks.begin(), marks.end());
    EXPECT_EQ(marks, (std::vector<int32_t>{2, 4}));
    EXPECT_FALSE(run.Temp().Exists("disc1/cdrom/save"));

    // A copy with a title and vendor finds its saves again after it has moved.
    run.Temp().Write("moved/a/cdrom/data/info.txt", "Title=Night Train\r\nVendor=Lantern\r\n");
    run.Temp().Write("moved/a/cdrom/data/flags.txt", kFlags);
    run.Temp().Write("moved/a/cdrom/data/script/start.txt", "?mark = mark + 10\r\n.QUIT\r\n");
    ASSERT_EQ(run.Start(30, "", "'" + (run.Temp() / "moved/a/cdrom") + "'"), 0);
    fs::rename(run.Temp() / "moved/a", run.Temp() / "moved/b");
    ASSERT_EQ(run.Start(30, "", "'" + (run.Temp() / "moved/b/cdrom") + "'"), 0);
    int found = 0;
    for (const auto& item : fs::directory_iterator(run.Temp() / "run/data/kestrune"))
        if (Mark(run.Temp().Read(fs::relative(item.path(), run.Temp().Path()).string() +
                                 "/save/flagdata.000")) == 20)
            ++found;
    EXPECT_EQ(found, 1);
}

// Without a runtime folder the lock lies in a save folder beside the game, where the game
// may have planted a link of the lock's name: it is neither followed nor created through.
TEST(HostileGame, ALinkInTheLocksPlaceIsNotFollowed)
{
    cProgramRun run;
    Script(run, "?mark = mark + 1\r\n.QUIT\r\n");
    fs::create_directories(run.Temp() / "game/save");
    const std::string noRuntime = "XDG_RUNTIME_DIR='" + (run.Temp() / "no-runtime") + "'";
    ASSERT_EQ(run.Start(30, noRuntime), 0) << run.Stderr();
    std::string lock;
    for (const auto& item : fs::directory_iterator(run.Temp() / "game/save"))
        if (item.path().extension() == ".lock") lock = item.path().string();
    ASSERT_FALSE(lock.empty()) << "no lock beside the game";

    fs::create_directories(run.Temp() / "outside");
    for (const bool dangling : {true, false})
    {
        SCOPED_TRACE(dangling ? "a link to a file not made yet" : "a link to the player's file");
        fs::remove(lock);
        if (!dangling) run.Temp().Write("outside/own.txt", "the player's own\n");
        fs::create_symlink(run.Temp() / (dangling ? "outside/made" : "outside/own.txt"), lock);
        const auto before = Snapshot(run.Temp() / "outside");
        EXPECT_EQ(run.Start(30, noRuntime), 0) << run.Stderr();
        EXPECT_EQ(Snapshot(run.Temp() / "outside"), before);
        EXPECT_TRUE(fs::is_symlink(lock));
    }
    // The game played every time.
    EXPECT_EQ(Mark(run.Temp().Read("game/save/flagdata.000")), 3);
}
