// The main window's display modes and the presentation of the screen canvas.
#include "app/InputFixture.h"
#include "app/ProductInfo.h"
#include "res/Bytes.h"
#include "stage/Stage.h"

#include <cstring>

using namespace mPlatform;

// Display mode switches are driven by key and window events or by direct SetDisplayMode calls, and
// gDisplay, gConfig.displayMode and the headless backend's own record are then compared.
// OpenDisplayDriver has to succeed before a switch to full screen, since it picks the colour depth
// from the modes the backend offers. The Presentation tests add a screen canvas and check which
// way Present sends it: converted into a surface in an exclusive mode, or as it is in a window and
// in desktop full screen.
class DisplayMode : public cInputFixture
{
  protected:
    void SetUp() override
    {
        cInputFixture::SetUp();
        // Read after the base set-up, when the window already has its centred placement.
        kept = backend.windowRect;
    }
    void AltReturn()
    {
        // Alt arrives as a key of its own before Return, as from a keyboard. The pair must make
        // one switch; if Alt alone also switched, the second would undo the first.
        Key(KeyAlt, ModAlt);
        Key(KeyReturn, ModAlt);
        Pump();
    }
    sWindowRect kept;
};

TEST_F(DisplayMode, WindowIsCentredWithTheProductTitle)
{
    EXPECT_EQ(backend.windowWidth, 800);
    EXPECT_EQ(backend.windowHeight, 600);
    EXPECT_EQ(backend.title, "----");
    // On the 1280 x 1024 desktop this gives x = 240 and y = 212.
    EXPECT_EQ(gDisplay.windowRect.x, (1280 - 800) / 2);
    EXPECT_EQ(gDisplay.windowRect.y, (1024 - 600) / 2);
    EXPECT_EQ(gDisplay.screenWidth, 1280);
}

TEST_F(DisplayMode, TitleShowsWhatIsValidShiftJis)
{
    struct sCase
    {
        const char* sjis;
        const char* utf8;
    };
    // The literals are split after \x83 because a hex escape takes in following hex digits, and
    // "e" is one. A byte that cannot be decoded becomes U+FFFD, the bytes EF BF BD, and the text
    // around it is kept.
    const sCase cases[] = {
        {"", ""},
        {"\x83"
         "e\x83X\x83g",
         "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88"}, // テスト
        {"ab\xFF"
         "cd",
         "ab\xEF\xBF\xBD"
         "cd"}, // one bad byte
        {"\x83"
         "e\x83",
         "\xE3\x83\x86\xEF\xBF\xBD"}, // a lead byte at the end
    };
    for (const sCase& c : cases)
    {
        // The title is converted when the window is made, so a new product title shows only after
        // the window is made again.
        backend.DestroyMainWindow();
        CopyBounded(gProductTitle, kProductTitleSize, c.sjis);
        ASSERT_TRUE(CreateMainWindow());
        EXPECT_EQ(backend.title, c.utf8) << c.sjis;
    }
}

TEST_F(DisplayMode, AltReturnGoesFullScreenAndBackToTheKeptPlacement)
{
    ASSERT_TRUE(OpenDisplayDriver());
    AltReturn();
    EXPECT_TRUE(gDisplay.fullScreen);
    EXPECT_EQ(backend.fullScreenDepth, 0); // no exclusive mode: the window covers the desktop
    EXPECT_EQ(backend.windowRect.width, 1280);
    EXPECT_EQ(gConfig.displayMode, 1);

    AltReturn();
    EXPECT_FALSE(gDisplay.fullScreen);
    // The backend's depth is -1 in a window, 0 for full screen over the desktop, and the bits per
    // pixel in an exclusive mode.
    EXPECT_EQ(backend.fullScreenDepth, -1);
    EXPECT_EQ(backend.windowRect.x, kept.x);
    EXPECT_EQ(backend.windowRect.y, kept.y);
    EXPECT_EQ(backend.windowRect.width, 800);
    EXPECT_EQ(backend.windowRect.height, 600);
    EXPECT_EQ(gConfig.displayMode, 0);
}

TEST_F(DisplayMode, MaximiseRequestGoesFullScreenInstead)
{
    ASSERT_TRUE(OpenDisplayDriver());
    Event(eEventType::MaximizeRequest);
    Pump();
    EXPECT_TRUE(gDisplay.fullScreen);
    Event(eEventType::MaximizeRequest); // already full screen: refused, nothing changes
    Pump();
    EXPECT_TRUE(gDisplay.fullScreen);
}

TEST_F(DisplayMode, ExclusiveDepthIsChosen24Then32Then16)
{
    // An exclusive mode of any listed depth wins over the desktop one: the third row offers 16 and
    // the desktop and gets 16. Depth 0 is chosen only when the desktop mode is all there is, and
    // with no mode at all opening fails.
    const struct
    {
        uint32_t modes;
        bool available;
        int depth;
    } cases[] = {
        {FullScreen16 | FullScreen24 | FullScreen32 | FullScreenDesktop, true, 24},
        {FullScreen16 | FullScreen32, true, 32},
        {FullScreen16 | FullScreenDesktop, true, 16},
        {FullScreenDesktop, true, 0},
        {0, false, 0},
    };
    for (const auto& c : cases)
    {
        backend.fullScreenModes = c.modes;
        EXPECT_EQ(OpenDisplayDriver(), c.available) << c.modes;
        EXPECT_EQ(FullScreenAvailable(), c.available);
        if (c.available)
        {
            EXPECT_EQ(gDisplay.fullScreenDepth, c.depth) << c.modes;
            ASSERT_TRUE(SetDisplayMode(true));
            EXPECT_EQ(backend.fullScreenDepth, c.depth);
            // Back to the window, since the next row's SetDisplayMode(true) would be refused in
            // full screen.
            ASSERT_TRUE(SetDisplayMode(false));
        }
    }
}

TEST_F(DisplayMode, SwitchesAreRefusedWithoutDriverOrWhileAMoviePlays)
{
    gConfig.displayMode = 0;
    backend.fullScreenModes = 0;
    EXPECT_FALSE(OpenDisplayDriver());
    EXPECT_FALSE(SetDisplayMode(true));  // no way to go full screen
    EXPECT_FALSE(SetDisplayMode(false)); // already windowed
    EXPECT_EQ(gConfig.displayMode, 0);
    backend.fullScreenModes = FullScreenDesktop;
    ASSERT_TRUE(OpenDisplayDriver());

    // The hook blocks both ways in, the key and the direct call. An empty hook counts as no movie
    // playing.
    gSystemHooks.moviePlaying = [] { return true; };
    AltReturn();
    EXPECT_FALSE(gDisplay.fullScreen);
    EXPECT_FALSE(SetDisplayMode(true));
    gSystemHooks.moviePlaying = nullptr;

    EXPECT_TRUE(SetDisplayMode(true));
    EXPECT_FALSE(SetDisplayMode(true)); // already full screen
    EXPECT_EQ(gConfig.displayMode, 1);
}

TEST_F(DisplayMode, FailedEntryStaysWindowedAndStillRecordsTheMode)
{
    ASSERT_TRUE(OpenDisplayDriver());
    backend.failFullScreen = true;
    // Set to 1 beforehand so that the 0 below proves the mode was written. The true result only
    // says the request was not refused; whether full screen was reached has to be read from
    // gDisplay.fullScreen.
    gConfig.displayMode = 1;
    EXPECT_TRUE(SetDisplayMode(true));
    EXPECT_FALSE(gDisplay.fullScreen);
    EXPECT_EQ(gConfig.displayMode, 0);
}

TEST_F(DisplayMode, ClosingInExclusiveModeRestoresTheDesktopModeFirst)
{
    int stopped = 0;
    // A lambda without captures cannot reach the local count, so it goes through this static
    // pointer. Both hooks add to the same count, hence the 2 expected below.
    static int* counter;
    counter = &stopped;
    gSystemHooks.stopMovie = [] { ++*counter; };
    gSystemHooks.releaseSoundDevice = [] { ++*counter; };
    backend.fullScreenModes = FullScreen32;
    ASSERT_TRUE(OpenDisplayDriver());
    ASSERT_TRUE(SetDisplayMode(true));
    EXPECT_TRUE(backend.displayModeChanged);

    Event(eEventType::CloseRequest);
    EXPECT_FALSE(PumpMessages(AccelReading, false));
    EXPECT_FALSE(backend.displayModeChanged);
    EXPECT_FALSE(backend.windowOpen);
    EXPECT_FALSE(gDisplay.fullScreen);
    EXPECT_EQ(stopped, 2);
    EXPECT_TRUE(gInput.quit);
    PostCloseRequest(); // no window: nothing is posted
    Pump();
}

TEST_F(DisplayMode, VideoMemoryIsTheDriverFigurePlusTheDesktopSurface)
{
    EXPECT_EQ(VideoMemorySize(), 0u);
    ASSERT_TRUE(OpenDisplayDriver());
    // Set after the driver was opened, so the figure must be read at the time of the call. The sum
    // is 1000 + 5,242,880 = 5,243,880 bytes, at four bytes per desktop pixel.
    backend.videoMemory = 1000;
    EXPECT_EQ(VideoMemorySize(), 1000u + 1280u * 1024u * 4u);
}

// Adds an 800 x 600 canvas of three bytes per pixel, blue first, cleared so that pixels a test
// does not set are black. The canvas is freed before the base fixture is torn down.
class Presentation : public DisplayMode
{
  protected:
    void SetUp() override
    {
        DisplayMode::SetUp();
        ASSERT_TRUE(gScreenCanvas.Create());
        std::memset(gScreenCanvas.header.pixels, 0, 800 * 600 * 3);
    }
    void TearDown() override
    {
        gScreenCanvas.Free();
        DisplayMode::TearDown();
    }
    void SetPixel(int x, int y, uint8_t b, uint8_t g, uint8_t r)
    {
        // Rows follow each other without padding: pixel (10, 20) starts at byte (20 * 800 + 10) *
        // 3 = 48030. Nothing checks the range, so x must stay within 0 to 799 and y within 0 to
        // 599.
        uint8_t* p = gScreenCanvas.header.pixels + (y * 800 + x) * 3;
        p[0] = b;
        p[1] = g;
        p[2] = r;
    }
};

TEST_F(Presentation, ExclusiveModesConvertEveryPixelIntoTheSurface)
{
    // The first and last pixels show that the whole canvas is converted; the third has three
    // different channel values, so swapped channels would be noticed.
    SetPixel(0, 0, 0, 0, 255);     // pure red
    SetPixel(799, 599, 255, 0, 0); // pure blue
    SetPixel(10, 20, 0x12, 0x34, 0x56);
    const struct
    {
        uint32_t mode;
        int depth;
    } cases[] = {{FullScreen16, 16}, {FullScreen24, 24}, {FullScreen32, 32}};
    for (const auto& c : cases)
    {
        backend.fullScreenModes = c.mode;
        ASSERT_TRUE(OpenDisplayDriver());
        ASSERT_TRUE(SetDisplayMode(true));
        uint64_t before = backend.surfacesPresented;
        Present();
        ASSERT_EQ(backend.surfacesPresented, before + 1);
        // Fetched after Present, because the surface and its pitch belong to the mode just
        // entered. The pitch is in bytes and need not equal the width times the pixel size.
        const uint8_t* s = backend.surface.data();
        int pitch = backend.surfacePitch;
        int bytes = c.depth / 8;
        auto at = [&](int x, int y) { return s + y * pitch + x * bytes; };
        if (c.depth == 16)
        {
            uint16_t red, blue, mixed;
            std::memcpy(&red, at(0, 0), 2);
            std::memcpy(&blue, at(799, 599), 2);
            std::memcpy(&mixed, at(10, 20), 2);
            // Five bits of red, six of green and five of blue, from the top down. The mixed pixel
            // keeps 10, 13 and 2 of its channels, which gives 0x5000 + 0x01A0 + 0x0002 = 0x51A2.
            EXPECT_EQ(red, 0xF800);
            EXPECT_EQ(blue, 0x001F);
            EXPECT_EQ(mixed, ((0x56 >> 3) << 11) | ((0x34 >> 2) << 5) | (0x12 >> 3));
        }
        else
        {
            EXPECT_EQ(at(0, 0)[2], 255);
            EXPECT_EQ(at(0, 0)[0], 0);
            EXPECT_EQ(at(799, 599)[0], 255);
            EXPECT_EQ(at(10, 20)[1], 0x34);
            if (c.depth == 32)
            {
                EXPECT_EQ(at(10, 20)[3], 0);
            }
        }
        ASSERT_TRUE(SetDisplayMode(false));
    }
}

TEST_F(Presentation, WindowedAndDesktopFullScreenShowTheCanvasAsItIs)
{
    SetPixel(3, 4, 1, 2, 3);
    Present();
    ASSERT_EQ(backend.lastFrame.size(), 800u * 600u * 3u);
    // Byte (4 * 800 + 3) * 3 + 2 = 9611 is the red of pixel (3, 4).
    EXPECT_EQ(backend.lastFrame[(4 * 800 + 3) * 3 + 2], 3);

    ASSERT_TRUE(OpenDisplayDriver());
    ASSERT_TRUE(SetDisplayMode(true));
    // A new value, so that the frame left from the windowed Present cannot pass the check.
    SetPixel(3, 4, 9, 9, 9);
    Present();
    EXPECT_EQ(backend.lastFrame[(4 * 800 + 3) * 3 + 2], 9);
    EXPECT_EQ(backend.surfacesPresented, 0u);
}

TEST_F(Presentation, ExposureRepaintsUnlessAMoviePlays)
{
    uint64_t before = backend.framesPresented;
    Event(eEventType::Exposed);
    Pump();
    EXPECT_EQ(backend.framesPresented, before + 1);

    gSystemHooks.moviePlaying = [] { return true; };
    Event(eEventType::Exposed);
    Pump();
    // Called directly as well: Present itself must hold back during a movie, not just the repaint
    // on exposure.
    Present();
    EXPECT_EQ(backend.framesPresented, before + 1);
}

TEST_F(DisplayMode, AltF4ClosesTheWindowButF4AloneDoesNot)
{
    Key(KeyF1 + 3);
    EXPECT_TRUE(PumpMessages(AccelReading, false));
    // KeyF1 + 3 is F4. Shift held along with Alt makes it a different shortcut, so the program
    // goes on.
    Key(KeyF1 + 3, ModAlt | ModShift);
    EXPECT_TRUE(PumpMessages(AccelReading, false));
    Key(KeyF1 + 3, ModAlt);
    // This result is left unchecked; the quit has to show by the second pump at the latest.
    PumpMessages(AccelReading, false);
    EXPECT_FALSE(PumpMessages(AccelReading, false));
    EXPECT_TRUE(gInput.quit);
}

TEST_F(DisplayMode, WindowHasTheProgramsIcon)
{
    // Asserted rather than expected, because the checks below index into the icon.
    ASSERT_EQ(backend.iconWidth, 64);
    ASSERT_EQ(backend.iconHeight, 64);
    ASSERT_EQ(backend.icon.size(), 64u * 64u);
    // Opaque inside, clear at the rounded corners, and not of one colour.
    EXPECT_EQ(backend.icon[32 * 64 + 32] >> 24, 0xFFu);
    // The top byte of a pixel is its alpha, and the index is y * 64 + x. The last check masks
    // alpha out, so it compares only the colours of pixels (10, 10) and (22, 32).
    EXPECT_EQ(backend.icon[0] >> 24, 0u);
    EXPECT_NE(backend.icon[10 * 64 + 10] & 0xFFFFFF, backend.icon[32 * 64 + 22] & 0xFFFFFF);
}
