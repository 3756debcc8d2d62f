// Definition files and layer programs: sections, keys, statement compilation and every
// statement kind, run frame by frame on the headless clock.
#include "stage/AnimeFixture.h"

#include "stage/Rain.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace
{

using AnimeProgram = cAnimeFixture;

// A speed is in pixels per second, so the 10-pixel box starts at column t / 10. At 500 ms it
// covers columns 50 to 59, and the checks at 49 and 60 catch an offset that is one pixel out in
// either direction.
TEST_F(AnimeProgram, MoveSlidesTheBasePictureFromTheMomentTheLayerWasLoaded)
{
    WriteSolid("box", 10, 10, 255, 0, 0);
    ASSERT_TRUE(Show(0, "Base=box.png\nmove.X: 100\n"));
    // Loaded at 1000 ms: 100 pixels per second from then on.
    for (uint32_t t : {0u, 500u, 1000u, 2500u})
    {
        backend.SetClock(1000 + t);
        ComposeStage();
        const int x = int(t / 10);
        EXPECT_EQ(StagePixel(x, 5), (RGB{255, 0, 0})) << t;
        EXPECT_EQ(StagePixel(x + 9, 5), (RGB{255, 0, 0})) << t;
        // At t = 0 the box touches the left edge, so there is no column before it to test.
        if (x > 0)
        {
            EXPECT_EQ(StagePixel(x - 1, 5), (RGB{0, 0, 0})) << t;
        }
        EXPECT_EQ(StagePixel(x + 10, 5), (RGB{0, 0, 0})) << t;
    }
    // Acceleration: 200 px/s² for two seconds adds 400 pixels.
    ASSERT_TRUE(Show(0, "move.X: 0 200\nmove.Y: -30\n"));
    // Run hands the elapsed time straight to the program, so the clock set in the loop above has
    // no effect here. X is half of 200 times 2 squared, which is 400, and Y is -30 times 2.
    const auto r = Run(0, 2000);
    EXPECT_EQ(Reg(r, 'X'), 400);
    EXPECT_EQ(Reg(r, 'Y'), -60);
}

// The first number is swings per minute and the second the reach in pixels: 60 gives a period of
// 1000 ms. With the phase of 250, X at time t equals Y a quarter period later. At 125 ms both
// stand at 45 degrees, and 20 * 0.707 = 14.14 is cut to 14.
TEST_F(AnimeProgram, SinSwingsOncePerSecondAndPhaseRunsAQuarterAhead)
{
    ASSERT_TRUE(Show(0, "sin.Y: 60 20\nsin.X: 60 20 250\n"));
    struct
    {
        uint32_t t;
        int32_t y, x;
    } const cases[] = {{0, 0, 20}, {250, 20, 0}, {500, 0, -20}, {750, -20, 0}, {1000, 0, 20}, {125, 14, 14}};
    for (const auto& c : cases)
    {
        const auto r = Run(0, c.t);
        EXPECT_EQ(Reg(r, 'Y'), c.y) << c.t;
        EXPECT_EQ(Reg(r, 'X'), c.x) << c.t;
    }
}

// Each program starts from zeroed registers. The arithmetic statements replace their target with
// the result of their two operands, while move and sin add to what the target already holds.
// Operands may be numbers or register letters in either case.
TEST_F(AnimeProgram, LimitsAndArithmetic)
{
    // max is an upper bound and min a lower one. Division or remainder by zero leaves the target
    // as it was, here 7. Division cuts towards zero, so -7 by 2 gives -3 with remainder -1. A
    // literal too large for 32 bits stops at INT_MAX instead of wrapping as arithmetic does.
    // INT_MIN by -1 needs its own handling, since that quotient overflows in plain C++.
    struct
    {
        const char* program;
        uint32_t t;
        int32_t x;
    } const cases[] = {
        {"move.X: 100\nrange.X: 0 300\n", 1000, 100},
        {"move.X: 100\nrange.X: 0 300\n", 5000, 300},
        {"move.X: -100\nrange.X: 0 300\n", 1000, 0},
        {"X: 100\nmax.X: 50\n", 0, 50},
        {"X: 10\nmax.X: 50\n", 0, 10},
        {"X: 10\nmin.X: 50\n", 0, 50},
        {"X: 100\nmin.X: 50\n", 0, 100},
        {"X: 7\ndiv.X: 10 0\n", 0, 7},
        {"X: 7\nmod.X: 10 0\n", 0, 7},
        {"div.X: -7 2\n", 0, -3},
        {"mod.X: -7 2\n", 0, -1},
        {"add.X: 2 3\nsub.X: X 10\nmul.X: X -4\n", 0, 20},
        {"A: 6\nB: a\nmul.X: A b\n", 0, 36},
        // Arithmetic wraps at 32 bits.
        {"add.X: 2147483647 1\n", 0, INT_MIN},
        {"sub.X: -2147483648 1\n", 0, INT_MAX},
        {"mul.X: 65536 65536\n", 0, 0},
        {"mul.X: 2147483647 2\n", 0, -2},
        {"div.X: -2147483648 -1\n", 0, INT_MIN},
        {"mod.X: -2147483648 -1\n", 0, 0},
        {"X: 99999999999\n", 0, INT_MAX},
        // Results of move beyond 32 bits wrap (2^32 + 2147481 px) or, too large to keep
        // their low bits, give 0; adding them to a register wraps too.
        {"move.X: 2147483647 0\n", 2001, 2147481},
        {"X: 2147483647\nmove.X: 1000\n", 1, INT_MIN},
        {"move.X: 2147483647 2147483647\n", 4000000000u, 0},
        {"sin.X: 0 2147483647 250\nadd.X: X 1\n", 0, INT_MIN},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(Show(0, c.program)) << c.program;
        // In the chained case X goes 2 + 3 = 5, then 5 - 10 = -5, then -5 * -4 = 20, which shows
        // that the statements run in file order and see each other's results.
        EXPECT_EQ(Reg(Run(0, c.t), 'X'), c.x) << c.program;
    }
}

TEST_F(AnimeProgram, SectionSelectorsChooseTheLinesThatApply)
{
    // Lines before the first selector and lines after a bare # belong to every section; the
    // numbers after # limit what follows to those sections. Section 4 is named nowhere, yet it is
    // accepted and still gets X and Z from the common lines.
    const char* definition = "X: 1\n"
                             "# 1 3\n"
                             "Y: 5\n"
                             "#\n"
                             "add.Z: 1 1\n"
                             "#2\n"
                             "Y: 9\n";
    struct
    {
        int32_t section, x, y, z;
    } const cases[] = {{0, 1, 0, 2}, {1, 1, 5, 2}, {2, 1, 9, 2}, {3, 1, 5, 2}, {4, 1, 0, 2}};
    for (const auto& c : cases)
    {
        ASSERT_TRUE(Show(0, definition, c.section));
        EXPECT_EQ(gStage.layers[0].section, c.section);
        const auto r = Run(0, 0);
        EXPECT_EQ(Reg(r, 'X'), c.x) << c.section;
        EXPECT_EQ(Reg(r, 'Y'), c.y) << c.section;
        EXPECT_EQ(Reg(r, 'Z'), c.z) << c.section;
    }
}

// The right and bottom edges of the clip are exclusive: 299 is still drawn and 300 is not. The
// grey level tells which picture column arrived on screen, so column 299 must show 299 / 2 = 149.
TEST_F(AnimeProgram, ClipThenDrawShowsOnlyThePartInsideTheSquare)
{
    // Part 2 is a 400 x 400 picture whose grey level is its column / 2.
    WriteGrey("part", 400, 400, [](uint32_t x, uint32_t) { return uint8_t(x / 2); });
    ASSERT_TRUE(Show(0, "Img2=part.png\nclip: 100 100 300 300\ndraw: 2 0 0\n"));
    ComposeStage();
    EXPECT_EQ(StagePixel(100, 100), (RGB{50, 50, 50}));
    EXPECT_EQ(StagePixel(299, 299), (RGB{149, 149, 149}));
    EXPECT_EQ(StagePixel(200, 150), (RGB{100, 100, 100}));
    for (auto [x, y] : {std::pair{99, 150}, {300, 150}, {150, 99}, {150, 300}, {50, 50}, {350, 350}})
        EXPECT_EQ(StagePixel(x, y), (RGB{0, 0, 0})) << x << "," << y;

    // Clip resets every frame; a bare "clip" is the whole screen; offsets follow the layer
    // position; part numbers outside 0..9 draw nothing.
    ASSERT_TRUE(
        Show(0, "Img2=part.png\nImg10=part.png\nclip:\ndraw: 2 -300 10\ndraw: 10 500 0\ndraw: -1 500 0\n"));
    // The layer's 200 and the draw offset of -300 put the picture at screen column -100. Column 0
    // therefore shows picture column 100, grey 50, and column 299 shows the last one, 399, grey
    // 199. Parts 10 and -1 would have landed at column 700, which has to stay black.
    SetLayerX(0, 200);
    ComposeStage();
    EXPECT_EQ(StagePixel(0, 10), (RGB{50, 50, 50}));
    EXPECT_EQ(StagePixel(299, 409), (RGB{199, 199, 199}));
    EXPECT_EQ(StagePixel(300, 10), (RGB{0, 0, 0}));
    EXPECT_EQ(StagePixel(0, 9), (RGB{0, 0, 0}));
    EXPECT_EQ(StagePixel(700, 100), (RGB{0, 0, 0}));
}

// With the setting on, move and sin contribute nothing but the other statements still run, so Z is
// 7 + 3.
TEST_F(AnimeProgram, NoAnimationKeepsTheValuesEarlierStatementsGave)
{
    const char* definition = "X: 7\nY: 3\nmove.X: 100\nsin.Y: 60 20\nadd.Z: X Y\n";
    ASSERT_TRUE(Show(0, definition));
    gConfig.noAnimation = 1;
    auto r = Run(0, 250);
    EXPECT_EQ(Reg(r, 'X'), 7);
    EXPECT_EQ(Reg(r, 'Y'), 3);
    EXPECT_EQ(Reg(r, 'Z'), 10);
    // The system screens animate whatever the setting says.
    SetStageSystemWindow(true);
    // At 250 ms move adds 25 to 7, and sin is at its peak and adds 20 to 3.
    r = Run(0, 250);
    EXPECT_EQ(Reg(r, 'X'), 32);
    EXPECT_EQ(Reg(r, 'Y'), 23);
}

TEST_F(AnimeProgram, CommentsKeysTimerResetAndLinesThatAreNoStatement)
{
    WriteSolid("box", 10, 20, 255, 0, 0);
    backend.SetClock(5000);
    ASSERT_TRUE(LoadLayer(1, "none.img") == false);
    const std::string longLine(1500, 'Q');
    // Keys match in any case, an empty Name clears the one set before it, and a count that is no
    // number becomes 0. The 1500-character line must not disturb the lines behind it.
    ASSERT_TRUE(Show(1, "; X: 99\n"
                        "BASE=box.png\n"
                        "baseline=15\n"
                        "Name=Aoi\n"
                        "Name=\n"
                        "Eyes=\n"
                        "EyesN=abc\n"
                        " EyesX = 4\n" +
                            longLine +
                            "\n"
                            "jump.X: 5\n"
                            "A: 1\n"
                            "X: nine\n"
                            "add.Y: 1\n"
                            "add: 1 2\n"
                            "Y: -12\n"
                            "resettimer\n"
                            "move.W: 1000\n"));
    const mAnime::cAnimeData& data = gStage.layers[1];
    EXPECT_EQ(data.base.header.width, 10);
    EXPECT_EQ(data.baseLine, 15);
    // The picture's lower edge rests on the bottom of the 600-row screen, and the base line then
    // shifts it down by 15.
    EXPECT_EQ(data.y, 600 - 20 + 15);
    EXPECT_STREQ(data.faceName, "");
    EXPECT_EQ(data.eyesFrames, 0);
    EXPECT_EQ(data.eyesX, 0); // the key is " EyesX ", which is no key
    EXPECT_EQ(data.startTime, 5000u);
    // The unknown operation takes no slot: the statements after it fill the program.
    EXPECT_EQ(data.program[0].kind, kStatementAssign);
    // Slots 0 to 3 hold A, X, add.Y and the add without a register. An operation that is known
    // keeps its slot even when its operands are incomplete.
    EXPECT_EQ(data.program[3].kind, kStatementAdd);
    EXPECT_EQ(data.program[3].target, 0);
    EXPECT_EQ(data.program[6].kind, 0);
    const auto r = Run(1, 0);
    // The add without a register has target 0, which must not be taken for register A at index 0:
    // A keeps its 1 instead of becoming 3.
    EXPECT_EQ(Reg(r, 'A'), 1);
    EXPECT_EQ(Reg(r, 'X'), 0);
    EXPECT_EQ(Reg(r, 'Y'), -12);
    EXPECT_TRUE(data.HasProgram());
}

TEST_F(AnimeProgram, ResetTimerRestartsTheTimeBaseWhenTheSectionIsChosen)
{
    WriteSolid("box", 10, 10, 255, 0, 0);
    WriteDefinition("slide.img", "Base=box.png\nmove.X: 100\n#1\nResetTimer\n");
    ASSERT_TRUE(LoadLayer(0, "slide.img"));
    backend.SetClock(3000);
    // Choosing a section does not touch the time base by itself. The layer was loaded at 1000 ms,
    // so at 3000 the box has moved 200 pixels; section 1 shares the same move line but starts
    // again from 0.
    ASSERT_TRUE(SelectSection(0, 0));
    ComposeStage();
    EXPECT_EQ(StagePixel(200, 5), (RGB{255, 0, 0}));
    ASSERT_TRUE(SelectSection(0, 1));
    ComposeStage();
    EXPECT_EQ(StagePixel(0, 5), (RGB{255, 0, 0}));
}

TEST_F(AnimeProgram, AHundredAndFirstStatementStopsTheSection)
{
    WriteSolid("box", 10, 10, 255, 0, 0);
    std::string definition = "Base=box.png\n";
    for (int i = 0; i < 100; ++i)
        definition += "add.X: X 1\n";
    ASSERT_TRUE(Show(0, definition));
    EXPECT_EQ(Reg(Run(0, 0), 'X'), 100);
    EXPECT_TRUE(gStage.layers[0].base.header.pixels);

    // One statement more than the program holds. ParseSection reports the failure and stops before
    // loading pictures, whereas SelectSection still succeeds and leaves the first 100 statements
    // runnable, so a caller cannot detect the overflow from SelectSection.
    WriteDefinition("long.img", definition + "add.X: X 1\n");
    ASSERT_TRUE(LoadLayer(0, "long.img"));
    EXPECT_FALSE(ParseSection(0, 0));
    EXPECT_TRUE(SelectSection(0, 0)); // the stage goes on with what was compiled
    EXPECT_EQ(Reg(Run(0, 0), 'X'), 100);
    EXPECT_FALSE(gStage.layers[0].base.header.pixels);
}

// A picture that cannot be found does not make loading or selecting fail; the log is the one place
// where it shows.
TEST_F(AnimeProgram, MissingPicturesAreLoggedAndDrawNothing)
{
    ASSERT_TRUE(Show(0, "Base=nothing.png\nImg0=nopart.png\ndraw: 0 0 0\n"));
    ComposeStage();
    EXPECT_EQ(StagePixel(0, 0), (RGB{0, 0, 0}));
    EXPECT_NE(Log().find("nothing"), std::string::npos) << Log();
    EXPECT_NE(Log().find("nopart"), std::string::npos) << Log();
}

TEST_F(AnimeProgram, PartsWithTheSameNameAreKeptAndTheBaseIsReloadedClean)
{
    WriteSolid("box", 10, 10, 255, 0, 0);
    WriteSolid("part", 4, 4, 0, 255, 0);
    WriteDefinition("poses.img", "Base=box.png\nImg3=part.png\n#1\nImg3=PART.PNG\n#2\nImg3=box.png\n");
    ASSERT_TRUE(LoadLayer(0, "poses.img"));
    ASSERT_TRUE(SelectSection(0, 0));
    // The first byte is the blue of the first pixel, which is 0 in both the red box and the green
    // part. A 7 there marks the loaded copy: it survives if the picture is kept and vanishes if
    // the file is read again.
    gStage.layers[0].base.header.pixels[0] = 7;
    gStage.layers[0].parts.parts[3].header.pixels[0] = 7;
    ASSERT_TRUE(SelectSection(0, 1));
    EXPECT_EQ(gStage.layers[0].base.header.pixels[0], 0);           // reloaded
    EXPECT_EQ(gStage.layers[0].parts.parts[3].header.pixels[0], 7); // same name, kept
    // Section 2 also gets the common Img3=part.png line, but the later line for the same key wins,
    // so the width changes from 4 to 10.
    ASSERT_TRUE(SelectSection(0, 2));
    EXPECT_EQ(gStage.layers[0].parts.parts[3].header.width, 10);
}

TEST_F(AnimeProgram, SavedStageKeepsTheSectionAndRestartsTheTimeBase)
{
    WriteSolid("box", 10, 10, 255, 0, 0);
    WriteDefinition("slide.img", "Base=box.png\n#1\nmove.X: 100\n");
    ASSERT_TRUE(LoadLayer(0, "slide.img"));
    ASSERT_TRUE(SelectSection(0, 1));
    backend.SetClock(4000);
    uint8_t block[kStageBlockBytes];
    SaveStage(block);
    // Clearing the layers makes sure that what is checked below comes from the saved block and not
    // from leftovers.
    ClearAllLayers();
    backend.SetClock(9000);
    RestoreStage(block);
    EXPECT_EQ(gStage.layers[0].section, 1);
    EXPECT_EQ(gStage.layers[0].startTime, 9000u);
    backend.SetClock(9500);
    // 500 ms after the restore the box is at 50. Had the old time base been kept, it would be far
    // beyond that.
    ComposeStage();
    EXPECT_EQ(StagePixel(50, 5), (RGB{255, 0, 0}));
}

// Counts occurrences of what in text. The search resumes one character after each hit, so
// overlapping occurrences count separately.
size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST_F(AnimeProgram, UnknownOperationsTakeNoSlotAndTheFirstIsLogged)
{
    // A typo and a note line in front: the statements after them still run.
    ASSERT_TRUE(Show(0, "Author: me\nmvoe.X: 100\nX: 7\nadd.Y: X 1\n1: 5\n"));
    EXPECT_TRUE(gStage.layers[0].HasProgram());
    // After 1000 ms a working move would have made X 107, so 7 proves that the misspelt line was
    // dropped. Three lines have unknown operations, but the log names just the first.
    const auto r = Run(0, 1000);
    EXPECT_EQ(Reg(r, 'X'), 7);
    EXPECT_EQ(Reg(r, 'Y'), 8);
    EXPECT_EQ(Count(Log(), "unknown operation"), 1u) << Log();
    EXPECT_NE(Log().find("line 1: unknown operation \"Author\"; the line is ignored"), std::string::npos)
        << Log();
}

TEST_F(AnimeProgram, MoreThanAHundredStatementsAreLoggedAndRefused)
{
    WriteSolid("box", 10, 10, 255, 0, 0);
    // The limit counts compiled statements, not lines: 30 unknown lines on top of 100 statements
    // are still accepted.
    struct
    {
        int statements, unknown;
        bool refused;
    } const cases[] = {{100, 0, false}, {100, 30, false}, {101, 0, true}};
    for (const auto& c : cases)
    {
        std::string lines = "Base=box.png\n";
        for (int i = 0; i < c.unknown; ++i)
            lines += "note: " + std::to_string(i) + "\n";
        for (int i = 0; i < c.statements; ++i)
            lines += "add.X: X 1\n";
        // The layer and the log are emptied for each case, as a picture or message left by the one
        // before would falsify the checks.
        ClearLayer(0);
        temp.Write("debug.txt", "");
        ASSERT_TRUE(Show(0, lines));
        const bool logged = Log().find("has more than 100 statements") != std::string::npos;
        EXPECT_EQ(logged, c.refused) << c.statements << " " << Log();
        // The refusal stops before the images: no base picture.
        EXPECT_EQ(gStage.layers[0].base.header.pixels == nullptr, c.refused) << c.statements;
        EXPECT_EQ(Reg(Run(0, 0), 'X'), 100) << c.statements;
    }
}

TEST_F(AnimeProgram, AHugeRainCountIsCappedAndLoggedOnce)
{
    // Seeding right before composing gives both counts the same random sequence, so a capped count
    // must yield exactly the same frame as the maximum itself.
    auto frame = [&](const std::string& count)
    {
        ASSERT_TRUE(Show(0, "rain: " + count + " 0\n"));
        SeedAnimeRandom(99);
        ComposeStage();
    };
    frame(std::to_string(mRainEffect::kMaxRainStreaks));
    // A copy is needed because the next frame is composed into the same canvas.
    const std::vector<uint8_t> capped(gStageCanvas.header.pixels, gStageCanvas.header.pixels + 800 * 600 * 3);
    EXPECT_EQ(Count(Log(), "rain of"), 0u);
    frame("2147483647");
    EXPECT_TRUE(std::equal(capped.begin(), capped.end(), gStageCanvas.header.pixels));
    for (int i = 0; i < 3; ++i)
        ComposeStage();
    // Written out, repeats would show as a count line: one line in all.
    FlushLog();
    EXPECT_EQ(Count(Log(), "rain of 2147483647 streaks a frame is drawn as"), 1u) << Log();
    EXPECT_EQ(Count(Log(), "\n"), 1u) << Log();
}

TEST_F(AnimeProgram, PlacesBeyondThirtyTwoBitsWrap)
{
    WriteSolid("box", 20, 20, 255, 0, 0);
    // 600 - 20 + 2147483647 and 190 + 2147483647 wrap around; nothing is drawn on screen.
    WriteDefinition("far.img", "Base=box.png\nBaseLine=2147483647\n#1\nBaseLine=0\nX: 2147483647\n");
    ASSERT_TRUE(LoadLayer(1, "far.img"));
    ASSERT_TRUE(SelectSection(1, 0));
    // 580 + 2147483647 is 2147484227, which wraps to -2147483069. The sum is done unsigned because
    // signed overflow is undefined.
    EXPECT_EQ(gStage.layers[1].y, int32_t(uint32_t(580u + 2147483647u)));
    ASSERT_TRUE(SelectSection(1, 1));
    // The register X is added when the layer is composed and is not stored in the layer's own
    // position, which stays 190.
    EXPECT_EQ(gStage.layers[1].x, 190);
    ComposeStage();
    // Section 1 sets the base line back to 0, so the box's rows are on screen again and only the
    // wrapped X keeps it out of sight. Steps of 10 cannot miss a box 20 pixels wide.
    for (int x = 0; x < 800; x += 10)
        EXPECT_EQ(StagePixel(x, 590), (RGB{0, 0, 0})) << x;
}

} // namespace
