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

// Waits until the screen pixel has the colour; false after ten seconds.
bool WaitForColour(const cXSession& session, int x, int y, uint32_t want)
{
    uint32_t seen = 0;
    for (int i = 0; i < 200; ++i)
    {
        if (session.ScreenPixel(x, y, &seen) && seen == want) return true;
        cXSession::Sleep(50);
    }
    return false;
}

// Reads the global flags the program left in its save folder.
int32_t FlagValue(const cXSession& session, const char* name)
{
    SetDataFolder((session.Temp() / "game/data").c_str());
    SetSaveFolder((session.Temp() / "game/save/").c_str());
    ClearArchiveIndex();
    const int32_t value = LoadVariableDefinitions("flags.txt") ? GetVariable(name) : -1;
    ResetVariables();
    SetSaveFolder(nullptr);
    SetDataFolder(nullptr);
    return value;
}

bool WaitForExit(const cXSession& session)
{
    for (int i = 0; i < 100 && session.ProgramRunning(); ++i)
        cXSession::Sleep(100);
    return !session.ProgramRunning();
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
    ASSERT_TRUE(WaitForColour(session, g.x + 300, g.y + 175, 0x7878A0))
        << "no choice list on the screen; stderr: " << session.Stderr();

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
    ASSERT_TRUE(WaitForExit(session)) << "the program did not quit; stderr: " << session.Stderr();
    EXPECT_EQ(FlagValue(session, "picked"), 2);
    EXPECT_EQ(FlagValue(session, "keyed"), 1);
}

TEST(WindowE2EChoice, KeysWalkTheListWhenTheFrameIsScaledToTheScreen)
{
    if (!cXSession::ToolsPresent()) GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed";
    cXSession session(1280, 800);
    if (!session.DisplayUp()) GTEST_SKIP() << "Xvfb did not start";
    session.Loose("img/bg.png", Plate(800, 600, 30, 60, 90));
    session.Loose("img/sys_select_item.png", Plate(440, 90, 120, 120, 160));
    session.Loose("flags.txt", "G0=picked\r\n");
    session.Loose("script/start.txt", ".img 0 bg.png\r\n.fade 0\r\n.SELECT\r\none\r\ntwo\r\nthree\r\n"
                                      ".CASE 1\r\n?picked = 1\r\n.CASE 2\r\n?picked = 2\r\n.CASE 3\r\n"
                                      "?picked = 3\r\n.ENDSEL\r\n.QUIT\r\n");
    ASSERT_TRUE(session.Start()) << "the program's window never appeared; stderr: " << session.Stderr();
    const std::string w = session.Window();
    session.Run("xdotool windowfocus --sync " + w);
    const sXGeometry g = session.Geometry();
    ASSERT_TRUE(WaitForColour(session, g.x + 300, g.y + 175, 0x7878A0)) << session.Stderr();

    // Full screen over the desktop: the frame is scaled by 4/3 into the middle of the screen.
    session.Run("xdotool key alt+Return");
    for (int i = 0; i < 100 && !(session.Geometry() == sXGeometry{0, 0, 1280, 800}); ++i)
        cXSession::Sleep(50);
    ASSERT_EQ(session.Geometry(), (sXGeometry{0, 0, 1280, 800}));
    ASSERT_TRUE(WaitForColour(session, 106 + 300 * 4 / 3, 175 * 4 / 3, 0x7878A0));

    // From the top-left corner of the screen, three Downs walk onto the third button; a
    // pointer put back in window pixels instead of frame pixels would miss the list.
    session.Run("xdotool mousemove 0 0");
    cXSession::Sleep(300);
    for (int i = 0; i < 3; ++i)
    {
        session.Run("xdotool key Down");
        cXSession::Sleep(300);
    }
    session.Run("xdotool key Return");
    ASSERT_TRUE(WaitForExit(session)) << "the program did not quit; stderr: " << session.Stderr();
    EXPECT_EQ(FlagValue(session, "picked"), 3);
}
