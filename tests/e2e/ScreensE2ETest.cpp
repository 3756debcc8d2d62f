// The system screens in the real program under Xvfb: the configuration dialog opened from the
// popup menu and confirmed, and a quick save by its key loaded again after a restart.
#include "e2e/XSession.h"

#include "res/Config.h"
#include "screens/ConfigDialog.h"
#include "res/SaveFolder.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace
{

constexpr uint32_t kRed = 0xC02020, kGreen = 0x20C020, kBlue = 0x2020C0;

class ScreensE2E : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        if (!cXSession::ToolsPresent()) GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed";
        session = std::make_unique<cXSession>(1280, 800);
        if (!session->DisplayUp()) GTEST_SKIP() << "Xvfb did not start";
    }

    bool Start()
    {
        if (!session->Start()) return false;
        session->Run("xdotool windowfocus --sync " + session->Window());
        return true;
    }

    // Where a window lies on the screen.
    sXGeometry GeometryOf(const std::string& id) const
    {
        sXGeometry g;
        std::string info = session->Run("xdotool getwindowgeometry " + id + " 2>/dev/null");
        size_t at = info.find("Position:");
        if (at != std::string::npos) std::sscanf(info.c_str() + at, "Position: %d,%d", &g.x, &g.y);
        at = info.find("Geometry:");
        if (at != std::string::npos) std::sscanf(info.c_str() + at, "Geometry: %dx%d", &g.width, &g.height);
        return g;
    }

    // Opens the configuration dialog by Escape; a program still starting up may not see the
    // first press, so it is pressed again until the dialog shows.
    std::string OpenDialogByEscape()
    {
        std::string dialog;
        for (int attempt = 0; attempt < 5 && dialog.empty(); ++attempt)
        {
            session->Run("xdotool windowfocus --sync " + session->Window() + " key Escape");
            dialog = WaitForWindowClass("NovelConfigDLG", 2000);
        }
        return dialog;
    }

    std::string WaitForWindowClass(const std::string& name, int timeoutMs = 10000) const
    {
        for (int i = 0; i < timeoutMs / 50; ++i)
        {
            std::string id =
                session->Run("xdotool search --onlyvisible --classname '" + name + "' 2>/dev/null");
            id = id.substr(0, id.find('\n'));
            if (!id.empty()) return id;
            cXSession::Sleep(50);
        }
        return std::string();
    }

    // The popup menu by a right click in the game window, then an item by its access key.
    void MenuItem(const char* key)
    {
        auto mapped = [&] { return session->Run("xdotool search --onlyvisible --name '' 2>/dev/null"); };
        const std::string before = mapped();
        bool shown = false;
        for (int attempt = 0; attempt < 4 && !shown; ++attempt)
        {
            session->Run("xdotool mousemove --window " + session->Window() + " 100 100 click 3");
            for (int i = 0; i < 20 && !shown; ++i)
            {
                shown = mapped().size() > before.size();
                if (!shown) cXSession::Sleep(50);
            }
        }
        ASSERT_TRUE(shown) << "no menu appeared";
        session->Run(std::string("xdotool key ") + key);
    }

    // The game window's frame pixel (x, y) holds the colour, within a few seconds.
    bool WaitForFrameColour(int x, int y, uint32_t want, uint32_t* seen, int timeoutMs = 5000)
    {
        const sXGeometry g = session->Geometry();
        for (int i = 0; i < timeoutMs / 50; ++i)
        {
            if (session->ScreenPixel(g.x + x, g.y + y, seen) && *seen == want) return true;
            cXSession::Sleep(50);
        }
        return false;
    }

    bool WaitForProgramEnd()
    {
        for (int i = 0; i < 100; ++i)
        {
            if (!session->ProgramRunning()) return true;
            cXSession::Sleep(50);
        }
        return false;
    }

    std::unique_ptr<cXSession> session;
};

} // namespace

TEST_F(ScreensE2E, ConfigDialogFromTheMenuWritesTheChangedSetting)
{
    session->Loose("img/bg.png", SolidPng(kRed));
    session->Loose("script/start.txt", ".img 0 bg.png\r\nHello\r\n.wait -1\r\n");
    ASSERT_TRUE(Start()) << session->Stderr();
    MenuItem("c"); // コンフィグ(&C)
    const std::string dialog = WaitForWindowClass("NovelConfigDLG");
    ASSERT_FALSE(dialog.empty()) << "the dialog did not open; stderr: " << session->Stderr();
    const sXGeometry g = GeometryOf(dialog);
    // Near the fast end of the two speed sliders, wherever the tab row ends: each click lands
    // on one of them (moving it up) or on the empty page.
    for (int y = 40; y <= 100; y += 6)
        session->Run("xdotool mousemove " + std::to_string(g.x + 216 + 170) + " " + std::to_string(g.y + y) +
                     " click 1");
    // OK, below the page that grew for the option rows.
    session->Run("xdotool mousemove " + std::to_string(g.x + 264 + 52) + " " +
                 std::to_string(g.y + 388 + kPageGrowth + 12) + " click 1");
    std::string stored;
    for (int i = 0; i < 100 && stored.size() < sizeof(sConfig); ++i)
    {
        stored = session->Temp().Read("game/save/confdata.000");
        if (stored.size() < sizeof(sConfig)) cXSession::Sleep(50);
    }
    ASSERT_EQ(stored.size(), sizeof(sConfig)) << "OK wrote no configuration";
    ScrambleBlock(stored.data(), uint32_t(stored.size()));
    sConfig block;
    std::memcpy(&block, stored.data(), sizeof block);
    EXPECT_TRUE(block.textSpeed > 5 || block.autoSpeed > 5) << block.textSpeed << " " << block.autoSpeed;
    EXPECT_TRUE(session->ProgramRunning());
}

// Escape held down for two seconds opens the dialog once, and it stays open after the release:
// the key's repeats neither close it nor open another.
TEST_F(ScreensE2E, HeldEscapeOpensTheDialogOnce)
{
    session->Loose("img/bg.png", SolidPng(kRed));
    session->Loose("script/start.txt", ".img 0 bg.png\r\nHello\r\n.wait -1\r\n");
    ASSERT_TRUE(Start()) << session->Stderr();
    session->Run("xdotool keydown Escape");
    std::vector<std::string> seen;
    for (int i = 0; i < 40; ++i)
    {
        std::string id = session->Run("xdotool search --onlyvisible --classname NovelConfigDLG 2>/dev/null");
        id = id.substr(0, id.find('\n'));
        if (!id.empty() && std::find(seen.begin(), seen.end(), id) == seen.end()) seen.push_back(id);
        cXSession::Sleep(50);
    }
    session->Run("xdotool keyup Escape");
    cXSession::Sleep(300);
    EXPECT_EQ(seen.size(), 1u) << "dialogs opened while Escape was held";
    EXPECT_FALSE(WaitForWindowClass("NovelConfigDLG", 500).empty()) << "the dialog closed on a key repeat";
    EXPECT_TRUE(session->ProgramRunning());
}

// A quit signal while the dialog is open ends the dialog as if cancelled and the program as a
// close request would.
TEST_F(ScreensE2E, QuitSignalsEndTheProgramWhileTheDialogIsOpen)
{
    for (const char* signal : {"TERM", "INT", "HUP"})
    {
        SCOPED_TRACE(signal);
        session->Loose("img/bg.png", SolidPng(kRed));
        session->Loose("script/start.txt", ".img 0 bg.png\r\nHello\r\n.wait -1\r\n");
        ASSERT_TRUE(Start()) << session->Stderr();
        ASSERT_FALSE(OpenDialogByEscape().empty()) << session->Stderr();
        session->Signal(signal);
        EXPECT_TRUE(WaitForProgramEnd()) << "the program ignored SIG" << signal;
        if (session->ProgramRunning()) return;
    }
}

// A Yes/No question (here the one exec asks before it opens a document) waits for its answer
// but not past a quit signal: the question closes, answered No, and the program ends.
TEST_F(ScreensE2E, QuitSignalEndsTheProgramWhileAQuestionIsOpen)
{
    session->Temp().Write("game/readme.txt", "read me\n");
    session->Loose("script/start.txt", ".exec readme.txt\r\nHello\r\n.wait -1\r\n");
    ASSERT_TRUE(Start()) << session->Stderr();
    std::string question;
    for (int i = 0; i < 200 && question.empty(); ++i)
    {
        const std::string ids = session->Run("xdotool search --onlyvisible --name '^Kestrune$' 2>/dev/null");
        question = ids.substr(0, ids.find('\n'));
        if (question.empty()) cXSession::Sleep(50);
    }
    ASSERT_FALSE(question.empty()) << "no question was shown\n" << session->Log();
    session->Signal("TERM");
    EXPECT_TRUE(WaitForProgramEnd()) << "the program waited for the question's answer";
}

// The question is shown by the dialog host: answered there, its answer reaches the game, and
// GTK is never mapped into the game's process. Without the host the program asks the question
// itself, as it did before there was one, and the log says so once.
TEST_F(ScreensE2E, TheQuestionIsAnsweredInTheDialogHostOrElseInTheProgram)
{
    for (const bool withHost : {true, false})
    {
        SCOPED_TRACE(withHost ? "with the dialog host" : "without the dialog host");
        if (!withHost) session = std::make_unique<cXSession>(1280, 800);
        ASSERT_TRUE(session->DisplayUp());
        const std::filesystem::path host = session->Temp() / "game/kestrune-dialog";
        if (withHost && !std::filesystem::exists(host)) GTEST_SKIP() << "the dialog host was not built";
        if (!withHost) std::filesystem::remove(host);
        // A Yes opens the document through xdg-open, here one that notes what it was given.
        const std::filesystem::path opened = session->Temp() / "opened.txt";
        session->Temp().Write("bin/xdg-open", "#!/bin/sh\necho \"$1\" >'" + opened.string() + "'\n");
        std::filesystem::permissions(session->Temp() / "bin/xdg-open", std::filesystem::perms::owner_all);
        const char* path = std::getenv("PATH");
        const std::string searched = path ? path : "/usr/bin:/bin";
        setenv("PATH", (session->Temp() / "bin" + ":" + searched).c_str(), 1);
        session->Temp().Write("game/readme.txt", "read me\n");
        session->Loose("script/start.txt", ".exec readme.txt\r\nHello\r\n.wait -1\r\n");
        const bool started = Start();
        setenv("PATH", searched.c_str(), 1);
        ASSERT_TRUE(started) << session->Stderr();

        std::string question;
        for (int i = 0; i < 200 && question.empty(); ++i)
        {
            const std::string ids =
                session->Run("xdotool search --onlyvisible --name '^Kestrune$' 2>/dev/null");
            question = ids.substr(0, ids.find('\n'));
            if (question.empty()) cXSession::Sleep(50);
        }
        ASSERT_FALSE(question.empty()) << "no question was shown\n" << session->Log();
        const std::string game = session->Run("xdotool getwindowpid " + session->Window() + " 2>/dev/null");
        ASSERT_FALSE(game.empty());
        std::ifstream mapsFile("/proc/" + game.substr(0, game.find('\n')) + "/maps");
        const std::string maps((std::istreambuf_iterator<char>(mapsFile)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(maps.empty());
        EXPECT_EQ(maps.find("libgtk-3") == std::string::npos, withHost)
            << "GTK mapped in the game: " << withHost;

        session->Run("xdotool windowfocus --sync " + question + " key Return");
        std::string opening;
        for (int i = 0; i < 100 && opening.empty(); ++i)
        {
            opening = session->Temp().Read("opened.txt");
            if (opening.empty()) cXSession::Sleep(50);
        }
        EXPECT_NE(opening.find("readme.txt"), std::string::npos) << "the Yes did not reach the game";
        EXPECT_TRUE(session->ProgramRunning());
        const std::string log = session->Log();
        const std::string note = "dialog: the dialogs are shown by the program itself";
        EXPECT_EQ(log.find(note) != std::string::npos, !withHost) << log;
    }
}

// The dialog moved over the game window and away again leaves the game's picture, not a
// ghost of itself, where no compositor keeps the window's content.
TEST_F(ScreensE2E, MovingTheDialogLeavesNoGhostOnTheGameWindow)
{
    session->Loose("img/bg.png", SolidPng(kRed));
    session->Loose("script/start.txt", ".img 0 bg.png\r\nHello\r\n.wait -1\r\n");
    ASSERT_TRUE(Start()) << session->Stderr();
    uint32_t seen = 0;
    ASSERT_TRUE(WaitForFrameColour(100, 100, kRed, &seen)) << std::hex << seen;
    const std::string dialog = OpenDialogByEscape();
    ASSERT_FALSE(dialog.empty()) << session->Stderr();
    const sXGeometry g = session->Geometry();
    session->Run("xdotool windowmove " + dialog + " " + std::to_string(g.x + 40) + " " +
                 std::to_string(g.y + 40));
    cXSession::Sleep(300);
    session->Run("xdotool windowmove " + dialog + " " + std::to_string(g.x + 700) + " " +
                 std::to_string(g.y + 500));
    EXPECT_TRUE(WaitForFrameColour(100, 100, kRed, &seen)) << "left behind: " << std::hex << seen;
    EXPECT_TRUE(WaitForFrameColour(400, 300, kRed, &seen)) << "left behind: " << std::hex << seen;
}

// The dialog's font and sizes stay with the dialog: the popup menu opened after it looks as
// it did before (same size).
TEST_F(ScreensE2E, TheDialogLeavesThePopupMenusStyleAlone)
{
    session->Loose("script/start.txt", "Hello\r\n.wait -1\r\n");
    ASSERT_TRUE(Start()) << session->Stderr();
    auto menuSize = [&]
    {
        auto mapped = [&] { return session->Run("xdotool search --onlyvisible --name '' 2>/dev/null"); };
        const std::string before = mapped();
        // The menu is the largest window that came (GTK maps small helper windows too).
        sXGeometry g;
        for (int attempt = 0; attempt < 4 && g.width < 50; ++attempt)
        {
            session->Run("xdotool mousemove --window " + session->Window() + " 100 100 click 3");
            for (int i = 0; i < 20 && g.width < 50; ++i)
            {
                cXSession::Sleep(50);
                std::istringstream now(mapped());
                for (std::string id; std::getline(now, id);)
                {
                    if (before.find(id) != std::string::npos) continue;
                    const sXGeometry w = GeometryOf(id);
                    if (w.width * w.height > g.width * g.height) g = w;
                }
            }
        }
        session->Run("xdotool key Escape");
        cXSession::Sleep(300);
        return std::make_pair(g.width, g.height);
    };
    const auto first = menuSize();
    ASSERT_GT(first.first, 0) << "no menu appeared";
    const std::string dialog = OpenDialogByEscape();
    ASSERT_FALSE(dialog.empty()) << session->Stderr();
    session->Run("xdotool windowfocus --sync " + dialog + " key Escape");
    for (int i = 0; i < 40 && !WaitForWindowClass("NovelConfigDLG", 50).empty(); ++i)
        cXSession::Sleep(50);
    EXPECT_EQ(menuSize(), first);
}

TEST_F(ScreensE2E, QuickSaveByItsKeyIsLoadedAfterARestartAtItsPage)
{
    session->Loose("img/red.png", SolidPng(kRed));
    session->Loose("img/green.png", SolidPng(kGreen));
    session->Loose("img/blue.png", SolidPng(kBlue));
    session->Loose("img/sys_load_quick_sel.png", SolidPng(0x808080, 585, 78));
    session->Loose("img/sys_load_base.png", SolidPng(0x000000));
    session->Loose("script/start.txt", ".img 0 red.png\r\nfirst\r\n.img 0 green.png\r\nsecond\r\n"
                                       ".img 0 blue.png\r\nthird\r\n.wait -1\r\n");
    ASSERT_TRUE(Start()) << session->Stderr();
    uint32_t seen = 0;
    ASSERT_TRUE(WaitForFrameColour(10, 10, kRed, &seen)) << std::hex << seen;
    // On to "second" (a click while typing only completes the line: click until it shows).
    for (int i = 0; i < 10 && !WaitForFrameColour(10, 10, kGreen, &seen, 800); ++i)
        session->Run("xdotool mousemove --window " + session->Window() + " 400 300 click 1");
    ASSERT_EQ(seen, kGreen);
    session->Run("xdotool key Insert");
    std::string slot;
    for (int i = 0; i < 100 && slot.size() != 42388; ++i)
    {
        slot = session->Temp().Read("game/save/savedata.000");
        if (slot.size() != 42388) cXSession::Sleep(50);
    }
    ASSERT_EQ(slot.size(), 42388u) << "the quick save wrote no slot";
    session->Run("xdotool key alt+F4");
    ASSERT_TRUE(WaitForProgramEnd());

    ASSERT_TRUE(Start()) << session->Stderr();
    ASSERT_TRUE(WaitForFrameColour(10, 10, kRed, &seen)) << std::hex << seen;
    session->Run("xdotool key End"); // the load screen
    cXSession::Sleep(300);
    session->Run("xdotool mousemove --window " + session->Window() + " 300 123");
    cXSession::Sleep(200);
    session->Run("xdotool click 1");
    // The saved page again: its picture, and its text waiting for a click before the next page.
    ASSERT_TRUE(WaitForFrameColour(10, 10, kGreen, &seen)) << std::hex << seen << "\n" << session->Log();
    for (int i = 0; i < 10 && !WaitForFrameColour(10, 10, kBlue, &seen, 800); ++i)
        session->Run("xdotool mousemove --window " + session->Window() + " 400 300 click 1");
    EXPECT_EQ(seen, kBlue);
}
