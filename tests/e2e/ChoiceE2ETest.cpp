// The real program under Xvfb picks choices by a real click and by real keys; the branches it
// takes are read back from its global flag file once it has quit.
#include "e2e/XSession.h"
#include "gfx/PngTestFiles.h"
#include "res/Archive.h"
#include "res/File.h"
#include "res/SaveFolder.h"
#include "script/Variables.h"

namespace
{

std::string Plate(uint32_t width, uint32_t height, uint8_t r, uint8_t g, uint8_t b)
{
    mPngTest::sPngPlan plan;
    plan.width = width;
    plan.height = height;
    for (uint32_t i = 0; i < width * height; ++i)
        plan.samples.insert(plan.samples.end(), {r, g, b});
    return mPngTest::Build(plan);
}

} // namespace

TEST(WindowE2EChoice, ClickAndKeysPickTheBranchesKeptInTheFlagFile)
{
    if (!cXSession::ToolsPresent()) GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed";
    cXSession session(1024, 768);
    if (!session.DisplayUp()) GTEST_SKIP() << "Xvfb did not start";
    session.Loose("img/bg.png", Plate(800, 600, 30, 60, 90));
    session.Loose("img/sys_select_item.png", Plate(440, 90, 120, 120, 160));
    session.Loose("flags.txt", "G0=picked\r\nG1=keyed\r\n");
    session.Loose("script/start.txt",
                  ".img 0 bg.png\r\n.fade 0\r\n"
                  ".SELECT\r\none\r\ntwo\r\nthree\r\n"
                  ".CASE 1\r\n?picked = 1\r\n.CASE 2\r\n?picked = 2\r\n.CASE 3\r\n?picked = 3\r\n"
                  ".ENDSEL\r\n"
                  ".SELECT\r\na\r\nb\r\n"
                  ".CASE 1\r\n?keyed = 1\r\n.CASE 2\r\n?keyed = 2\r\n.ENDSEL\r\n"
                  ".QUIT\r\n");
    ASSERT_TRUE(session.Start()) << "the program's window never appeared; stderr: " << session.Stderr();
    const std::string w = session.Window();
    session.Run("xdotool windowfocus --sync " + w);

    // The list is up once its first button shows.
    const sXGeometry g = session.Geometry();
    uint32_t seen = 0;
    for (int i = 0; i < 200 && !(session.ScreenPixel(g.x + 300, g.y + 175, &seen) && seen == 0x7878A0); ++i)
        cXSession::Sleep(50);
    ASSERT_EQ(seen, 0x7878A0u) << "no choice list on the screen; stderr: " << session.Stderr();

    // The pointer settles on the second button (y 190 to 219) before the click.
    session.Run("xdotool mousemove --window " + w + " 300 205");
    cXSession::Sleep(400);
    session.Run("xdotool click 1");
    cXSession::Sleep(400);
    // The next list has two buttons and the pointer is on the second: Up moves it to the
    // first, Return takes it.
    session.Run("xdotool key Up");
    cXSession::Sleep(400);
    session.Run("xdotool key Return");
    for (int i = 0; i < 100 && session.ProgramRunning(); ++i)
        cXSession::Sleep(100);
    ASSERT_FALSE(session.ProgramRunning()) << "the program did not quit; stderr: " << session.Stderr();

    // The flag file as the program left it.
    SetDataFolder((session.Temp() / "game/data").c_str());
    SetSaveFolder((session.Temp() / "game/save/").c_str());
    ClearArchiveIndex();
    ASSERT_TRUE(LoadVariableDefinitions("flags.txt"));
    EXPECT_EQ(GetVariable("picked"), 2);
    EXPECT_EQ(GetVariable("keyed"), 1);
    ResetVariables();
    SetSaveFolder(nullptr);
    SetDataFolder(nullptr);
}
