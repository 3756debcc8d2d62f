/*
 * Exercises the stage's layers without the script interpreter: a test writes small pictures into
 * the temporary game folder, loads them into numbered layers, picks a section, composes, and reads
 * pixels back. The global stage object and canvases are shared by the calls under test, so the
 * order matters: loading fills a layer, choosing a section places and tints it, and composing
 * paints the layers into the stage canvas. Further tests cover the save block and its restore, the
 * dirty flag that triggers composing, and the tick timer. The last test checks the tint arithmetic
 * directly on sprites, with no stage involved.
 */
#include "stage/StageFixture.h"

#include "gfx/Sprite.h"
#include "stage/Anime.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

using StageLayers = cStageFixture;

TEST_F(StageLayers, CharacterWithoutDefinitionStandsOnItsSlot)
{
    WriteSolid("girl", 300, 500, 10, 20, 30);
    ASSERT_TRUE(LoadLayer(1, "girl.png"));
    ASSERT_TRUE(SelectSection(1, 0));
    // The slot fixes the picture's centre and its bottom edge: the centre is x 200, so a 300 pixel
    // wide picture starts at 50, and a 500 pixel high one starts at 600 - 500 = 100.
    EXPECT_EQ(gStage.layers[1].x, 200 - 150);
    EXPECT_EQ(gStage.layers[1].y, 600 - 500);

    // Layer 0 keeps the position it was given: the background is not placed on a slot.
    WriteSolid("bg", 800, 600, 1, 2, 3);
    ASSERT_TRUE(LoadLayer(0, "bg.png"));
    ASSERT_TRUE(SelectSection(0, 0));
    EXPECT_EQ(gStage.layers[0].x, 0);
    EXPECT_EQ(gStage.layers[0].y, 0);

    ComposeStage();
    // The character covers x 50 to 349 and y 100 to 599. The probes lie on both sides of its left,
    // right and top edges, so a placement that is off by one pixel fails.
    EXPECT_EQ(StagePixel(49, 300), (RGB{1, 2, 3}));
    EXPECT_EQ(StagePixel(50, 100), (RGB{10, 20, 30}));
    EXPECT_EQ(StagePixel(349, 599), (RGB{10, 20, 30}));
    EXPECT_EQ(StagePixel(350, 599), (RGB{1, 2, 3}));
    EXPECT_EQ(StagePixel(50, 99), (RGB{1, 2, 3}));
}

TEST_F(StageLayers, SlotsFollowTheLayerNumber)
{
    WriteSolid("w", 100, 50, 0, 0, 0);
    // A 100 pixel wide picture starts 50 left of its slot centre, so 150, 350 and 550 mean centres
    // at 200, 400 and 600. The three slots repeat every three layers: 1, 4 and 7 share the left
    // one. Entry 0 only fills the table, since the loop starts at layer 1.
    const int32_t expected[kLayerCount] = {0, 150, 350, 550, 150, 350, 550, 150, 350, 550};
    for (int32_t layer = 1; layer < kLayerCount; ++layer)
    {
        ASSERT_TRUE(LoadLayer(layer, "w.png"));
        SelectSection(layer, 0);
        EXPECT_EQ(gStage.layers[layer].x, expected[layer]) << "layer " << layer;
        EXPECT_EQ(gStage.layers[layer].y, 550) << "layer " << layer;
    }
}

TEST_F(StageLayers, DrawOrderPutsThreeOverFiveOverOne)
{
    WriteSolid("one", 800, 600, 100, 0, 0);
    WriteSolid("five", 800, 600, 0, 100, 0);
    WriteSolid("three", 800, 600, 0, 0, 100);
    // Loaded front to back, so an order taken from the loading would show layer 1.
    ASSERT_TRUE(LoadLayer(3, "three.png"));
    ASSERT_TRUE(LoadLayer(5, "five.png"));
    ASSERT_TRUE(LoadLayer(1, "one.png"));
    ComposeStage();
    // Three full-screen pictures overlap, so a pixel shows just the front one. Clearing the front
    // layer each time uncovers the next, which proves the whole order 1, 5, 3 from back to front.
    EXPECT_EQ(StagePixel(400, 300), (RGB{0, 0, 100}));
    ClearLayer(3);
    ComposeStage();
    EXPECT_EQ(StagePixel(400, 300), (RGB{0, 100, 0}));
    ClearLayer(5);
    ComposeStage();
    EXPECT_EQ(StagePixel(400, 300), (RGB{100, 0, 0}));
    ClearAllLayers();
    ComposeStage();
    EXPECT_EQ(StagePixel(400, 300), (RGB{0, 0, 0}));
}

TEST_F(StageLayers, TintIsAddedOnLoadAndAgainOnSectionChoice)
{
    WriteSolid("c", 10, 10, 100, 10, 200);
    SetTint(-22, -16, 30);
    ASSERT_TRUE(LoadLayer(2, "c.png"));
    // This pointer is read again after the section choice, so the test also relies on the tint
    // being applied in the layer's existing pixel buffer.
    const uint8_t* p = gStage.layers[2].base.header.pixels;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[2], 78);  // red 100 - 22
    EXPECT_EQ(p[1], 0);   // green 10 - 16, clamped
    EXPECT_EQ(p[0], 230); // blue 200 + 30
    SelectSection(2, 0);
    // The second tint starts from the clamped result of the first: red 78 - 22 = 56, green stays
    // at 0, and blue 230 + 30 = 260 stops at 255.
    EXPECT_EQ(p[2], 56);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[0], 255); // clamped

    // The background never takes the tint.
    ASSERT_TRUE(LoadLayer(0, "c.png"));
    SelectSection(0, 0);
    const uint8_t* bg = gStage.layers[0].base.header.pixels;
    EXPECT_EQ(bg[2], 100);
    EXPECT_EQ(bg[1], 10);
    EXPECT_EQ(bg[0], 200);
}

TEST_F(StageLayers, SamePictureUnderTheSameTintShowsTheSameColoursByEveryRoute)
{
    WriteSolid("girl", 300, 500, 100, 120, 140);
    SetStageWindowStyle(2); // night: red -22, green -16
    // Looks the buffer up afresh on each call, because the loads and restores below may replace
    // it, and turns the stored blue, green, red order into RGB.
    auto pixel = []
    {
        return RGB{gStage.layers[1].base.header.pixels[2], gStage.layers[1].base.header.pixels[1],
                   gStage.layers[1].base.header.pixels[0]};
    };
    // The plain picture gets the tint twice: after its load and after its section step.
    const RGB expected = {100 - 2 * 22, 120 - 2 * 16, 140};

    // Section steps: "img 1 girl", "img 1 #1", "img 1 #2".
    ASSERT_TRUE(LoadLayer(1, "girl.png"));
    SelectSection(1, 0);
    SelectSection(1, 1);
    SelectSection(1, 2);
    // Three section steps still give two tints in total, red 100 - 44 = 56. If each step added the
    // tint to the colours already shown, red would have fallen to 12 by now.
    EXPECT_EQ(pixel(), expected) << "section steps";
    uint8_t block[kStageBlockBytes];
    SaveStage(block);

    // A fresh load: "img 1 girl#2".
    ClearAllLayers();
    ASSERT_TRUE(LoadLayer(1, "girl.png"));
    SelectSection(1, 2);
    EXPECT_EQ(pixel(), expected) << "fresh load";

    // A restore of the game saved after the section steps.
    ClearAllLayers();
    RestoreStage(block);
    EXPECT_EQ(pixel(), expected) << "restore";
    // A picture loaded again is a new picture and takes the tint afresh.
    ASSERT_TRUE(LoadLayer(1, "girl.png"));
    SelectSection(1, 3);
    EXPECT_EQ(pixel(), expected) << "reload";

    // The style changes under the picture, then a section step: the picture shows what a
    // fresh load and a restore under the new style show. Before the step it keeps its colours.
    struct sChange
    {
        int32_t style;
        RGB expected;
    };
    // Each round starts from the picture as the previous style left it. Style 1 expects the file's
    // own colours back, so a section step must not build on pixels tinted under the earlier style.
    // The last round returns to style 2 and the first expected colour.
    for (const sChange& c : {sChange{3, RGB{100, 120 - 2 * 15, 140 - 2 * 20}}, sChange{1, RGB{100, 120, 140}},
                             sChange{2, expected}})
    {
        const RGB before = pixel();
        SetStageWindowStyle(c.style);
        EXPECT_EQ(pixel(), before) << "style " << c.style << ": a style change alone";
        SelectSection(1, 4);
        EXPECT_EQ(pixel(), c.expected) << "style " << c.style << ": section step";
        SaveStage(block);
        ClearAllLayers();
        ASSERT_TRUE(LoadLayer(1, "girl.png"));
        SelectSection(1, 4);
        EXPECT_EQ(pixel(), c.expected) << "style " << c.style << ": fresh load";
        ClearAllLayers();
        RestoreStage(block);
        EXPECT_EQ(pixel(), c.expected) << "style " << c.style << ": restore";
    }
}

TEST_F(StageLayers, TintKeepsAlphaOfPicturesWithAlpha)
{
    mPngTest::sPngPlan plan;
    plan.width = 2;
    plan.height = 1;
    plan.colourType = 6;
    // The PNG samples run red, green, blue, alpha, while the loaded image stores alpha, blue,
    // green, red. With one tint from the load, the second pixel's red 250 + 10 stops at 255, its
    // green 5 - 10 stops at 0, and alpha 128 is untouched.
    plan.samples = {100, 100, 100, 0, 250, 5, 50, 128};
    temp.Write("data/img/a.png", mPngTest::Build(plan));
    SetTint(10, -10, 0);
    ASSERT_TRUE(LoadLayer(4, "a.png"));
    const sImageHeader& h = gStage.layers[4].base.header;
    ASSERT_EQ(h.type, ImageAbgr);
    const uint8_t expected[8] = {0, 100, 90, 110, 128, 50, 0, 255};
    EXPECT_EQ(std::memcmp(h.pixels, expected, 8), 0);
}

TEST_F(StageLayers, GapsBesideTheBackgroundAreBlack)
{
    WriteSolid("full", 800, 600, 9, 9, 9);
    WriteSolid("half", 400, 600, 9, 9, 9);
    ASSERT_TRUE(LoadLayer(0, "full.png"));
    ComposeStage();
    // Establishes that the canvas holds the picture at x 600, so the black found there at the end
    // shows that old pixels are cleared and not merely that nothing was drawn.
    ASSERT_EQ(StagePixel(600, 300), (RGB{9, 9, 9}));
    // Moved by 10 pixels, the full-screen background leaves a strip on the left.
    SetLayerX(0, 10);
    ComposeStage();
    EXPECT_EQ(StagePixel(5, 300), (RGB{0, 0, 0}));
    EXPECT_EQ(StagePixel(10, 300), (RGB{9, 9, 9}));
    ASSERT_TRUE(LoadLayer(0, "half.png"));
    ComposeStage();
    EXPECT_EQ(StagePixel(600, 300), (RGB{0, 0, 0}));
}

TEST_F(StageLayers, ColourLayerCoversWhatLiesBehindIt)
{
    WriteSolid("bg", 800, 600, 1, 2, 3);
    WriteSolid("front", 100, 100, 9, 9, 9);
    ASSERT_TRUE(LoadLayer(0, "bg.png"));
    ASSERT_TRUE(LoadLayer(2, "SkyBlue"));
    EXPECT_EQ(gStage.layers[2].colourFlag, 1);
    ASSERT_TRUE(LoadLayer(3, "front.png"));
    ComposeStage();
    // The front picture was loaded without a section choice, so it still sits at the top left
    // corner and not on its slot. It shows over the colour, while the far corner shows the colour
    // in place of the background.
    EXPECT_EQ(StagePixel(0, 0), (RGB{9, 9, 9}));
    EXPECT_EQ(StagePixel(799, 599), (RGB{142, 208, 255}));
}

TEST_F(StageLayers, LayerNumbersOutsideTheStageDoNothing)
{
    WriteSolid("x", 4, 4, 1, 1, 1);
    // The values -1 and 10 are the nearest numbers outside layers 0 to 9. The calls without a
    // checked result pass simply by returning.
    for (int32_t layer : {-1, 10, 1000})
    {
        EXPECT_FALSE(LoadLayer(layer, "x.png"));
        EXPECT_FALSE(SelectSection(layer, 1));
        ClearLayer(layer);
        SetLayerX(layer, 5);
        SetLayerY(layer, 5);
        DrawLayer(layer);
    }
}

TEST_F(StageLayers, FailedLoadsLeaveTheLayerEmpty)
{
    WriteSolid("x", 4, 4, 1, 1, 1);
    // A successful load comes first, so that the null pixel pointer below proves the failed load
    // dropped the old picture.
    ASSERT_TRUE(LoadLayer(1, "x.png"));
    EXPECT_FALSE(LoadLayer(1, "missing.png"));
    EXPECT_EQ(gStage.layers[1].base.header.pixels, nullptr);
    EXPECT_FALSE(LoadLayer(1, ""));
    EXPECT_FALSE(LoadLayer(1, nullptr));
    EXPECT_FALSE(LoadLayer(1, "missing.IMG"));
    ComposeStage();
    EXPECT_EQ(StagePixel(400, 599), (RGB{0, 0, 0}));
}

TEST_F(StageLayers, DefinitionNamesAreReadFromTheAnimeFolder)
{
    temp.Write("data/anime/girl.img", "Name=girl\r\nBase=girl.png\r\n");
    // The request differs in case from the file on disk, and the suffix is in capitals, yet it
    // must still be taken as a definition. The base picture is not written here, so loading needs
    // the definition text alone.
    ASSERT_TRUE(LoadLayer(5, "Girl.IMG"));
    char line[64];
    ASSERT_TRUE(gStage.layers[5].definition.GetLine(0, line, sizeof(line)));
    EXPECT_STREQ(line, "Name=girl");
    // A name whose last suffix is not "img" is a picture name.
    EXPECT_FALSE(LoadLayer(5, "girl.img.png"));
}

TEST_F(StageLayers, ChangesMarkTheStageForComposition)
{
    gConfig.noAnimation = 1;
    ComposeStage();
    EXPECT_FALSE(gStage.dirty);
    SetLayerX(3, 10);
    EXPECT_TRUE(gStage.dirty);
    WriteSolid("x", 800, 600, 7, 7, 7);
    ASSERT_TRUE(LoadLayer(0, "x.png"));
    UpdateStage(false);
    EXPECT_FALSE(gStage.dirty);
    EXPECT_EQ(ScreenPixel(1, 1), (RGB{7, 7, 7}));
    // Without animation an unchanged stage is not composed again.
    Fill(gStageCanvas, 50, 50, 50);
    UpdateStage(false);
    EXPECT_EQ(ScreenPixel(1, 1), (RGB{50, 50, 50}));
}

TEST_F(StageLayers, StageBlockRoundTrip)
{
    WriteSolid("bg", 800, 600, 1, 2, 3);
    WriteSolid("girl", 300, 500, 10, 20, 30);
    ASSERT_TRUE(LoadLayer(0, "bg.png"));
    ASSERT_TRUE(LoadLayer(4, "girl.png"));
    // The section is chosen before the position is set, because choosing a section can move the
    // picture to its slot and would overwrite -35 and 77.
    SelectSection(4, 2);
    SetLayerX(4, -35);
    SetLayerY(4, 77);
    ASSERT_TRUE(LoadLayer(7, "RED"));
    SetWindowStyle(2); // night, with its tint

    uint8_t block[kStageBlockBytes];
    // The filler makes bytes that saving leaves unwritten stand out: a name saved without its
    // terminator would fail the string comparisons.
    std::memset(block, 0xAA, sizeof(block));
    SaveStage(block);
    EXPECT_STREQ(reinterpret_cast<const char*>(block), "bg.png");
    EXPECT_STREQ(reinterpret_cast<const char*>(block + 4 * 260), "girl.png");
    int32_t section, x, tint0, style;
    // Ten names of 260 bytes fill the first 2600 bytes, followed by ten 4-byte sections, so the x
    // positions start at 2640. Layer 4's entry is 4 * 4 = 16 bytes into each table. The three tint
    // values start at 2720, which puts the style at 2732.
    std::memcpy(&section, block + 2600 + 16, 4);
    std::memcpy(&x, block + 2640 + 16, 4);
    std::memcpy(&tint0, block + 2720, 4);
    std::memcpy(&style, block + 2732, 4);
    EXPECT_EQ(section, 2);
    EXPECT_EQ(x, -35);
    EXPECT_EQ(tint0, -22);
    EXPECT_EQ(style, 2);

    // Stage and text window are both reset, so the values checked below can come only from the
    // block.
    ResetStage();
    ResetTextWindow();
    RestoreStage(block);
    EXPECT_EQ(GetWindowStyle(), 2);
    EXPECT_EQ(gStage.tint[1], -16);
    EXPECT_STREQ(gStage.layers[0].name, "bg.png");
    EXPECT_STREQ(gStage.layers[4].name, "girl.png");
    EXPECT_EQ(gStage.layers[4].section, 2);
    EXPECT_EQ(gStage.layers[4].x, -35);
    EXPECT_EQ(gStage.layers[4].y, 77);
    EXPECT_EQ(gStage.layers[7].colourFlag, 1);
    EXPECT_EQ(gStage.layers[1].name[0], 0);
    // The picture is on screen at once.
    EXPECT_FALSE(IsCrossfading());
    // No update or compose call is made here: the restore itself must bring the picture to the
    // screen canvas. Red shows because layer 7 covers the background.
    EXPECT_EQ(ScreenPixel(0, 0), (RGB{255, 0, 0}));
}

TEST_F(StageLayers, RestoreCutsUnterminatedNames)
{
    uint8_t block[kStageBlockBytes] = {};
    std::memset(block, 'a', 260 * 10); // no terminator anywhere in the names
    RestoreStage(block);
    // A stored name keeps 259 characters plus its terminator. Layer 9 has the last name, directly
    // before the zeroed section table, so reading on past its 260 bytes would give a longer
    // string.
    EXPECT_EQ(std::strlen(gStage.layers[9].name), 259u);
}

} // namespace

namespace
{

using StageTimers = cStageFixture;

TEST_F(StageTimers, BlinkTickRunsEvery20MsFromAnyClock)
{
    // Half the counter's range away from the first next-tick value of 0.
    backend.SetClock(0x90000000u);
    UpdateStage(false);
    EXPECT_EQ(gStage.nextTick, 0x90000000u + 20);
    backend.Advance(19);
    UpdateStage(false);
    EXPECT_EQ(gStage.nextTick, 0x90000000u + 20);
    // The tick is due at exactly 20 ms, not one millisecond later.
    backend.Advance(1);
    UpdateStage(false);
    EXPECT_EQ(gStage.nextTick, 0x90000000u + 40);
    // Without animation the timers stand still.
    gConfig.noAnimation = 1;
    backend.Advance(100);
    UpdateStage(false);
    EXPECT_EQ(gStage.nextTick, 0x90000000u + 40);
}

} // namespace

// Every colour byte becomes itself plus its channel's tint, clamped to 0..255, and alpha stays,
// for tints of either sign, past the byte's range, and sizes that end between whole blocks.
TEST(AddTint, EachColourByteIsTheClampedSumAndAlphaStays)
{
    // The rows include values around the signed byte limits, sums beyond a byte in both
    // directions, and tints near plus and minus 2^30, which would give wrong results if cut to a
    // narrower type before clamping.
    const int32_t kTints[][3] = {{0, 0, 1},
                                 {-22, -16, 30},
                                 {255, -255, 0},
                                 {300, -300, 7},
                                 {-1, 1, -128},
                                 {128, 127, 1},
                                 {INT32_MAX / 2, INT32_MIN / 2, 5}};
    uint32_t seed = 99;
    for (const uint8_t type : {uint8_t(ImageBgr), uint8_t(ImageAbgr)})
        for (const int32_t width : {1, 15, 16, 37})
            for (const auto& tint : kTints)
            {
                // A new image for each combination keeps one tint from stacking on another.
                cSprite image;
                ASSERT_TRUE(image.Create(type, width, 5));
                const size_t bpp = image.header.bytesPerPixel;
                // The rows are treated as one unbroken run of bytes. Width 16 at 3 bytes per pixel
                // gives 240, a multiple of 16, while width 37 gives 555, which leaves a remainder.
                const size_t bytes = size_t(width) * 5 * bpp;
                for (size_t i = 0; i < bytes; ++i)
                {
                    // The fixed seed makes each run use the same bytes. The top byte is taken
                    // because the low bits of such a generator repeat after short periods.
                    seed = seed * 1664525u + 1013904223u;
                    image.header.pixels[i] = uint8_t(seed >> 24);
                }
                const std::vector<uint8_t> before(image.header.pixels, image.header.pixels + bytes);
                AddTint(image.header, tint);
                // Alpha comes first in memory when present, so the colours start at byte 1. There,
                // byte 1 is blue and takes tint[2], and byte 3 is red and takes tint[0].
                const size_t first = type == ImageAbgr ? 1 : 0;
                for (size_t i = 0; i < bytes; ++i)
                {
                    const size_t at = i % bpp;
                    int64_t want = before[i];
                    // Blue, green, red in memory; the tint is red, green, blue.
                    if (at >= first) want = std::clamp<int64_t>(want + tint[2 - (at - first)], 0, 255);
                    ASSERT_EQ(image.header.pixels[i], want)
                        << "byte " << i << " width " << width << " type " << int(type) << " tint " << tint[0]
                        << "," << tint[1] << "," << tint[2];
                }
            }
}
