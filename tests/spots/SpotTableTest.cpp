#include "spots/SpotsFixture.h"

#include <climits>
#include <utility>
#include <vector>

using mSpots_Common::cSpotTable;

namespace
{

constexpr std::array<uint8_t, 3> kRed = {255, 0, 0}, kGreen = {0, 255, 0}, kBlue = {0, 0, 255},
                                 kWhite = {255, 255, 255};

} // namespace

class cSpotTableTest : public cSpotsFixture
{
  protected:
    // A 20 x 20 ring: the corners (x + y < 4) and a 6 x 6 hole in the middle are transparent.
    void WriteRing(const std::string& name)
    {
        WriteRgba(name, 20, 20,
                  [](uint32_t x, uint32_t y)
                  {
                      const bool corner = x + y < 4;
                      const bool hole = x >= 7 && x < 13 && y >= 7 && y < 13;
                      return std::array<uint8_t, 4>{200, 200, 200, uint8_t(corner || hole ? 0 : 255)};
                  });
    }
};

TEST_F(cSpotTableTest, HitsOnlySolidPixelsOfTheTopFrame)
{
    WriteRing("ring.png");
    WriteFrames("two.png", 10, 10, {kRed, kGreen});
    cSpotTable table;
    ASSERT_TRUE(table.Add(1, 7, "ring.png", 100, 100));
    ASSERT_TRUE(table.Add(2, 8, "two.png", 200, 100));

    const struct
    {
        int32_t x, y, id;
    } cases[] = {
        {110, 103, 7}, {100, 110, 7}, {119, 119, 7}, // solid ring
        {110, 110, 0}, {107, 107, 0}, {112, 112, 0}, // the hole is not the spot
        {100, 100, 0}, {101, 102, 0},                // transparent corner
        {99, 110, 0},  {120, 110, 0}, {110, 120, 0}, // just outside
        {205, 105, 8}, {205, 109, 8},                // top frame of a two-frame picture
        {205, 110, 0}, {205, 115, 0},                // the lower frame never counts
    };
    for (const auto& c : cases)
    {
        PointAt(c.x, c.y);
        EXPECT_EQ(table.HitTest(), c.id) << c.x << "," << c.y;
    }
}

TEST_F(cSpotTableTest, PlacesAtTheEndsOfThirtyTwoBitsAreNeverHit)
{
    // The distance from the pointer to such a place does not fit in 32 bits.
    WriteFrames("b.png", 10, 10, {kRed});
    cSpotTable table;
    ASSERT_TRUE(table.Add(1, 1, "b.png", INT32_MIN, INT32_MIN));
    ASSERT_TRUE(table.Add(1, 2, "b.png", INT32_MAX, INT32_MAX));
    ASSERT_TRUE(table.Add(1, 3, "b.png", INT32_MIN, 0));
    for (const auto& [x, y] : {std::pair{5, 5}, std::pair{799, 599}, std::pair{0, 0}})
    {
        PointAt(x, y);
        EXPECT_EQ(table.HitTest(), 0) << x << "," << y;
    }
    // The cursor keys measure to their centres in 64 bits too: the nearest way to the left
    // is the spot at the far left, and the pointer goes as far as it can.
    PointAt(400, 300);
    uint8_t action = ActionLeft;
    table.Navigate(action);
    EXPECT_EQ(backend.warps, 1);
    EXPECT_EQ(backend.pointerX, INT32_MIN + 5);
    EXPECT_EQ(backend.pointerY, 5);
    action = ActionDown;
    table.Navigate(action);
    EXPECT_EQ(backend.pointerX, INT32_MAX);
    EXPECT_EQ(backend.pointerY, INT32_MAX);
}

TEST_F(cSpotTableTest, SpotsWithoutPictureOrFramesStayCountedButAreNeverHitOrDrawn)
{
    WriteFrames("b.png", 10, 10, {kRed});
    cSpotTable table;
    EXPECT_FALSE(table.Add(1, 1, "missing.png", 0, 0));
    EXPECT_TRUE(table.Add(0, 2, "b.png", 0, 0));
    EXPECT_TRUE(table.Add(-3, 3, "b.png", 0, 0));
    EXPECT_EQ(table.Count(), 3u);
    PointAt(5, 5);
    EXPECT_EQ(table.HitTest(), 0);
    ClearFrame(gScreenCanvas);
    table.Draw(0);
    EXPECT_EQ(CanvasPixel(5, 5), (std::array<uint8_t, 3>{0, 0, 0}));
    uint8_t action = ActionDown;
    table.Navigate(action); // nothing to land on: no move, no division by a zero frame count
    EXPECT_EQ(action, ActionDown);
    EXPECT_EQ(backend.warps, 0);
}

TEST_F(cSpotTableTest, EarlierSpotIsHitAndDrawnOnTop)
{
    WriteFrames("red.png", 40, 40, {kRed});
    WriteFrames("blue.png", 40, 40, {kBlue});
    cSpotTable table;
    ASSERT_TRUE(table.Add(1, 1, "red.png", 100, 100));
    ASSERT_TRUE(table.Add(1, 2, "blue.png", 120, 120));
    PointAt(130, 130);
    EXPECT_EQ(table.HitTest(), 1);
    PointAt(150, 150);
    EXPECT_EQ(table.HitTest(), 2);
    ClearFrame(gScreenCanvas);
    table.Draw(0);
    EXPECT_EQ(CanvasPixel(130, 130), kRed);
    EXPECT_EQ(CanvasPixel(150, 150), kBlue);
}

TEST_F(cSpotTableTest, FramesFollowHoverButtonAndDisabledState)
{
    WriteFrames("four.png", 10, 10, {kRed, kGreen, kBlue, kWhite});
    WriteFrames("three.png", 10, 10, {kRed, kGreen, kBlue});
    cSpotTable table;
    ASSERT_TRUE(table.Add(4, 1, "four.png", 0, 0));
    ASSERT_TRUE(table.Add(3, 2, "three.png", 20, 0));

    const struct
    {
        int32_t hover;
        bool held, disabled;
        std::array<uint8_t, 3> four, three;
    } cases[] = {
        {0, false, false, kRed, kRed}, {1, false, false, kGreen, kRed}, {2, false, false, kRed, kGreen},
        {1, true, false, kBlue, kRed}, {2, true, false, kRed, kBlue},   {0, false, true, kWhite, kRed},
        {1, true, true, kWhite, kRed}, {2, true, true, kWhite, kBlue}, // three frames: disabled looks enabled
    };
    for (const auto& c : cases)
    {
        table.SetEnabled(1, !c.disabled);
        table.SetEnabled(2, !c.disabled);
        gInput.leftDown = c.held;
        ClearFrame(gScreenCanvas);
        table.Draw(c.hover);
        EXPECT_EQ(CanvasPixel(5, 5), c.four) << "hover " << c.hover << " held " << c.held;
        EXPECT_EQ(CanvasPixel(25, 5), c.three) << "hover " << c.hover << " held " << c.held;
        // Only one frame's rows are drawn.
        EXPECT_EQ(CanvasPixel(5, 12), (std::array<uint8_t, 3>{0, 0, 0}));
    }
}

TEST_F(cSpotTableTest, OverlayShowsWhileHovered)
{
    WriteFrames("b.png", 10, 10, {kRed, kGreen});
    WriteFrames("cap.png", 10, 10, {kBlue});
    cSpotTable table;
    ASSERT_TRUE(table.AddWithOverlay(2, 5, "b.png", 0, 0, "cap.png", 50, 50));
    EXPECT_FALSE(table.AddWithOverlay(2, 6, "b.png", 20, 0, "nocap.png", 50, 50));
    EXPECT_EQ(table.Count(), 2u);
    ClearFrame(gScreenCanvas);
    table.Draw(0);
    EXPECT_EQ(CanvasPixel(55, 55), (std::array<uint8_t, 3>{0, 0, 0}));
    table.Draw(5);
    EXPECT_EQ(CanvasPixel(55, 55), kBlue);
}

TEST_F(cSpotTableTest, FullTableRefusesTheFiftyFirstSpot)
{
    WriteFrames("b.png", 4, 4, {kRed});
    cSpotTable table;
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(table.Add(1, i + 1, "b.png", 0, 10 * i));
    EXPECT_FALSE(table.Add(1, 51, "b.png", 0, 600));
    EXPECT_EQ(table.Count(), 50u);
    table.Clear();
    EXPECT_EQ(table.Count(), 0u);
    EXPECT_EQ(table.PressedId(), 0);
}

TEST_F(cSpotTableTest, PressAndReleaseOnTheSameIdChoose)
{
    WriteFrames("b.png", 40, 20, {kRed, kGreen, kBlue});
    ASSERT_TRUE(gChoiceSpots.Add(3, 1, "b.png", 100, 100));
    ASSERT_TRUE(gChoiceSpots.Add(3, 2, "b.png", 100, 200));
    ASSERT_TRUE(gChoiceSpots.Add(3, 2, "b.png", 100, 300)); // the same id twice
    ActivateSpotTables(kSpotsChoice);

    mPlatform::sEvent down, up;
    down.type = mPlatform::eEventType::MouseDown;
    down.button = mPlatform::MouseLeft;
    up = down;
    up.type = mPlatform::eEventType::MouseUp;
    const struct
    {
        int32_t pressY, releaseY;
        uint8_t action;
        int32_t value;
    } cases[] = {
        {110, 110, ActionDecide, 1}, // one spot
        {110, 210, 0, 0},            // pressed on one, released on another: nothing, and no click
        {110, 50, 0, 0},             // released on empty space
        {210, 310, ActionDecide, 2}, // two spots sharing an id
        {50, 50, ActionClick, 0},    // no spot under the press: a plain click
    };
    for (const auto& c : cases)
    {
        ClearInput();
        PointAt(110, c.pressY);
        InputHook(down);
        PointAt(110, c.releaseY);
        InputHook(up);
        EXPECT_EQ(gInput.action, c.action) << c.pressY << " -> " << c.releaseY;
        EXPECT_EQ(gInput.actionValue, c.value) << c.pressY << " -> " << c.releaseY;
    }
}

// A move and a click that reach one pump together (a fast hand, or headless play's click X Y)
// choose the spot under the click, not the one under the pointer of the pump before. Choices
// and map icons live in the choice table; backlog, save rows and quiz answers in the screen one.
TEST_F(cSpotTableTest, ClickArrivingWithItsMoveChoosesTheSpotUnderIt)
{
    WriteFrames("b.png", 40, 20, {kRed, kGreen, kBlue});
    const struct
    {
        int32_t mode;
        cSpotTable* table;
        eAccelSet set;
    } cases[] = {{kSpotsChoice, &gChoiceSpots, AccelChoosing}, {kSpotsScreen, &gScreenSpots, AccelScreen}};
    for (const auto& c : cases)
    {
        ResetSpotTables();
        InstallSpotHooks();
        ASSERT_TRUE(c.table->Add(3, 1, "b.png", 100, 100));
        ASSERT_TRUE(c.table->Add(3, 2, "b.png", 100, 200));
        ActivateSpotTables(c.mode);
        for (const int32_t restY : {110, 50}) // resting on the other spot, and on nothing
        {
            ClearInput();
            PointAt(110, restY);
            mPlatform::sEvent ev;
            ev.x = 115;
            ev.y = 210;
            ev.button = mPlatform::MouseLeft;
            for (const auto type : {mPlatform::eEventType::MouseMove, mPlatform::eEventType::MouseDown,
                                    mPlatform::eEventType::MouseUp})
            {
                ev.type = type;
                backend.Inject(ev);
            }
            ASSERT_TRUE(PumpMessages(c.set, false));
            EXPECT_EQ(gInput.action, ActionDecide) << "mode " << c.mode << ", resting at " << restY;
            EXPECT_EQ(gInput.actionValue, 2) << "mode " << c.mode << ", resting at " << restY;
        }
    }
}

TEST_F(cSpotTableTest, OnlyLiveTablesTakePresses)
{
    WriteFrames("b.png", 40, 20, {kRed});
    ASSERT_TRUE(gScreenSpots.Add(1, 9, "b.png", 0, 0));
    ASSERT_TRUE(gChoiceSpots.Add(1, 4, "b.png", 0, 0));
    PointAt(5, 5);
    const struct
    {
        int32_t mode;
        bool screen, choice, buttons;
        int32_t chosen;
    } cases[] = {
        {kSpotsOff, false, false, false, 0},      {kSpotsText, false, false, true, 0},
        {kSpotsChoice, false, true, true, 4},     {kSpotsScreen, true, false, false, 9},
        {kSpotsSysChoice, false, true, false, 4},
    };
    for (const auto& c : cases)
    {
        ActivateSpotTables(c.mode);
        EXPECT_EQ(IsScreenTableLive(), c.screen) << c.mode;
        EXPECT_EQ(IsChoiceTableLive(), c.choice) << c.mode;
        EXPECT_EQ(IsWindowButtonTableLive(), c.buttons) << c.mode;
        uint8_t action = 0;
        int32_t chosen = 0;
        const bool pressed = PressLiveSpot();
        EXPECT_EQ(pressed, c.chosen != 0) << c.mode;
        EXPECT_EQ(ReleaseLiveSpot(action, chosen), c.chosen != 0) << c.mode;
        EXPECT_EQ(chosen, c.chosen) << c.mode;
    }
    // Skip, auto and the hidden window leave presses to the pump.
    ActivateSpotTables(kSpotsChoice);
    gInput.readMode = ReadSkip;
    EXPECT_FALSE(PressLiveSpot());
}

// A 3 x 3 grid of 20 x 20 spots with centres at (110 + 100 i, 110 + 100 j), ids 1 to 9 row by row.
class cSpotNavigation : public cSpotTableTest
{
  protected:
    void SetUp() override
    {
        cSpotTableTest::SetUp();
        WriteFrames("b.png", 20, 20, {kRed});
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                ASSERT_TRUE(gChoiceSpots.Add(1, 1 + i + 3 * j, "b.png", 100 + 100 * i, 100 + 100 * j));
        ActivateSpotTables(kSpotsChoice);
    }
    // Where a key from (x, y) puts the pointer.
    std::pair<int32_t, int32_t> Move(int32_t x, int32_t y, uint8_t action)
    {
        PointAt(x, y);
        uint8_t a = action;
        NavigateLiveSpots(a);
        EXPECT_EQ(a, action);
        return {backend.pointerX, backend.pointerY};
    }
    using tAt = std::pair<int32_t, int32_t>;
};

TEST_F(cSpotNavigation, KeysMoveFromSpotToSpot)
{
    EXPECT_EQ(Move(210, 210, ActionLeft), (tAt{110, 210}));
    EXPECT_EQ(Move(210, 210, ActionRight), (tAt{310, 210}));
    EXPECT_EQ(Move(210, 210, ActionUp), (tAt{210, 110}));
    EXPECT_EQ(Move(210, 210, ActionDown), (tAt{210, 310}));
    // From a spot anywhere on it: the reference point is its centre.
    EXPECT_EQ(Move(201, 219, ActionRight), (tAt{310, 210}));
}

TEST_F(cSpotNavigation, FromEveryEdgeTheKeyFindsASpotThatWay)
{
    // Off the spots the pointer itself is the reference point.
    EXPECT_EQ(Move(0, 300, ActionRight), (tAt{110, 310}));
    EXPECT_EQ(Move(799, 120, ActionLeft), (tAt{310, 110}));
    EXPECT_EQ(Move(220, 0, ActionDown), (tAt{210, 110}));
    EXPECT_EQ(Move(330, 599, ActionUp), (tAt{310, 310}));
    // Nothing lies that way: the nearest spot.
    EXPECT_EQ(Move(0, 300, ActionLeft), (tAt{110, 310}));
    EXPECT_EQ(Move(799, 0, ActionUp), (tAt{310, 110}));
    // From the edge spots of the grid outwards: the spot itself is nearest, the pointer
    // goes to its centre.
    EXPECT_EQ(Move(105, 205, ActionLeft), (tAt{110, 210}));
    EXPECT_EQ(Move(305, 315, ActionDown), (tAt{310, 310}));
}

TEST_F(cSpotNavigation, AcrossTheDirectionDistanceCountsDouble)
{
    // From (150, 110) rightwards: the spot at (210, 110) is 60 away; (310, 210) is further.
    EXPECT_EQ(Move(150, 110, ActionRight), (tAt{210, 110}));
    // From (160, 160) downwards both (110, 210) and (210, 210) score the same: the later wins.
    EXPECT_EQ(Move(160, 160, ActionDown), (tAt{210, 210}));
}

TEST_F(cSpotNavigation, SkippedSpotsScrollInsteadOfTakingThePointer)
{
    // The top row becomes scroll arrows.
    for (int32_t id = 1; id <= 3; ++id)
        gChoiceSpots.SetNavigationSkip(id);
    PointAt(210, 210);
    uint8_t action = ActionUp;
    NavigateLiveSpots(action);
    EXPECT_EQ(action, ActionPageUp);
    EXPECT_EQ(backend.warps, 0);
    // Off the spots they are not a target at all: the nearest other spot that way.
    EXPECT_EQ(Move(210, 0, ActionDown), (tAt{210, 210}));
}

TEST_F(cSpotNavigation, OtherActionsAndEmptyTablesChangeNothing)
{
    PointAt(210, 210);
    uint8_t action = ActionDecide;
    NavigateLiveSpots(action);
    EXPECT_EQ(action, ActionDecide);
    gChoiceSpots.Clear();
    action = ActionDown;
    NavigateLiveSpots(action);
    EXPECT_EQ(action, ActionDown);
    EXPECT_EQ(backend.warps, 0);
}

TEST_F(cSpotTableTest, DrawingHoversOnlyTheTopmostLiveTable)
{
    WriteFrames("b.png", 20, 20, {kRed, kGreen});
    ASSERT_TRUE(gScreenSpots.Add(2, 1, "b.png", 0, 0));
    ASSERT_TRUE(gChoiceSpots.Add(2, 1, "b.png", 100, 0));
    ActivateSpotTables(kSpotsScreen);
    PointAt(5, 5);
    ClearFrame(gScreenCanvas);
    DrawLiveSpotTables();
    EXPECT_EQ(CanvasPixel(5, 5), kGreen);
    EXPECT_EQ(CanvasPixel(105, 5), (std::array<uint8_t, 3>{0, 0, 0})); // the choice table is not live
    ActivateSpotTables(kSpotsChoice);
    PointAt(105, 5);
    ClearFrame(gScreenCanvas);
    DrawLiveSpotTables();
    EXPECT_EQ(CanvasPixel(105, 5), kGreen);
    EXPECT_EQ(CanvasPixel(5, 5), (std::array<uint8_t, 3>{0, 0, 0}));
}
