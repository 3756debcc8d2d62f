// The message window on the headless platform: typing per frame, clicks, the two-box
// modes, system mode, automatic advance, skipping and the novel page.
#include "text/TextWindowFixture.h"

#include "sound/Sound.h"
#include "tools/synth/OggEncode.h"

#include <cstring>

namespace
{

// 20 full-width characters: あいうえおかきくけこさしすせそたちつてと
const char* const Line20 = "\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8\x82\xA9\x82\xAB\x82\xAD\x82\xAF\x82\xB1"
                           "\x82\xB3\x82\xB5\x82\xB7\x82\xB9\x82\xBB\x82\xBD\x82\xBF\x82\xC2\x82\xC4\x82\xC6";

// Looks for a non-zero colour byte in the half-open rectangle, clipped at the image's right and
// bottom edges; x0 and y0 must not be negative. Byte 0 of a pixel is its alpha and is ignored, so
// the novel page's dark but empty sheet does not count as ink.
bool HasInk(const cSprite& s, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    for (int32_t y = y0; y < y1 && y < s.header.height; ++y)
        for (int32_t x = x0; x < x1 && x < s.header.width; ++x)
        {
            const uint8_t* p = s.header.pixels + (size_t(y) * s.header.width + x) * 4;
            if (p[1] | p[2] | p[3]) return true;
        }
    return false;
}

} // namespace

using MsgWindow = cTextWindowFixture;

TEST_F(MsgWindow, TypingFollowsTheBudgetFrameByFrame)
{
    gConfig.textSpeed = 5;
    const uint32_t start = Now();
    std::vector<std::pair<uint32_t, int32_t>> frames;
    backend.probe = [&](const uint8_t*, uint32_t now)
    { frames.emplace_back(now - start, TextBoxA().typing.position); };
    // Queued before the call because ShowTextLine blocks until the line is done; the same order
    // holds for the input in the tests below.
    ClickAt(start + 3000);
    ShowTextLine(Line20);
    // Guards the loop below, which would pass without checking anything if no frames had been
    // seen.
    ASSERT_GT(frames.size(), 30u);
    // 40 bytes at 60 a second: about 667 ms; the position trails the budget by a few bytes.
    int32_t last = 0;
    uint32_t doneAt = 0;
    for (const auto& [t, pos] : frames)
    {
        EXPECT_GE(pos, last);
        // 60 bytes a second is 6 per 100 ms: at t = 333 the budget is 1998 / 100 = 19, so a
        // position from 15 to 20 is accepted.
        const int32_t budget = int32_t(t * 6 / 100);
        if (pos < 40)
        {
            EXPECT_LE(pos, budget + 1) << t;
            EXPECT_GE(pos, budget - 4) << t;
        }
        else if (!doneAt)
            doneAt = t;
        last = pos;
    }
    EXPECT_GE(doneAt, 640u);
    EXPECT_LE(doneAt, 720u);
    EXPECT_GE(Now() - start, 3000u) << "the line waits for the click";
}

TEST_F(MsgWindow, ClickCompletesTypingWithoutAdvancing)
{
    gConfig.textSpeed = 0; // 10 bytes a second: 4 s for the line
    const uint32_t start = Now();
    uint32_t completedAt = 0;
    backend.probe = [&](const uint8_t*, uint32_t now)
    {
        // The typing text is emptied once the line is complete, so the first frame that finds it
        // empty gives the time of completion.
        if (!completedAt && TextBoxA().typing.text.empty()) completedAt = now - start;
    };
    // Left alone, typing would take until 4000 ms. The click at 200 has to finish the text and the
    // one at 1500 has to end the wait; neither may do both.
    ClickAt(start + 200);
    ClickAt(start + 1500);
    ShowTextLine(Line20);
    EXPECT_GE(completedAt, 200u);
    EXPECT_LT(completedAt, 260u);
    EXPECT_GE(Now() - start, 1500u) << "the first click only completed the text";
    EXPECT_LT(Now() - start, 1600u);
}

TEST_F(MsgWindow, DecideKeyEndsTheWait)
{
    const uint32_t start = Now();
    // Even at 10 bytes a second the single letter is typed after about 100 ms, so the key meets a
    // finished line and ends the wait rather than the typing.
    KeyAt(start + 2000, mPlatform::KeyReturn);
    ShowTextLine("a");
    EXPECT_GE(Now() - start, 2000u);
    EXPECT_LT(Now() - start, 2100u);
}

TEST_F(MsgWindow, NameAndFaceGoBeforeTheFirstColon)
{
    WriteSolid("face_Kei.png", 200, 200, 255, 0, 0);
    ClickAt(Now() + 2000);
    ShowTextLine("Kei:one:two");
    const cMsgBox& a = TextBoxA();
    // Text beside a face starts 200 pixels further right than the 16 of a line without a name,
    // which is the width of the face image.
    EXPECT_EQ(a.renderer.left, 216);
    EXPECT_EQ(a.x, 24);
    EXPECT_EQ(a.y, 380);
    // Pixel (10, 10) lies inside the face area. Its bytes are alpha, blue, green and red, so a
    // blue byte of 0 tells the red face from the white canvas, where it is 255.
    const uint8_t* face = a.image.header.pixels + (size_t(10) * kBoxWidth + 10) * 4;
    EXPECT_EQ(face[0], 255);
    EXPECT_EQ(face[3], 255) << "red face";
    EXPECT_EQ(face[1], 0);
    // "one:two" is typed: 7 half-width glyphs from x = 216.
    EXPECT_EQ(a.renderer.x, 216 + 7 * 14);

    // A missing face leaves the white canvas.
    ClickAt(Now() + 2000);
    ShowTextLine("Nobody:x");
    const uint8_t* white = TextBoxA().image.header.pixels + (size_t(10) * kBoxWidth + 10) * 4;
    EXPECT_EQ(white[0], 255);
    EXPECT_EQ(white[1], 255);

    // No colon: no name, no face, the wide rectangle.
    ClickAt(Now() + 2000);
    ShowTextLine("plain");
    EXPECT_EQ(TextBoxA().renderer.left, 16);
    // An alpha of 0 shows that not even the white canvas of the previous line is left behind.
    EXPECT_EQ(TextBoxA().image.header.pixels[(size_t(10) * kBoxWidth + 10) * 4], 0);
}

TEST_F(MsgWindow, SpeakersWhoseNamesHoldA5CTrailByteGetTheirFaces)
{
    // ソ, 十, 表, 能 and 予: their second byte is 0x5C, the backslash.
    const char* const names[] = {"\x83\x5C\x83\x89", "\x8F\x5C", "\x95\x5C", "\x94\x5C\x93\x6F", "\x97\x5C"};
    // The file name carries the same bytes as the speaker's name. Taking 0x5C for a folder
    // separator would split the character and miss the image, leaving the white canvas.
    for (const char* name : names)
    {
        WriteSolid(std::string("face_") + name + ".png", 200, 200, 255, 0, 0);
        ClickAt(Now() + 2000);
        ShowTextLine((std::string(name) + ":line").c_str());
        const uint8_t* face = TextBoxA().image.header.pixels + (size_t(10) * kBoxWidth + 10) * 4;
        EXPECT_EQ(face[1], 0) << "red face for " << name;
    }
    // A real separator still keeps a name from reaching into another folder.
    WriteSolid("face_a/b.png", 200, 200, 255, 0, 0);
    // Both spellings would reach the image just written if they were used as paths: the second
    // becomes "face_a\..\face_a\b.png", which leads back to face_a/b.png. The canvas has to stay
    // white for both.
    for (const char* name : {"a/b", "a\\..\\face_a\\b"})
    {
        ClickAt(Now() + 2000);
        ShowTextLine((std::string(name) + ":line").c_str());
        const uint8_t* face = TextBoxA().image.header.pixels + (size_t(10) * kBoxWidth + 10) * 4;
        EXPECT_EQ(face[1], 255) << "white canvas for " << name;
    }
}

TEST_F(MsgWindow, DualModeTypesTheSecondLineWithoutAClick)
{
    SetWindowMode(kWindowDual);
    const uint32_t start = Now();
    // This one click serves both lines: the first must return before it is due, so it is still
    // there to end the second.
    ClickAt(start + 3000);
    ShowTextLine("A:first");
    EXPECT_LT(Now() - start, 3000u) << "the first line of a pair does not wait";
    EXPECT_EQ(GetWindowMode(), kWindowDualSecond);
    EXPECT_FALSE(IsPageStart());
    ShowTextLine("B:second");
    EXPECT_GE(Now() - start, 3000u);
    EXPECT_EQ(GetWindowMode(), kWindowAdv);
    EXPECT_EQ(TextBoxA().y, 380);
    EXPECT_EQ(TextBoxB().y, 24);
    EXPECT_EQ(TextBoxB().renderer.right, 534);
    // The two boxes mirror each other: text runs from 216 to 734 in box A and from 16 to 534 in
    // box B, 518 pixels in each.
    EXPECT_TRUE(HasInk(TextBoxA().image, 216, 16, 734, 60));
    EXPECT_TRUE(HasInk(TextBoxB().image, 16, 16, 534, 60));
    EXPECT_EQ(FrontTextBox(), 1);
}

TEST_F(MsgWindow, MultiModeTypesBothBoxesTogetherAndLeftRightChooseTheFront)
{
    SetWindowMode(kWindowMulti);
    const uint64_t framesBefore = backend.framesPresented;
    ShowTextLine("A:left line");
    EXPECT_EQ(backend.framesPresented, framesBefore) << "the first line is only stored";
    EXPECT_EQ(TextBoxA().typing.text, "left line");
    EXPECT_EQ(GetWindowMode(), kWindowMultiSecond);

    const uint32_t start = Now();
    std::vector<std::pair<int32_t, int32_t>> progress;
    int32_t frontSeen = -1;
    backend.probe = [&](const uint8_t*, uint32_t now)
    {
        progress.emplace_back(TextBoxA().typing.position, TextBoxB().typing.position);
        // Samples the front box once, after the Left key at 2000 has taken effect and before the
        // click at 2500 ends the line; -1 means not sampled yet.
        if (now - start > 2200 && frontSeen < 0) frontSeen = FrontTextBox();
    };
    // At 10 bytes a second the longer line, "right line", takes one second. That is slow enough to
    // catch both boxes partway and still done before the key at 2000.
    gConfig.textSpeed = 0;
    KeyAt(start + 2000, mPlatform::KeyLeft);
    ClickAt(start + 2500);
    ShowTextLine("B:right line");
    EXPECT_EQ(GetWindowMode(), kWindowAdv);
    EXPECT_EQ(frontSeen, 0) << "Left brought box A to the front";
    // Both boxes advance in step.
    bool bothMoved = false;
    // Positions 3 to 8 lie strictly inside the 9 bytes of "left line", so equal values there mean
    // shared progress and not two boxes that are both unstarted or finished.
    for (const auto& [a, b] : progress)
        if (a > 2 && a < 9 && a == b) bothMoved = true;
    EXPECT_TRUE(bothMoved);
    EXPECT_EQ(TextBoxA().y, 24);
    EXPECT_EQ(TextBoxB().y, 24);
    EXPECT_EQ(TextBoxA().renderer.left, 16);
    EXPECT_EQ(TextBoxA().renderer.right, 534);
}

TEST_F(MsgWindow, SystemModeShowsNothing)
{
    SetWindowMode(kWindowSystem);
    const uint64_t framesBefore = backend.framesPresented;
    // No input is queued, so the call has to return by itself; the line is still recorded whole,
    // with its name and colon.
    ShowTextLine("Kei:hidden text");
    EXPECT_EQ(backend.framesPresented, framesBefore);
    EXPECT_TRUE(TextBoxA().typing.text.empty());
    ASSERT_EQ(RecordedTextLines().size(), 1u);
    EXPECT_EQ(RecordedTextLines()[0], "Kei:hidden text");
}

TEST_F(MsgWindow, AutoModeAdvancesAfterTheConfiguredTime)
{
    struct sCase
    {
        int32_t autoSpeed;
        uint32_t limit;
    };
    // A hand-edited configuration may hold any value: past the slider's ends the limit is
    // clamped at 0, and values whose product overflows 32 bits are no different.
    const sCase cases[] = {{5, 3500}, {0, 7000},  {9, 700},     {10, 0},
                           {12, 0},   {-3, 9100}, {3067803, 0}, {INT32_MAX, 0}};
    for (const sCase& c : cases)
    {
        gConfig.autoSpeed = c.autoSpeed;
        gConfig.textSpeed = 10;
        gInput.readMode = ReadAuto;
        uint32_t typedAt = 0;
        backend.probe = [&](const uint8_t*, uint32_t now)
        {
            if (!typedAt && TextBoxA().typing.text.empty()) typedAt = now;
        };
        ShowTextLine("a");
        ASSERT_NE(typedAt, 0u);
        const uint32_t waited = Now() - typedAt;
        // The end of typing is noticed only when a frame is presented, so the measured wait may
        // come out slightly shorter than the limit.
        EXPECT_GE(waited + 17, c.limit) << c.autoSpeed;
        EXPECT_LE(waited, c.limit + 40) << c.autoSpeed;
        EXPECT_EQ(gInput.readMode, ReadAuto);
    }
}

// A voice longer than the auto time holds the line until it has been heard out.
TEST_F(MsgWindow, AutoModeWaitsForTheVoiceToEnd)
{
    ASSERT_TRUE(StartSound());
    // Five seconds of sound, longer than the 3500 ms that autoSpeed 5 would wait, so a total near
    // 5000 can only come from the voice.
    const std::vector<uint8_t> ogg =
        mSynth::EncodeOgg(mSynth::Tone(300, 8000, 5 * 22050, 1, 22050), 1, 22050);
    temp.Write("data/voice/long.ogg", std::string(ogg.begin(), ogg.end()));
    gConfig.autoSpeed = 5;
    gConfig.textSpeed = 10;
    gInput.readMode = ReadAuto;
    const uint32_t start = Now();
    ASSERT_TRUE(PlayVoice("long.ogg"));
    ShowTextLine("Kei:a");
    const uint32_t waited = Now() - start;
    EXPECT_GE(waited, 5000u);
    EXPECT_LE(waited, 5040u);
    ShutdownSound();
}

TEST_F(MsgWindow, SkippingShowsTheLineInOneFrameAndEndsTheCrossfade)
{
    StartCrossfade(5000);
    // Makes sure a fade is really running; otherwise the check after the line would prove nothing.
    ASSERT_TRUE(IsCrossfading());
    gInput.readMode = ReadSkip;
    const uint64_t framesBefore = backend.framesPresented;
    ShowTextLine(Line20);
    EXPECT_EQ(backend.framesPresented - framesBefore, 1u);
    EXPECT_TRUE(TextBoxA().typing.text.empty());
    EXPECT_FALSE(IsCrossfading());
    EXPECT_TRUE(HasInk(TextBoxA().image, 16, 16, 734, 60));
}

TEST_F(MsgWindow, NovelPageAccumulatesLinesUntilAPageBreak)
{
    SetWindowMode(kWindowNovel);
    EXPECT_FALSE(IsPageStart());
    gInput.readMode = ReadSkip;
    ShowTextLine(Line20);
    ShowTextLine("Kei:hello");
    cNovelBox& page = TextPage();
    // Stops the test here if the sheet was not created, since the checks below read its pixels
    // directly.
    ASSERT_NE(page.page.header.pixels, nullptr);
    // The first line fills row 40..62, the name line row 68..90 and the text the next.
    EXPECT_TRUE(HasInk(page.page, 40, 40, 600, 62));
    EXPECT_TRUE(HasInk(page.page, 18, 68, 40, 90)) << "the name hangs in the margin";
    EXPECT_TRUE(HasInk(page.page, 18, 96, 40, 118)) << "so does the opening bracket";
    // Three rows of 28 are used up: the first line, the name and its text, so the next line starts
    // at y = 124.
    EXPECT_EQ(page.renderer.y, 40 + 3 * 28);
    // The sheet darkens the stage: alpha 127 where nothing is written.
    EXPECT_EQ(page.page.header.pixels[(size_t(470) * kPageWidth + 630) * 4], 127);

    ClearText();
    // The reference still names the same page object, so its state can be followed through the
    // break and the next line.
    EXPECT_FALSE(page.Open()) << "a page break takes the sheet away";
    EXPECT_EQ(page.renderer.y, 40);
    ShowTextLine("again");
    EXPECT_TRUE(HasInk(page.page, 40, 40, 600, 62));
    // The old name and text rows have to be empty, which shows that the sheet starts afresh when
    // it opens again.
    EXPECT_FALSE(HasInk(page.page, 40, 68, 600, 150));
}

TEST_F(MsgWindow, VerticalPageWritesColumnsFromTheRight)
{
    SetWindowMode(kWindowNovel2);
    gInput.readMode = ReadSkip;
    ShowTextLine(Line20); // 17 characters fill the first column
    cNovelBox& page = TextPage();
    EXPECT_EQ(page.renderer.vertical, 1);
    EXPECT_EQ(page.renderer.shadow, 1);
    EXPECT_TRUE(HasInk(page.page, 578, 40, 600, 440));
    // The other 3 of the 20 characters go into the second column, 28 pixels to the left of the
    // first.
    EXPECT_TRUE(HasInk(page.page, 550, 40, 572, 120));
    EXPECT_EQ(page.renderer.x, 600 - 2 * 28) << "the line end starts a new column";
}

TEST_F(MsgWindow, PageStartFollowsTheMode)
{
    struct sCase
    {
        uint8_t mode;
        bool start;
    };
    // Only lines that begin a fresh window count as a page start; the novel modes and the second
    // line of a pair do not.
    const sCase cases[] = {{kWindowAdv, true},          {kWindowNovel, false},      {kWindowNovel2, false},
                           {kWindowDual, true},         {kWindowDualSecond, false}, {kWindowMulti, true},
                           {kWindowMultiSecond, false}, {kWindowSystem, true}};
    for (const sCase& c : cases)
    {
        SetWindowMode(c.mode);
        EXPECT_EQ(IsPageStart(), c.start) << int(c.mode);
        EXPECT_EQ(GetPageStartMode(), c.mode);
    }
}

TEST_F(MsgWindow, WindowStyleSetsTheTint)
{
    struct sCase
    {
        int32_t style, stored, r, g, b;
    };
    // The tinted styles come first, so style 1 has to clear the tint left by style 3. The unknown
    // styles 0 and 9 are stored as 1.
    const sCase cases[] = {
        {2, 2, -22, -16, 0}, {3, 3, 0, -15, -20}, {1, 1, 0, 0, 0}, {0, 1, 0, 0, 0}, {9, 1, 0, 0, 0}};
    for (const sCase& c : cases)
    {
        SetWindowStyle(c.style);
        EXPECT_EQ(GetWindowStyle(), c.stored);
        EXPECT_EQ(gStage.tint[0], c.r);
        EXPECT_EQ(gStage.tint[1], c.g);
        EXPECT_EQ(gStage.tint[2], c.b);
    }
}

TEST_F(MsgWindow, TimedWaitKinds)
{
    uint32_t start = Now();
    TimedWait(500);
    EXPECT_GT(Now() - start, 500u);
    EXPECT_LT(Now() - start, 560u);

    start = Now();
    ClickAt(start + 300);
    TimedWait(5000); // an action ends it early
    EXPECT_LT(Now() - start, 360u);

    start = Now();
    TimedWait(0); // no cross-fade: at once
    EXPECT_LT(Now() - start, 40u);

    start = Now();
    ClickAt(start + 800);
    // A negative time sets no limit, so only the queued click can end this wait.
    TimedWait(-1);
    EXPECT_GE(Now() - start, 800u);
    EXPECT_LT(Now() - start, 860u);

    gConfig.noEffects = 1;
    start = Now();
    TimedWait(3000);
    EXPECT_LT(Now() - start, 40u) << "no effects: nothing waits outside system mode";
    // With the same setting still on, system mode has to wait its full time.
    SetWindowMode(kWindowSystem);
    start = Now();
    TimedWait(300);
    EXPECT_GT(Now() - start, 300u);
}

TEST_F(MsgWindow, QuitEndsEveryLoop)
{
    // The backend asks to quit after five more frames, too few to type 40 bytes. With no click
    // queued, the quit is the only way out of the call.
    backend.frameLimit = backend.framesPresented + 5;
    EXPECT_TRUE(ShowTextLine(Line20));
    EXPECT_TRUE(gInput.quit);
    EXPECT_FALSE(TextBoxA().typing.text.empty()) << "typing stopped where it was";
}

TEST_F(MsgWindow, LinesBeforeTheWindowIsUpAreOnlyRecorded)
{
    ResetTextWindow();
    SetWindowMode(kWindowDual);
    // Neither line may wait, as no input is queued. The mode still steps through the pair, from
    // the first line to the second and then back to kWindowAdv.
    const uint64_t framesBefore = backend.framesPresented;
    ShowTextLine("one");
    ShowTextLine("two");
    EXPECT_EQ(backend.framesPresented, framesBefore);
    EXPECT_EQ(RecordedTextLines().size(), 2u);
    EXPECT_EQ(GetWindowMode(), kWindowAdv);
}

TEST_F(MsgWindow, OtherActionsGoToTheSystemDispatcher)
{
    // Shift+Home asks for the title: the wait ends at once and the scenario is abandoned.
    const uint32_t start = Now();
    KeyAt(start + 500, mPlatform::KeyHome, mPlatform::ModShift);
    // A fallback: if the title request did not end the wait, this click would, and the time check
    // below would fail instead of the test hanging.
    ClickAt(start + 3000);
    ShowTextLine("a");
    EXPECT_TRUE(gApp.restartRequested);
    EXPECT_LT(Now() - start, 600u);
}

TEST_F(MsgWindow, StateIconsShowTheReadMode)
{
    using tRgb = std::array<uint8_t, 3>;
    WriteSolid("sys_state_auto.png", 10, 10, 0, 255, 0);
    WriteSolid("sys_state_skip.png", 10, 10, 0, 0, 255);
    SetWindowStyle(1); // loads the window images anew
    // A speed of 10 makes the automatic wait 0 ms, so the line ends without a click.
    gConfig.autoSpeed = 10;
    gInput.readMode = ReadAuto;
    ShowTextLine("a");
    EXPECT_EQ(FramePixel(0, 0), (tRgb{0, 255, 0}));
    EXPECT_EQ(FramePixel(9, 9), (tRgb{0, 255, 0}));

    SetWindowMode(kWindowNovel); // the page loads its own copies
    gInput.readMode = ReadSkip;
    ShowTextLine("b");
    EXPECT_EQ(FramePixel(639, 479), (tRgb{0, 0, 255})) << "the page icon's corner is at (640, 480)";
    // The 10 x 10 icon covers 630 to 639 across and 470 to 479 down, so column 629 is the first
    // one outside it.
    EXPECT_EQ(FramePixel(630, 470), (tRgb{0, 0, 255}));
    EXPECT_NE(FramePixel(629, 470), (tRgb{0, 0, 255}));
}
