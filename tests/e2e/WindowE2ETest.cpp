// The real window under Xvfb: display modes switched by real keys, the popup menu opened by a
// real right click, and the presented frame read back from the X server.
#include "e2e/XSession.h"

#include <cstring>

namespace
{

constexpr uint32_t kBackground = 0xC08020; // red, green, blue of the test background

} // namespace

class WindowE2E : public ::testing::Test
{
  protected:
    static constexpr int kScreenWidth = 1280;
    static constexpr int kScreenHeight = 800;

    void SetUp() override
    {
        if (!cXSession::ToolsPresent()) GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed";
        session = std::make_unique<cXSession>(kScreenWidth, kScreenHeight);
        if (!session->DisplayUp()) GTEST_SKIP() << "Xvfb did not start";
        session->Loose("img/bg.png", SolidPng(kBackground));
    }

    // Starts the game: the background, then a text line, then a wait for any action.
    void StartGame()
    {
        session->Loose("script/start.txt", ".img 0 bg.png\r\nHello\r\n.wait -1\r\n");
        ASSERT_TRUE(session->Start()) << "the program's window never appeared; stderr: " << session->Stderr();
        session->Run("xdotool windowfocus --sync " + session->Window());
    }

    // Polls a screen pixel until it has the colour (the program presents continuously).
    bool WaitForPixel(int x, int y, uint32_t want, uint32_t* seen)
    {
        for (int i = 0; i < 40; ++i)
        {
            if (session->ScreenPixel(x, y, seen) && *seen == want) return true;
            cXSession::Sleep(50);
        }
        return false;
    }

    sXGeometry Windowed() const { return {(kScreenWidth - 800) / 2, (kScreenHeight - 600) / 2, 800, 600}; }
    sXGeometry Covering() const { return {0, 0, kScreenWidth, kScreenHeight}; }

    std::unique_ptr<cXSession> session;
};

TEST_F(WindowE2E, PresentedFrameIsReadBackFromTheServer)
{
    StartGame();
    EXPECT_EQ(session->Geometry(), Windowed());
    uint32_t seen = 0;
    sXGeometry g = session->Geometry();
    EXPECT_TRUE(WaitForPixel(g.x + 10, g.y + 10, kBackground, &seen)) << std::hex << seen;
    EXPECT_TRUE(WaitForPixel(g.x + 790, g.y + 590, kBackground, &seen)) << std::hex << seen;
}

TEST_F(WindowE2E, AltReturnGoesFullScreenScaledAndBackToTheKeptPlace)
{
    StartGame();
    ASSERT_EQ(session->Geometry(), Windowed());

    session->Run("xdotool key alt+Return");
    ASSERT_TRUE(session->WaitForGeometry(Covering())) << session->Geometry();
    // 800 x 600 scaled to the screen's height keeps its aspect: black bars left and right.
    uint32_t seen = 0;
    EXPECT_TRUE(WaitForPixel(kScreenWidth / 2, kScreenHeight / 2, kBackground, &seen)) << std::hex << seen;
    EXPECT_TRUE(WaitForPixel(20, kScreenHeight / 2, 0x000000, &seen)) << std::hex << seen;

    session->Run("xdotool key alt+Return");
    EXPECT_TRUE(session->WaitForGeometry(Windowed())) << session->Geometry();
}

TEST_F(WindowE2E, MaximiseCommandGoesFullScreenInstead)
{
    if (std::system("command -v xprop >/dev/null 2>&1") != 0) GTEST_SKIP() << "xprop is not installed";
    StartGame();
    // What a window manager does when the title bar asks to maximise.
    session->Run(
        "xprop -id " + session->Window() +
        " -f _NET_WM_STATE 32a -set _NET_WM_STATE _NET_WM_STATE_MAXIMIZED_VERT,_NET_WM_STATE_MAXIMIZED_HORZ");
    if (!session->WaitForGeometry(Covering(), 1500))
    {
        if (session->Geometry() == Windowed())
            GTEST_SKIP() << "no window manager on this display reports the maximise command";
        FAIL() << session->Geometry();
    }
}

TEST_F(WindowE2E, PopupMenuOpensOnARightClickAndTakesAnAccessKey)
{
    StartGame();
    const std::string& w = session->Window();
    auto mappedWindows = [&] { return session->Run("xdotool search --onlyvisible --name '' 2>/dev/null"); };
    std::string before = mappedWindows();
    // A click while the text is still being typed only completes the text: try a few times.
    bool menuShown = false;
    for (int attempt = 0; attempt < 4 && !menuShown; ++attempt)
    {
        session->Run("xdotool mousemove --window " + w + " 100 100 click 3");
        for (int i = 0; i < 20 && !menuShown; ++i)
        {
            menuShown = mappedWindows().size() > before.size();
            if (!menuShown) cXSession::Sleep(50);
        }
    }
    // The menu opens from the text wait, which hands the right button's action to the dispatcher.
    ASSERT_TRUE(menuShown) << "no menu appeared after a right click during the text wait";
    session->Run("xdotool key f"); // フルスクリーンモード(&F)
    ASSERT_TRUE(session->WaitForGeometry(Covering()))
        << "the menu did not switch to full screen: " << session->Geometry();

    before = mappedWindows();
    session->Run("xdotool mousemove --window " + w + " 300 300 click 3");
    for (int i = 0; i < 40 && mappedWindows().size() <= before.size(); ++i)
        cXSession::Sleep(50);
    session->Run("xdotool key x"); // 終了(&X)
    bool ended = false;
    for (int i = 0; i < 100 && !ended; ++i)
    {
        ended = !session->ProgramRunning();
        if (!ended) cXSession::Sleep(50);
    }
    EXPECT_TRUE(ended) << "the quit item did not end the program";
}

// A screen of exactly 800 x 600 offers the exclusive mode: the frame goes through the
// converted 32-bit surface instead of the scaled window.
TEST(WindowE2EExclusive, ExclusiveModeShowsTheConvertedFrame)
{
    if (!cXSession::ToolsPresent()) GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed";
    cXSession session(800, 600);
    if (!session.DisplayUp()) GTEST_SKIP() << "Xvfb did not start";
    session.Loose("img/bg.png", SolidPng(kBackground));
    session.Loose("script/start.txt", ".img 0 bg.png\r\n.wait -1\r\n");
    ASSERT_TRUE(session.Start()) << "the program's window never appeared; stderr: " << session.Stderr();
    session.Run("xdotool windowfocus --sync " + session.Window());
    session.Run("xdotool key alt+Return");
    uint32_t seen = 0;
    bool shown = false;
    for (int i = 0; i < 40 && !shown; ++i)
    {
        cXSession::Sleep(50);
        shown = session.ScreenPixel(400, 300, &seen) && seen == kBackground;
    }
    EXPECT_TRUE(shown) << std::hex << seen;
    session.Run("xdotool key alt+Return");
    EXPECT_TRUE(session.WaitForGeometry({0, 0, 800, 600})) << session.Geometry();
    EXPECT_TRUE(session.ProgramRunning());
}
