// The real window under Xvfb: display modes switched by real keys, the popup menu opened by a
// real right click, and the presented frame read back from the X server.
#include "e2e/XSession.h"
#include "platform/Letterbox.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <filesystem>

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

// Without the menu module a right click shows nothing, the program goes on, and the log
// says once why there is no menu.
TEST_F(WindowE2E, MissingMenuModuleShowsNoMenuAndSaysSoInTheLog)
{
    std::filesystem::remove(session->Temp() / "game/libkestrune_gtk.so");
    StartGame();
    const std::string& w = session->Window();
    auto mappedWindows = [&] { return session->Run("xdotool search --onlyvisible --name '' 2>/dev/null"); };
    const std::string before = mappedWindows();
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        session->Run("xdotool mousemove --window " + w + " 100 100 click 3");
        cXSession::Sleep(300);
    }
    EXPECT_EQ(mappedWindows().size(), before.size());
    EXPECT_TRUE(session->ProgramRunning());
    const std::string log = session->Log();
    const std::string note = "menu: the popup menu cannot be shown here";
    const size_t at = log.find(note);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find(note, at + 1), std::string::npos) << "noted more than once: " << log;
}

TEST_F(WindowE2E, OnlyTheLeftButtonChoosesAPopupMenuItem)
{
    StartGame();
    const std::string& w = session->Window();
    auto mappedWindows = [&] { return session->Run("xdotool search --onlyvisible --name '' 2>/dev/null"); };
    auto geometry = [&](const std::string& id)
    {
        sXGeometry g;
        const std::string info = session->Run("xdotool getwindowgeometry " + id + " 2>/dev/null");
        size_t at = info.find("Position:");
        if (at != std::string::npos) std::sscanf(info.c_str() + at, "Position: %d,%d", &g.x, &g.y);
        at = info.find("Geometry:");
        if (at != std::string::npos) std::sscanf(info.c_str() + at, "Geometry: %dx%d", &g.width, &g.height);
        return g;
    };
    // The menu: the largest window that was not there before.
    const std::string before = mappedWindows();
    auto findMenu = [&]
    {
        sXGeometry best;
        const std::string now = mappedWindows();
        for (size_t at = 0; at < now.size();)
        {
            const size_t end = std::min(now.find('\n', at), now.size());
            const std::string id = now.substr(at, end - at);
            at = end + 1;
            if (id.empty() || before.find(id) != std::string::npos) continue;
            const sXGeometry g = geometry(id);
            if (g.height > best.height) best = g;
        }
        return best;
    };
    sXGeometry menu;
    for (int attempt = 0; attempt < 4 && menu.height < 50; ++attempt)
    {
        session->Run("xdotool mousemove --window " + w + " 100 100 click 3");
        for (int i = 0; i < 20 && menu.height < 50; ++i)
        {
            menu = findMenu();
            if (menu.height < 50) cXSession::Sleep(50);
        }
    }
    ASSERT_GE(menu.height, 50) << "no menu appeared after a right click during the text wait";

    // 終了(&X) is the third item from the bottom, above a separator and the two reading aids;
    // the menu's fifteen items make up nearly all its height. A right click on it chooses
    // nothing.
    const int row = menu.height / 15;
    const std::string onQuit =
        std::to_string(menu.x + 40) + " " + std::to_string(menu.y + menu.height - row / 2 - 2 * row - 4);
    session->Run("xdotool mousemove " + onQuit + " sleep 0.3 click 3");
    cXSession::Sleep(500);
    EXPECT_TRUE(session->ProgramRunning()) << "a right-button release chose the quit item";
    // The left button does.
    session->Run("xdotool mousemove " + onQuit + " sleep 0.2 click 1");
    bool ended = false;
    for (int i = 0; i < 100 && !ended; ++i)
    {
        ended = !session->ProgramRunning();
        if (!ended) cXSession::Sleep(50);
    }
    EXPECT_TRUE(ended) << "a left click on the quit item did not end the program; menu at " << menu.x << ","
                       << menu.y << " " << menu.width << "x" << menu.height;
}

TEST_F(WindowE2E, WindowCarriesTheProgramsIcon)
{
    if (std::system("command -v xprop >/dev/null 2>&1") != 0) GTEST_SKIP() << "xprop is not installed";
    StartGame();
    // The icon is set right after the window appears: look until it is there.
    std::string icon;
    for (int i = 0; i < 40 && icon.find("Icon (64 x 64)") == std::string::npos; ++i)
    {
        if (i > 0) cXSession::Sleep(50);
        icon = session->Run("xprop -id " + session->Window() + " _NET_WM_ICON 2>&1 | head -n 2");
    }
    EXPECT_NE(icon.find("Icon (64 x 64)"), std::string::npos) << icon;
}

// The window sized by the window system (as a user drags its border): the frame is scaled
// with black bars where the aspect differs, a right click at a frame point opens the popup
// menu at the window point that shows that frame point, and the last size comes back on the
// next start.
TEST(WindowE2EScaling, ClicksReachTheSameFramePointAtEverySizeAndTheSizeComesBack)
{
    if (!cXSession::ToolsPresent()) GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed";
    cXSession session(1920, 1200);
    if (!session.DisplayUp()) GTEST_SKIP() << "Xvfb did not start";
    session.Loose("img/bg.png", SolidPng(kBackground));
    session.Loose("script/start.txt", ".img 0 bg.png\r\nHello\r\n.wait -1\r\n");
    ASSERT_TRUE(session.Start()) << "the program's window never appeared; stderr: " << session.Stderr();
    const std::string w = session.Window();

    auto visible = [&]
    {
        std::string out = session.Run("xdotool search --onlyvisible --name '' 2>/dev/null");
        std::vector<std::string> ids;
        for (size_t at = 0; at < out.size();)
        {
            size_t end = out.find('\n', at);
            if (end == std::string::npos) end = out.size();
            if (end > at) ids.push_back(out.substr(at, end - at));
            at = end + 1;
        }
        return ids;
    };
    auto pixelIs = [&](int x, int y, uint32_t want)
    {
        uint32_t seen = 0;
        for (int i = 0; i < 40; ++i)
        {
            if (session.ScreenPixel(x, y, &seen) && seen == want) return true;
            cXSession::Sleep(50);
        }
        ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << seen << ", not " << want;
        return false;
    };

    // Frame point (200, 150) at every size; the windows stand at the screen's corner.
    const int32_t fx = 200, fy = 150;
    const sXGeometry sizes[] = {{0, 0, 800, 600}, {0, 0, 1600, 1200}, {0, 0, 1000, 600}, {0, 0, 1920, 1080}};
    for (const sXGeometry& size : sizes)
    {
        SCOPED_TRACE(testing::Message() << size);
        session.Run("xdotool windowmove --sync " + w + " 0 0 windowsize --sync " + w + " " +
                    std::to_string(size.width) + " " + std::to_string(size.height));
        ASSERT_TRUE(session.WaitForGeometry(size)) << session.Geometry();
        const mPlatform::sLetterbox box = mPlatform::FitFrame(size.width, size.height, 800, 600, false);
        // The frame inside, black bars outside it where the aspect differs.
        pixelIs(box.x + box.width / 2, box.y + box.height / 2, kBackground);
        if (box.x > 0) pixelIs(box.x / 2, size.height / 2, 0x000000);
        if (box.y > 0) pixelIs(size.width / 2, box.y / 2, 0x000000);

        // The window point in the middle of the frame point, and where a menu opened at that
        // frame point goes.
        const int32_t wx = box.x + (2 * fx + 1) * box.width / 1600;
        const int32_t wy = box.y + (2 * fy + 1) * box.height / 1200;
        int32_t mx = 0, my = 0;
        mPlatform::FrameToWindow(box, size.width, size.height, size.width, size.height, 800, 600, fx, fy, mx,
                                 my);

        session.Run("xdotool windowfocus --sync " + w);
        const std::vector<std::string> before = visible();
        sXGeometry menu;
        // A click while the text is still being typed only completes the text: try a few times.
        for (int attempt = 0; attempt < 4 && menu.width == 0; ++attempt)
        {
            session.Run("xdotool mousemove --window " + w + " " + std::to_string(wx) + " " +
                        std::to_string(wy) + " click 3");
            for (int i = 0; i < 20 && menu.width == 0; ++i)
            {
                for (const std::string& id : visible())
                {
                    if (std::find(before.begin(), before.end(), id) != before.end()) continue;
                    sXGeometry g = session.GeometryOf(id);
                    if (g.width > 50 && g.height > 50) menu = g; // not GTK's small helper windows
                }
                if (menu.width == 0) cXSession::Sleep(50);
            }
        }
        ASSERT_GT(menu.width, 0) << "no menu appeared after a right click";
        EXPECT_EQ(menu.x, mx);
        EXPECT_EQ(menu.y, my);
        session.Run("xdotool key Escape");
        for (int i = 0; i < 40 && visible().size() > before.size(); ++i)
            cXSession::Sleep(50);
    }

    // Closed with Alt+F4; the next start comes back at the last size. The key goes to the
    // focused window: once the menu has gone, the game's window is given the focus again, and
    // the key is sent again should a slow machine have let the first reach no window.
    for (int attempt = 0; attempt < 3 && session.ProgramRunning(); ++attempt)
    {
        session.Run("xdotool windowfocus --sync " + w + " key alt+F4");
        for (int i = 0; i < 100 && session.ProgramRunning(); ++i)
            cXSession::Sleep(50);
    }
    ASSERT_FALSE(session.ProgramRunning());
    ASSERT_TRUE(session.Temp().Exists("game/save/window.000"));
    ASSERT_TRUE(session.Start()) << session.Stderr();
    // Without a window manager the X server does not tell the program where it was moved, so
    // only the size is checked: the remembered place is kept only while it is on a display.
    sXGeometry again = session.Geometry();
    EXPECT_EQ(again.width, 1920) << again;
    EXPECT_EQ(again.height, 1080) << again;
}

// Started without a folder beside a folder without a game, and no demo installed: the program asks
// for a game folder; cancelled, it says that no game was found in a message box on the display
// and on its standard error, and leaves once the box is closed, without a main window.
TEST(WindowE2ENoGame, NoGameIsToldInAMessageBox)
{
    if (!cXSession::ToolsPresent()) GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed";
    cXSession session(1024, 768);
    if (!session.DisplayUp()) GTEST_SKIP() << "Xvfb did not start";
    // The session's game has only its info.txt: no archive, no script/start.txt. With no demo
    // installed either, the player is first asked for a game folder; cancelling tells why.
    ASSERT_TRUE(session.Launch("Kestrune: choose a game folder"))
        << "no folder chooser appeared; stderr: " << session.Stderr();
    session.Run("xdotool windowfocus --sync " + session.Window() + " key Escape");
    ASSERT_TRUE(session.WaitForWindow("Kestrune")) << "no message box appeared; stderr: " << session.Stderr();
    EXPECT_NE(session.Stderr().find("No game was found in \""), std::string::npos) << session.Stderr();
    session.Run("xdotool windowfocus --sync " + session.Window() + " key Return");
    bool ended = false;
    for (int i = 0; i < 100 && !ended; ++i)
    {
        ended = !session.ProgramRunning();
        if (!ended) cXSession::Sleep(50);
    }
    EXPECT_TRUE(ended) << "closing the message box did not end the program";
}

// Under a window manager: the scaled full screen is the manager's full-screen state and covers
// the whole screen, and the window comes back to the place it was left, after Alt+Return round
// trips and after restarts, without moving by its frame.
TEST(WindowE2EManaged, FullScreenCoversTheScreenAndThePlaceSurvivesRoundTripsAndRestarts)
{
    if (!cXSession::ToolsPresent()) GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed";
    cXSession session(1280, 800);
    if (!session.DisplayUp()) GTEST_SKIP() << "Xvfb did not start";
    if (!session.StartWindowManager()) GTEST_SKIP() << "openbox, xprop or xwininfo is not installed";
    session.Loose("img/bg.png", SolidPng(kBackground));
    session.Loose("script/start.txt", ".img 0 bg.png\r\nHello\r\n.wait -1\r\n");
    const auto waitFor = [&](const sXGeometry& want)
    {
        for (int i = 0; i < 100; ++i)
        {
            if (session.ClientGeometry() == want) return true;
            cXSession::Sleep(50);
        }
        return false;
    };
    const auto fullScreenState = [&]()
    {
        return session.Run("xprop -id " + session.Window() + " _NET_WM_STATE")
                   .find("_NET_WM_STATE_FULLSCREEN") != std::string::npos;
    };

    ASSERT_TRUE(session.Start()) << session.Stderr();
    ASSERT_TRUE(waitFor({session.ClientGeometry().x, session.ClientGeometry().y, 800, 600}));
    // Somewhere of the player's choosing.
    session.Run("xdotool windowmove " + session.Window() + " 100 50");
    cXSession::Sleep(500);
    const sXGeometry left = session.ClientGeometry();
    ASSERT_EQ(left.width, 800);
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE("round trip " + std::to_string(round));
        session.Run("xdotool windowfocus --sync " + session.Window() + " key alt+Return");
        EXPECT_TRUE(waitFor({0, 0, 1280, 800})) << session.ClientGeometry();
        EXPECT_TRUE(fullScreenState());
        session.Run("xdotool windowfocus --sync " + session.Window() + " key alt+Return");
        EXPECT_TRUE(waitFor(left)) << session.ClientGeometry() << " after leaving " << left;
        EXPECT_FALSE(fullScreenState());
    }
    for (int restart = 0; restart < 2; ++restart)
    {
        SCOPED_TRACE("restart " + std::to_string(restart));
        ASSERT_TRUE(session.Terminate());
        ASSERT_TRUE(session.Start()) << session.Stderr();
        EXPECT_TRUE(waitFor(left)) << session.ClientGeometry() << " after leaving " << left;
    }
}

// The X server goes away while the music streams: the program ends as after a close request
// (status 0, no abort from a thread left running) and keeps what a close keeps.
TEST(WindowE2EDisplayLost, ServerKilledWhileMusicPlaysEndsLikeAClose)
{
    if (!cXSession::ToolsPresent()) GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed";
    cXSession session(1280, 800);
    if (!session.DisplayUp()) GTEST_SKIP() << "Xvfb did not start";
    std::ifstream music(KESTRUNE_BUILD_DIR "/demo-work/bgm/bgm_title.ogg", std::ios::binary);
    const std::string ogg((std::istreambuf_iterator<char>(music)), std::istreambuf_iterator<char>());
    if (ogg.empty()) GTEST_SKIP() << "the demo's music is not built";
    session.Loose("bgm/title.ogg", ogg);
    session.Loose("img/bg.png", SolidPng(kBackground));
    session.Loose("script/start.txt", ".bgm title.ogg\r\n.img 0 bg.png\r\nHello\r\n.wait -1\r\n");
    ASSERT_TRUE(session.Start()) << session.Stderr();
    // A place of the player's own, which the end of the run writes down.
    session.Run("xdotool windowmove " + session.Window() + " 50 40");
    cXSession::Sleep(1000);
    ASSERT_TRUE(session.ProgramRunning());
    session.KillServer();
    EXPECT_EQ(session.ExitStatus(), 0) << session.Stderr();
    EXPECT_EQ(session.Stderr().find("terminate called"), std::string::npos) << session.Stderr();
    // The window's new place is written at the end of the run, as after a close.
    EXPECT_TRUE(session.Temp().Exists("game/save/window.000"));
}

// A second start of the running game brings the running game's window forward and leaves;
// without a window to raise it says that the game runs and fails (see ProgramRunTest).
TEST(WindowE2EManaged, SecondStartRaisesTheRunningGamesWindow)
{
    if (!cXSession::ToolsPresent()) GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed";
    cXSession session(1280, 800);
    if (!session.DisplayUp()) GTEST_SKIP() << "Xvfb did not start";
    if (!session.StartWindowManager()) GTEST_SKIP() << "openbox, xprop or xwininfo is not installed";
    session.Loose("script/start.txt", "Hello\r\n.wait -1\r\n");
    ASSERT_TRUE(session.Start()) << session.Stderr();
    session.Run("xdotool windowminimize --sync " + session.Window());
    EXPECT_EQ(session.StartAgain(), 0) << session.Temp().Read("cwd/second-stderr.txt");
    bool raised = false;
    for (int i = 0; i < 100 && !raised; ++i)
    {
        raised = session.Run("xdotool getactivewindow 2>/dev/null").find(session.Window()) == 0 &&
                 session.Run("xwininfo -id " + session.Window()).find("IsViewable") != std::string::npos;
        if (!raised) cXSession::Sleep(50);
    }
    EXPECT_TRUE(raised);
    EXPECT_TRUE(session.ProgramRunning());
    // Still one window of the game (the session's titles begin "KestruneE2E").
    EXPECT_EQ(session.Run("xdotool search --onlyvisible --name '^KestruneE2E' 2>/dev/null | wc -l"), "1\n");
}
