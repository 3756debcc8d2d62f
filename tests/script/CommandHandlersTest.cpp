// The stage and effect commands, run through the dispatcher on the headless platform.
#include "script/Commands.h"

#include "app/Input.h"
#include "script/ExecPath.h"
#include "stage/StageFixture.h"
#include "stage/Stage.h"

#include <string>
#include <vector>

namespace
{

// The pictures differ in size and colour, so a layer's position or a single pixel tells which of
// them a command has put on the stage.
class CommandHandlers : public cStageFixture
{
  protected:
    void SetUp() override
    {
        cStageFixture::SetUp();
        // Two full-screen backgrounds, then two characters: a is red and 300 x 500, b is green and
        // 100 x 100. The expected positions and pixels below follow from these sizes and colours,
        // so changing one here changes those numbers too.
        WriteSolid("bg", 800, 600, 10, 10, 10);
        WriteSolid("sky", 800, 600, 0, 0, 200);
        WriteSolid("a", 300, 500, 200, 0, 0);
        WriteSolid("b", 100, 100, 0, 200, 0);
    }

    static bool Run(const char* name, const char* arguments) { return DispatchCommand(name, arguments); }
    // There is no range check: i must lie between 0 and kLayerCount - 1.
    static const mAnime::cAnimeData& Layer(int i) { return gStage.layers[i]; }
    // The name alone decides. A failed load can leave a name behind without pixels, so the failure
    // test looks at the pixels and the name directly.
    static bool Holds(int i) { return Layer(i).name[0] != 0; }
};

TEST_F(CommandHandlers, ImgLinesChangeTheLayers)
{
    // Command names match letter case, so the line is refused before it can touch layer 1.
    EXPECT_FALSE(Run("IMG", "1 a.png"));
    EXPECT_FALSE(Holds(1));

    ASSERT_TRUE(Run("img", "1 a.png#2"));
    EXPECT_STREQ(Layer(1).name, "a.png");
    EXPECT_EQ(Layer(1).section, 2);
    // With no position words the slot decides: the 300 wide picture is centred on x = 200 (200 -
    // 150 = 50) and stands on the bottom edge (600 - 500 = 100).
    EXPECT_EQ(Layer(1).x, 50);
    EXPECT_EQ(Layer(1).y, 100);

    // "#3" alone switches the section of what the layer holds.
    ASSERT_TRUE(Run("img", "1 #3"));
    EXPECT_STREQ(Layer(1).name, "a.png");
    EXPECT_EQ(Layer(1).section, 3);

    // "-5" does not begin with a digit: x stays where the slot put it; y is set.
    ASSERT_TRUE(Run("img", "2 b.png -5 10"));
    // Slot 2 has its centre at x = 400, and b.png is 100 wide, which gives 350.
    EXPECT_EQ(Layer(2).x, 400 - 50);
    EXPECT_EQ(Layer(2).y, 10);
    ASSERT_TRUE(Run("img", "3 b.png 7 8"));
    EXPECT_EQ(Layer(3).x, 7);
    EXPECT_EQ(Layer(3).y, 8);

    // One word removes that layer only.
    ASSERT_TRUE(Run("img", "3"));
    EXPECT_FALSE(Holds(3));
    EXPECT_TRUE(Holds(1));
    EXPECT_TRUE(Holds(2));

    // A background removes every character first; a character leaves the others alone.
    ASSERT_TRUE(Run("img", "0 bg.png"));
    EXPECT_TRUE(Holds(0));
    EXPECT_FALSE(Holds(1));
    EXPECT_FALSE(Holds(2));
    ASSERT_TRUE(Run("img", "3 b.png"));
    EXPECT_TRUE(Holds(0));

    // No words removes everything.
    ASSERT_TRUE(Run("img", ""));
    for (int i = 0; i < kLayerCount; ++i)
        EXPECT_FALSE(Holds(i)) << i;
}

TEST_F(CommandHandlers, ImgFailsWhenTheLayerCannotBeLoaded)
{
    // Layer 4 first holds a good picture, so the null pixels afterwards show that a failed load
    // drops the old picture instead of keeping it.
    ASSERT_TRUE(Run("img", "4 b.png"));
    EXPECT_FALSE(Run("img", "4 missing.png 5 5"));
    EXPECT_EQ(Layer(4).base.header.pixels, nullptr);
    EXPECT_NE(Layer(4).x, 5); // the line stopped before the position
    // A layer number past the end and a negative one are both refused. The line after them asks
    // for an animation definition, which fails like a missing picture.
    EXPECT_FALSE(Run("img", "10 b.png"));
    EXPECT_FALSE(Run("img", "-1 b.png"));
    EXPECT_FALSE(Run("img", "2 nothing.img"));
    // An over-long name is cut, not overrun.
    EXPECT_FALSE(Run("img", ("2 " + std::string(600, 'x')).c_str()));
    // The name stays in the layer although the load failed: 600 characters are cut to 259, which
    // leaves one byte of a 260 byte field for the ending zero.
    EXPECT_EQ(std::string(Layer(2).name), std::string(259, 'x'));
}

TEST_F(CommandHandlers, FadeTimes)
{
    struct sCase
    {
        const char* name;
        const char* arguments;
        uint32_t duration;
    };
    // A time that is missing, zero or negative becomes 500 ms. For fadeout a leading number is the
    // time, and any other first word is the new background with the time after it, so "800" and
    // "sky.png 800" both give 800.
    const sCase cases[] = {
        {"fade", "", 500},           {"fade", "0", 500},      {"fade", "-5", 500},
        {"fade", "1200", 1200},      {"fadeout", "800", 800}, {"fadeout", "sky.png 800", 800},
        {"fadeout", "sky.png", 500}, {"fadeout", "", 500},
    };
    for (const sCase& c : cases)
    {
        ASSERT_TRUE(Run(c.name, c.arguments)) << c.name << " " << c.arguments;
        // The fade runs on after the command returns, so the duration is read from the stage at
        // once and no row has to wait for its fade to end.
        EXPECT_EQ(gStage.fadeDuration, c.duration) << c.name << " " << c.arguments;
    }
}

TEST_F(CommandHandlers, FadeoutClearsTheStageToOneBackground)
{
    ASSERT_TRUE(Run("img", "0 bg.png"));
    ASSERT_TRUE(Run("img", "1 a.png"));
    ASSERT_TRUE(Run("fadeout", "800"));
    // With no picture named, layer 0 becomes a plain colour instead of a file. The three
    // components joined by OR are 0 only if each one is 0, which is black.
    EXPECT_EQ(Layer(0).colourFlag, 1);
    EXPECT_EQ(Layer(0).colour[0] | Layer(0).colour[1] | Layer(0).colour[2], 0);
    EXPECT_FALSE(Holds(1));
    // The fade starts from the scene as it stood before the line.
    EXPECT_EQ(PixelOf(gSnapshotCanvas.header.pixels, 200, 300), (RGB{200, 0, 0}));

    ASSERT_TRUE(Run("fadeout", "sky.png 800"));
    EXPECT_STREQ(Layer(0).name, "sky.png");
    // The clock moves by the whole duration, so the next update shows the new background with
    // nothing of the old scene mixed in.
    backend.Advance(800);
    UpdateStage(false);
    EXPECT_EQ(ScreenPixel(400, 300), (RGB{0, 0, 200}));
}

TEST_F(CommandHandlers, FadeWithoutEffectsChangesThePictureAtOnce)
{
    // With effects switched off the fade line must still bring the new picture to the screen, but
    // no cross-fade may be left running after it.
    gConfig.noEffects = 1;
    ASSERT_TRUE(Run("img", "0 sky.png"));
    ASSERT_TRUE(Run("fade", "1000"));
    EXPECT_FALSE(IsCrossfading());
    UpdateStage(false);
    EXPECT_EQ(ScreenPixel(0, 0), (RGB{0, 0, 200}));
}

TEST_F(CommandHandlers, FlashWords)
{
    ASSERT_TRUE(Run("img", "0 bg.png"));
    // The dark background has to be on the stage before the first flash, because the frame after
    // each flash is compared with it.
    RefreshStage();
    struct sCase
    {
        const char* arguments;
        size_t flashes;
        RGB colour;
    };
    // An unknown colour word falls back to white, colour words ignore letter case, and the count
    // is held to 10, so "20" flashes ten times.
    const sCase cases[] = {
        {"", 1, {255, 255, 255}},           {"RED 3", 3, {255, 0, 0}},       {"20", 10, {255, 255, 255}},
        {"nocolour 2", 2, {255, 255, 255}}, {"skyblue", 1, {142, 208, 255}},
    };
    for (const sCase& c : cases)
    {
        std::vector<RGB> seen;
        // One pixel of each presented frame is kept. A flash is two frames, the colour and then
        // the scene, so "RED 3" must give six entries that begin with red and then (10, 10, 10).
        backend.probe = [&](const uint8_t* frame, uint32_t) { seen.push_back(PixelOf(frame, 3, 3)); };
        ASSERT_TRUE(Run("flash", c.arguments));
        // This one has to be an ASSERT: the next two lines index the vector and must not run when
        // it is too short.
        ASSERT_EQ(seen.size(), c.flashes * 2) << c.arguments;
        EXPECT_EQ(seen[0], c.colour) << c.arguments;
        EXPECT_EQ(seen[1], (RGB{10, 10, 10})) << c.arguments;
    }
}

TEST_F(CommandHandlers, ShakeOptionsChooseDurationAndAxes)
{
    // The frame clock tells the duration; the stage pattern tells the axes.
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
        {
            // The first byte of a pixel holds the low byte of its x and the second that of its y.
            // A sideways shift therefore changes only the first byte, and an up or down shift only
            // the second.
            uint8_t* p = gStageCanvas.header.pixels + (size_t(y) * kScreenWidth + x) * 3;
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
        }
    gConfig.noAnimation = 1; // keep the pattern: nothing recomposes the stage
    gStage.dirty = false;
    // Each frame moves the clock by 10 ms, which sets how exactly the duration can be measured.
    backend.frameMs = 10;
    struct sCase
    {
        const char* option;
        uint32_t durationMs;
        bool horizontal, vertical;
    };
    // Options ignore letter case. An unknown or empty option gives the default of 1000 ms on both
    // axes.
    const sCase cases[] = {
        {"xonly", 1000, true, false}, {"YONLY", 1000, false, true}, {"big", 1500, true, true},
        {"once", 200, true, true},    {"bogus", 1000, true, true},  {"", 1000, true, true},
    };
    for (const sCase& c : cases)
    {
        bool horizontal = false, vertical = false;
        backend.probe = [&](const uint8_t* frame, uint32_t)
        {
            // The samples keep 100 pixels away from the edges, so that whatever a shift leaves
            // along the border is not taken for movement on the other axis. The step of 13 keeps
            // the check cheap.
            for (int y = 100; y < 500; y += 13)
                for (int x = 100; x < 700; x += 13)
                {
                    const uint8_t* p = frame + (size_t(y) * kScreenWidth + x) * 3;
                    // The flags are only ever set, so one displaced frame anywhere in the shake is
                    // enough, and frames at rest do not undo it.
                    horizontal |= p[0] != uint8_t(x);
                    vertical |= p[1] != uint8_t(y);
                }
        };
        const uint32_t start = backend.GetTicks();
        ASSERT_TRUE(Run("shake", c.option));
        const uint32_t took = backend.GetTicks() - start;
        // The loop ends with the first frame past the duration.
        EXPECT_GT(took, c.durationMs) << c.option;
        // Two frames of 10 ms are allowed past the duration, so a shake of 200 ms must take more
        // than 200 and at most 220 ms.
        EXPECT_LE(took, c.durationMs + 20) << c.option;
        EXPECT_EQ(horizontal, c.horizontal) << c.option;
        EXPECT_EQ(vertical, c.vertical) << c.option;
    }
}

TEST_F(CommandHandlers, WipeWordsChooseTimeAndKind)
{
    // The mask rises from 0 in the left column to 255 in the right one (799 * 255 / 799), so the
    // pixel checked at x = 799 lies where the mask is brightest.
    WriteGrey("mask", 800, 600, [](uint32_t x, uint32_t) { return uint8_t(x * 255 / 799); });
    // The stage is drawn before the img line, so the first wipe starts from a picture without the
    // sky.
    RefreshStage();
    ASSERT_TRUE(Run("img", "0 sky.png"));
    backend.frameMs = 50;
    struct sCase
    {
        const char* arguments;
        uint32_t durationMs;
    };
    // A time of 0 counts as the default 500. The kind may follow the time or stand in its place:
    // "mask.png FADE" has no number and so keeps 500.
    for (sCase c : {sCase{"mask.png", 500}, sCase{"mask.png 0", 500}, sCase{"mask.png 1000 fade", 1000},
                    sCase{"mask.png FADE", 500}})
    {
        const uint32_t start = backend.GetTicks();
        ASSERT_TRUE(Run("wipe", c.arguments));
        const uint32_t took = backend.GetTicks() - start;
        EXPECT_GT(took, c.durationMs) << c.arguments;
        // At 50 ms a frame, 120 ms leaves room for two frames past the duration.
        EXPECT_LE(took, c.durationMs + 120) << c.arguments;
        EXPECT_EQ(ScreenPixel(799, 0), (RGB{0, 0, 200}));
    }
    // A missing mask is silent at this level.
    EXPECT_TRUE(Run("wipe", "nomask.png"));
}

TEST_F(CommandHandlers, FilterSetsTheStyleAndItsTint)
{
    struct sCase
    {
        const char* word;
        int32_t style;
        int32_t tint[3];
    };
    // The order of the rows matters: the empty word comes right after EVENING, so it shows that
    // style 1 and a zero tint are really put back. An unknown word does the same as an empty one.
    const sCase cases[] = {{"night", 2, {-22, -16, 0}},
                           {"EVENING", 3, {0, -15, -20}},
                           {"", 1, {0, 0, 0}},
                           {"dusk", 1, {0, 0, 0}}};
    for (const sCase& c : cases)
    {
        ASSERT_TRUE(Run("filter", c.word));
        EXPECT_EQ(StageWindowStyle(), c.style) << c.word;
        EXPECT_EQ(gStage.tint[0], c.tint[0]) << c.word;
        EXPECT_EQ(gStage.tint[1], c.tint[1]) << c.word;
        EXPECT_EQ(gStage.tint[2], c.tint[2]) << c.word;
    }
    // Characters loaded at night are darker; the background is not.
    ASSERT_TRUE(Run("filter", "night"));
    // The filter must be set before these lines, because the tint is applied while a character is
    // loaded.
    ASSERT_TRUE(Run("img", "0 bg.png"));
    ASSERT_TRUE(Run("img", "1 a.png"));
    // Pixels are stored with blue first, so index 2 is red. The background keeps its 10, while the
    // character goes from 200 to 156, the red tint of -22 taken twice.
    EXPECT_EQ(Layer(0).base.header.pixels[2], 10);
    EXPECT_EQ(Layer(1).base.header.pixels[2], 200 - 44); // tinted on loading and on the section step
}

TEST_F(CommandHandlers, WaitClearsThePendingActionAndWaits)
{
    // A click pending from before the line does not end the wait.
    gInput.action = ActionClick;
    uint32_t start = backend.GetTicks();
    ASSERT_TRUE(Run("wait", "300"));
    EXPECT_GE(backend.GetTicks() - start, 300u);
    // Clearing the action also keeps the old click from being taken by a line that follows the
    // wait.
    EXPECT_EQ(gInput.action, 0);

    // "wait" alone waits for the running cross-fade to end.
    ASSERT_TRUE(Run("img", "0 sky.png"));
    ASSERT_TRUE(Run("fade", "1000"));
    // The time is taken after the fade line has returned, so the 1000 ms measured here are spent
    // in the wait itself.
    start = backend.GetTicks();
    ASSERT_TRUE(Run("wait", ""));
    EXPECT_FALSE(IsCrossfading());
    EXPECT_GE(backend.GetTicks() - start, 1000u);
    EXPECT_EQ(ScreenPixel(0, 0), (RGB{0, 0, 200}));
}

TEST_F(CommandHandlers, WaterAndModeNovel)
{
    EXPECT_TRUE(Run("water", "anything at all"));
    EXPECT_TRUE(Run("mode", "NOVEL"));
    EXPECT_EQ(GetWindowMode(), kWindowNovel);
    // An unknown mode is still a known command: it returns true and leaves the window mode as it
    // was.
    EXPECT_TRUE(Run("mode", "nonsense"));
    EXPECT_EQ(GetWindowMode(), kWindowNovel);
}

TEST(ExecPath, NamesStayInsideTheProgramFolder)
{
    struct sCase
    {
        const char* name;
        const char* path; // null: refused
    };
    // Backslashes become slashes. ".." is refused only as a whole part of the path, so "a..b.txt"
    // passes, while "docs\\.." is refused even though it would lead back to the program folder
    // itself. Names that begin with a separator or a drive are refused too.
    const sCase cases[] = {
        {"readme.html", "/opt/game/readme.html"},
        {"docs\\manual.pdf", "/opt/game/docs/manual.pdf"},
        {"docs/manual.pdf", "/opt/game/docs/manual.pdf"},
        {"a..b.txt", "/opt/game/a..b.txt"},
        {"", nullptr},
        {"/etc/passwd", nullptr},
        {"\\etc\\passwd", nullptr},
        {"C:\\Windows\\notepad.exe", nullptr},
        {"..\\secret.txt", nullptr},
        {"docs/../../secret.txt", nullptr},
        {"docs\\..", nullptr},
        {"..", nullptr},
    };
    for (const sCase& c : cases)
    {
        std::string path;
        const bool ok = BuildExecPath("/opt/game", c.name, path);
        EXPECT_EQ(ok, c.path != nullptr) << c.name;
        // The path is compared only for accepted names; this table says nothing about its content
        // after a refusal.
        if (c.path)
        {
            EXPECT_EQ(path, c.path) << c.name;
        }
    }
}

TEST(ExecPath, ShiftJisTrailBytesAreNoSeparators)
{
    // "表.txt": the trail byte of 表 is 0x5C, the code of a backslash.
    std::string path;
    // The name goes in as Shift-JIS and the path comes out as UTF-8, where the same character is
    // E8 A1 A8. Replacing separators byte by byte before the conversion would split it into
    // "/g/\x95/.txt".
    ASSERT_TRUE(BuildExecPath("/g", "\x95\x5C.txt", path));
    EXPECT_EQ(path, "/g/\xE8\xA1\xA8.txt");
}

TEST(ExecPath, OnlyAddressesAndPlainDocumentsMayBeOpened)
{
    struct sCase
    {
        const char* name;
        eExecRefusal refusal;
        bool address;
        const char* target;
    };
    // Place is judged before kind: "../secret.txt" is Outside although .txt is an allowed ending.
    // The last ending counts, without letter case, so "readme.txt.desktop" is refused, and ".txt"
    // alone has no name before its ending. An address needs a host and may hold no space, control
    // character or byte above ASCII.
    const sCase cases[] = {
        {"https://example.org/page?a=1", eExecRefusal::None, true, "https://example.org/page?a=1"},
        {"HTTP://example.org", eExecRefusal::None, true, "HTTP://example.org"},
        {"docs\\manual.PDF", eExecRefusal::None, false, "/g/docs/manual.PDF"},
        {"readme.txt", eExecRefusal::None, false, "/g/readme.txt"},
        {"shot.jpeg", eExecRefusal::None, false, "/g/shot.jpeg"},
        {"page.html", eExecRefusal::None, false, "/g/page.html"},
        // Files the desktop may run, and names without a kind.
        {"game.desktop", eExecRefusal::NotDocument, false, ""},
        {"setup.exe", eExecRefusal::NotDocument, false, ""},
        {"tool.jar", eExecRefusal::NotDocument, false, ""},
        {"run.sh", eExecRefusal::NotDocument, false, ""},
        {"readme.txt.desktop", eExecRefusal::NotDocument, false, ""},
        {".txt", eExecRefusal::NotDocument, false, ""},
        {"README", eExecRefusal::NotDocument, false, ""},
        {"docs", eExecRefusal::NotDocument, false, ""},
        {"file:///etc/passwd.txt", eExecRefusal::Outside, false, ""},
        {"ftp://example.org/a.txt", eExecRefusal::Outside, false, ""},
        {"../secret.txt", eExecRefusal::Outside, false, ""},
        {"/etc/motd.txt", eExecRefusal::Outside, false, ""},
        {"https://", eExecRefusal::BadAddress, false, ""},
        {"https:///etc/passwd", eExecRefusal::BadAddress, false, ""},
        {"https://a.org/x y", eExecRefusal::BadAddress, false, ""},
        {"https://a.org/\x1b[2J", eExecRefusal::BadAddress, false, ""},
        {"https://a.org/\x82\xA0", eExecRefusal::BadAddress, false, ""},
        {"", eExecRefusal::Empty, false, ""},
    };
    for (const sCase& c : cases)
    {
        // A new target for each row, so that a refused name is seen to leave the address flag
        // false and the target empty.
        sExecTarget target;
        EXPECT_EQ(JudgeExecTarget("/g", c.name, target), c.refusal) << c.name;
        EXPECT_EQ(target.address, c.address) << c.name;
        EXPECT_EQ(target.target, c.target) << c.name;
        // The refusal text is empty exactly when nothing was refused, so callers can rely on a
        // message for every other value in the table.
        EXPECT_EQ(c.refusal == eExecRefusal::None, *ExecRefusalText(c.refusal) == 0) << c.name;
    }
}

} // namespace
