// "kestrune --new": the game it writes lints clean, plays to its choice and past it, and
// does the same packed into an archive.
#include "support/HeadlessRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#if defined(KESTRUNE_BIN) && defined(KESTPACK_BIN)
namespace
{

// Through the greeting and the question to the choice; then the second item, "Home".
const char* const kToTheChoice = "1500 click\n"
                                 "3000 click\n"
                                 "4500 click\n"
                                 "6000 click\n"
                                 "7000 shot choice.png\n"
                                 "7500 click 320 205\n"
                                 "9000 click\n"
                                 "10500 click\n"
                                 "11000 quit\n";

} // namespace

TEST(NewGameRun, WritesAGameThatPlaysToItsChoice)
{
    cTempDir temp;
    ASSERT_EQ(mHeadlessRun::Run("--new '" + temp / "My Game" + "'", temp.Path(), "new"), 0)
        << temp.Read("new.err");
    for (const char* file :
         {"info.txt", "flags.txt", "script/start.txt", "img/bg_01.png", "img/face_mika.png",
          "img/sys_select_item.png", "img/sys_msgbox_base.png", "img/sys_save_base.png",
          "img/sys_load_icon_down.png", "img/sys_log_item.png", "img/quiz_icon_sel.png"})
        EXPECT_TRUE(temp.Exists(std::string("My Game/data/") + file)) << file;
    EXPECT_EQ(temp.Read("My Game/data/info.txt").rfind("\xEF\xBB\xBFTitle=My Game\n", 0), 0u);

    // It lints clean: every picture its features need is there.
    EXPECT_EQ(mHeadlessRun::Lint(temp / "My Game", temp / "work", "lint"), 0);
    EXPECT_EQ(temp.Read("work/lint.out"), "");

    ASSERT_EQ(mHeadlessRun::Play(temp / "My Game", kToTheChoice, temp / "work", "play"), 0)
        << temp.Read("work/play.err");
    EXPECT_EQ(temp.Read("work/play/transcript.txt"),
              "Mika:Hello! This game was made by kestrune --new.\n"
              "Its story is the file start.txt in the folder script. Change it, and the game changes.\n"
              "Mika:Where shall we go?\n"
              "Mika:Home, then. See you soon.\n"
              "The end. The manual, making-games.md, tells the rest.\n");
    EXPECT_FALSE(temp.Exists("work/play/debug.txt")) << temp.Read("work/play/debug.txt");

    // Packed as the manual shows, it lints and plays the same from its archive.
    std::filesystem::create_directories(temp / "ship/data");
    const std::string pack = "'" KESTPACK_BIN "' create '" + temp / "ship/data/game.dat" + "' '" +
                             temp / "My Game/data" + "' --priority 1 --key 0x5A >/dev/null";
    ASSERT_EQ(std::system(pack.c_str()), 0);
    EXPECT_EQ(mHeadlessRun::Lint(temp / "ship", temp / "work", "lint-packed"), 0);
    EXPECT_EQ(temp.Read("work/lint-packed.out"), "");
    ASSERT_EQ(mHeadlessRun::Play(temp / "ship", kToTheChoice, temp / "work", "packed"), 0);
    EXPECT_EQ(temp.Read("work/packed/transcript.txt"), temp.Read("work/play/transcript.txt"));
    EXPECT_EQ(temp.Read("work/packed/choice.png"), temp.Read("work/play/choice.png"));

    // A second --new leaves the game as the maker changed it.
    temp.Write("My Game/data/script/start.txt", "mine\r\n");
    EXPECT_EQ(mHeadlessRun::Run("--new '" + temp / "My Game" + "'", temp.Path(), "again"), 1);
    EXPECT_EQ(temp.Read("My Game/data/script/start.txt"), "mine\r\n");
}
#endif
