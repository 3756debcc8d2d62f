// The scalable window: where the frame lies in a window of any size, how window points map
// back into the frame, and the window's remembered placement and scaling.
#include "app/Input.h"
#include "app/Window.h"
#include "app/WindowSettings.h"
#include "platform/Letterbox.h"
#include "platform/headless/Headless.h"
#include "res/SaveFolder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace mPlatform;

namespace
{

struct sFitCase
{
    int32_t windowWidth, windowHeight; // window coordinates
    int32_t outWidth, outHeight;       // renderer pixels (twice the window on a HiDPI display)
    bool sharp;
    sLetterbox box;
};

const sFitCase kFits[] = {
    {800, 600, 800, 600, false, {0, 0, 800, 600}},
    {800, 600, 800, 600, true, {0, 0, 800, 600}},
    {1600, 1200, 1600, 1200, false, {0, 0, 1600, 1200}},
    {1600, 1200, 1600, 1200, true, {0, 0, 1600, 1200}},
    {1000, 600, 1000, 600, false, {100, 0, 800, 600}},
    {1000, 600, 1000, 600, true, {100, 0, 800, 600}},
    {1920, 1080, 1920, 1080, false, {240, 0, 1440, 1080}},
    {1920, 1080, 1920, 1080, true, {560, 240, 800, 600}},
    {1280, 800, 1280, 800, false, {106, 0, 1067, 800}},
    {800, 900, 800, 900, false, {0, 150, 800, 600}},
    {1000, 600, 2000, 1200, false, {200, 0, 1600, 1200}},
    {1000, 600, 2000, 1200, true, {200, 0, 1600, 1200}},
    // Smaller than the frame: sharp has no whole step and fits like smooth.
    {640, 480, 640, 480, true, {0, 0, 640, 480}},
};

} // namespace

TEST(Letterbox, FrameKeepsItsAspectCentredWithBars)
{
    for (const sFitCase& c : kFits)
    {
        sLetterbox box = FitFrame(c.outWidth, c.outHeight, 800, 600, c.sharp);
        SCOPED_TRACE(testing::Message()
                     << c.outWidth << "x" << c.outHeight << (c.sharp ? " sharp" : " smooth"));
        EXPECT_EQ(box.x, c.box.x);
        EXPECT_EQ(box.y, c.box.y);
        EXPECT_EQ(box.width, c.box.width);
        EXPECT_EQ(box.height, c.box.height);
    }
}

TEST(Letterbox, EveryFramePixelShownIsHitExactlyAndBarsHitNothing)
{
    for (const sFitCase& c : kFits)
    {
        SCOPED_TRACE(testing::Message() << c.windowWidth << "x" << c.windowHeight << " out " << c.outWidth
                                        << "x" << c.outHeight << (c.sharp ? " sharp" : " smooth"));
        const sLetterbox box = FitFrame(c.outWidth, c.outHeight, 800, 600, c.sharp);
        const double pixelsPerPoint = double(c.outWidth) / c.windowWidth;
        // Where the scale leaves every frame pixel at least one window point, a click on the
        // middle of each frame pixel comes back as that pixel, and the menu opened there goes
        // to a window point showing that pixel.
        const bool everyPixelShown = box.width / pixelsPerPoint >= 800;
        int misses = 0;
        for (int32_t f = 0; f < 800; ++f)
        {
            const int32_t fy = f * 599 / 799;
            const int32_t wx =
                static_cast<int32_t>(std::floor((box.x + (f + 0.5) * box.width / 800) / pixelsPerPoint));
            const int32_t wy =
                static_cast<int32_t>(std::floor((box.y + (fy + 0.5) * box.height / 600) / pixelsPerPoint));
            int32_t gx = -1, gy = -1;
            WindowToFrame(box, c.outWidth, c.outHeight, c.windowWidth, c.windowHeight, 800, 600, wx, wy, gx,
                          gy);
            if (everyPixelShown)
            {
                misses += (gx != f) + (gy != fy);
                int32_t mx = 0, my = 0;
                FrameToWindow(box, c.outWidth, c.outHeight, c.windowWidth, c.windowHeight, 800, 600, f, fy,
                              mx, my);
                WindowToFrame(box, c.outWidth, c.outHeight, c.windowWidth, c.windowHeight, 800, 600, mx, my,
                              gx, gy);
                misses += (gx != f) + (gy != fy);
            }
            else
                misses += std::abs(gx - f) > 1 || std::abs(gy - fy) > 1;
        }
        EXPECT_EQ(misses, 0);
        // The window's corners and the bars beside or around the frame map outside it.
        int32_t gx = 0, gy = 0;
        WindowToFrame(box, c.outWidth, c.outHeight, c.windowWidth, c.windowHeight, 800, 600,
                      c.windowWidth - 1, c.windowHeight - 1, gx, gy);
        EXPECT_EQ(gx >= 800 || gy >= 600, box.x > 0 || box.y > 0) << gx << "," << gy;
        WindowToFrame(box, c.outWidth, c.outHeight, c.windowWidth, c.windowHeight, 800, 600, 0, 0, gx, gy);
        EXPECT_EQ(gx < 0 || gy<0, box.x> 0 || box.y > 0) << gx << "," << gy;
    }
}

TEST(WindowSettings, TextRoundTripsAndDamageIsDropped)
{
    sWindowSettings in;
    in.hasPlacement = true;
    in.placement = {-20, 35, 1024, 768};
    in.sharp = true;
    sWindowSettings out;
    ASSERT_TRUE(ParseWindowSettings(FormatWindowSettings(in), out));
    EXPECT_TRUE(out == in);

    const struct
    {
        const char* text;
        bool usable, placement, sharp;
    } cases[] = {
        {"x=1\r\ny=2\r\nwidth=900\r\nheight=700\r\nscaling=smooth\r\n", true, true, false},
        {"x=1\ny=2\nwidth=900\nscaling=sharp\n", true, false, true}, // no height
        {"x=1\ny=2\nwidth=100\nheight=700\n", false, false, false},  // too narrow
        {"x=1\ny=2\nwidth=9x\nheight=700\nscaling=blurry\n", false, false, false},
        {"x=1\ny=2\nwidth=99999999999999\nheight=700\n", false, false, false},
        {"\x01\x02garbage", false, false, false},
        {"", false, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseWindowSettings(c.text, out), c.usable);
        EXPECT_EQ(out.hasPlacement, c.placement);
        EXPECT_EQ(out.sharp, c.sharp);
    }
}

class RememberedWindow : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        SetSaveFolder((temp / "save").c_str());
        SetBackend(&backend);
    }
    void TearDown() override
    {
        ResetDisplayState();
        SetBackend(nullptr);
        SetSaveFolder(nullptr);
    }
    // A start of the program: the settings are read, the window made.
    void Start()
    {
        ResetDisplayState();
        LoadWindowSettings();
        ASSERT_TRUE(CreateMainWindow());
    }
    void Close()
    {
        sEvent ev;
        ev.type = eEventType::CloseRequest;
        WindowProc(ev);
    }
    void AltKey(int32_t key)
    {
        sEvent ev;
        ev.type = eEventType::KeyDown;
        ev.key = key;
        ev.mods = ModAlt;
        WindowProc(ev);
    }

    cTempDir temp;
    cHeadlessBackend backend;
};

TEST_F(RememberedWindow, SizePositionAndScalingComeBackOnTheNextStart)
{
    Start();
    EXPECT_EQ(backend.windowRect.x, (1280 - 800) / 2);
    // An untouched window leaves nothing behind.
    Close();
    EXPECT_FALSE(temp.Exists("save/window.000"));

    Start();
    backend.windowRect = {30, 40, 1000, 600}; // the player moves and sizes the window
    AltKey('S');
    EXPECT_TRUE(backend.sharpScaling);
    Close();
    ASSERT_TRUE(temp.Exists("save/window.000"));

    backend.sharpScaling = false;
    Start();
    EXPECT_EQ(backend.windowRect.x, 30);
    EXPECT_EQ(backend.windowRect.y, 40);
    EXPECT_EQ(backend.windowRect.width, 1000);
    EXPECT_EQ(backend.windowRect.height, 600);
    EXPECT_TRUE(backend.sharpScaling);
    // The frame presented is still the 800 x 600 frame: the platform scales it.
    EXPECT_EQ(backend.windowWidth, 800);
    EXPECT_EQ(backend.windowHeight, 600);
}

TEST_F(RememberedWindow, FullScreenRemembersTheWindowedPlacementAndReturnsToTheResizedOne)
{
    Start();
    ASSERT_TRUE(OpenDisplayDriver());
    backend.windowRect = {10, 20, 1200, 900};
    AltKey(KeyReturn);
    ASSERT_TRUE(gDisplay.fullScreen);
    EXPECT_EQ(backend.windowRect.width, 1280);
    // Closed in full screen: the placement kept for the window is what is remembered.
    Close();
    Start();
    EXPECT_EQ(backend.windowRect.x, 10);
    EXPECT_EQ(backend.windowRect.width, 1200);
    ASSERT_TRUE(OpenDisplayDriver());
    AltKey(KeyReturn);
    AltKey(KeyReturn);
    EXPECT_FALSE(gDisplay.fullScreen);
    EXPECT_EQ(backend.windowRect.y, 20);
    EXPECT_EQ(backend.windowRect.height, 900);
}

TEST_F(RememberedWindow, PlacementOffTheDesktopIsCentredInstead)
{
    sWindowSettings off;
    off.hasPlacement = true;
    off.placement = {1000, 900, 800, 600}; // a monitor that is gone
    ASSERT_TRUE(WriteWindowSettingsFile(off));
    Start();
    EXPECT_EQ(backend.windowRect.x, (1280 - 800) / 2);
    EXPECT_EQ(backend.windowRect.y, (1024 - 600) / 2);
}
