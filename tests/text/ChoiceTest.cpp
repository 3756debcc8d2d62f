#include "spots/SpotsFixture.h"
#include "app/RunState.h"

#include <string>

namespace
{

// Every image frame has its own flat colour, so a single canvas pixel tells which part was drawn
// there.
constexpr std::array<uint8_t, 3> kButton = {64, 64, 64}, kHover = {0, 96, 0}, kPressed = {0, 0, 96},
                                 kTop = {200, 0, 0}, kBottom = {0, 0, 200};

} // namespace

class cChoiceTest : public cSpotsFixture
{
  protected:
    void SetUp() override
    {
        cSpotsFixture::SetUp();
        WriteFrames("sys_select_item.png", 440, 30, {kButton, kHover, kPressed});
        WriteFrames("sys_select_top.png", 440, 10, {kTop});
        WriteFrames("sys_select_bottom.png", 440, 10, {kBottom});
        InitChoiceGraphics();
    }

    // Adds items numbered from 1 and leaves out hiddenNumber; the default 0 matches none. A failed
    // ASSERT_TRUE returns from this helper only, so the calling test goes on with a shorter list.
    void List(int count, int hiddenNumber = 0)
    {
        BeginChoice("");
        for (int n = 1; n <= count; ++n)
        {
            if (n == hiddenNumber) continue;
            ASSERT_TRUE(AddChoiceItem(n, ("item" + std::to_string(n)).c_str()));
        }
    }

    // The centre of the row-th button (from 0).
    static int32_t RowY(int row) { return 160 + 30 * row + 15; }

    // True when a column of the text image's band row holds ink; the leftmost such column.
    static int32_t LeftmostInk(int row)
    {
        const sImageHeader& image = ChoiceTextImage().header;
        // Columns are the outer loop, so the first hit is the leftmost one in the band. Row 1
        // covers y 30 to 59; a band below the image finds nothing and gives -1.
        for (int32_t x = 0; x < image.width; ++x)
            for (int32_t y = 30 * row; y < 30 * row + 30 && y < image.height; ++y)
                if (image.pixels[(size_t(y) * image.width + x) * 4] != 0) return x;
        return -1;
    }
};

TEST_F(cChoiceTest, HiddenItemLeavesAGapInTheNumbersButNotInTheList)
{
    List(3, 2);
    ASSERT_EQ(gChoiceSpots.Count(), 2u);
    EXPECT_EQ(gChoiceSpots.SpotAt(0).id, 1);
    EXPECT_EQ(gChoiceSpots.SpotAt(0).y, 160);
    EXPECT_EQ(gChoiceSpots.SpotAt(1).id, 3);
    EXPECT_EQ(gChoiceSpots.SpotAt(1).y, 190);
    EXPECT_EQ(gChoiceSpots.SpotAt(1).x, 100);
    // The second button is centred at y = 160 + 30 + 15 = 205. The pick returns the item's number,
    // 3, not its place in the list.
    ClickAtPoint(Now() + 50, 300, RowY(1));
    EXPECT_EQ(WaitChoice(), 3);
    // The choice is emptied for the next SELECT.
    EXPECT_EQ(gChoiceSpots.Count(), 0u);
    EXPECT_EQ(ChoiceItemCount(), 0);
}

TEST_F(cChoiceTest, ListIsFramedAndTextsBeyondTheSixthAreNotShown)
{
    List(7);
    ASSERT_EQ(gChoiceSpots.Count(), 7u);
    EXPECT_EQ(gChoiceSpots.SpotAt(6).y, 340);
    ActivateSpotTables(kSpotsChoice);
    // The pointer is kept off the list so that no button is drawn in its hover colour.
    PointAt(0, 0);
    ClearFrame(gScreenCanvas);
    DrawLiveSpotTables();
    EXPECT_EQ(CanvasPixel(100, 159), kTop); // bottom-left corner of the top frame at (100, 160)
    EXPECT_EQ(CanvasPixel(100, 150), kTop);
    EXPECT_EQ(CanvasPixel(100, 370), kBottom); // directly below the seventh button
    EXPECT_EQ(CanvasPixel(100, 345), kButton);
    // Texts: the first six bands have ink, the seventh button shows none.
    for (int row = 0; row < 6; ++row)
        EXPECT_GE(LeftmostInk(row), 0) << row;
    for (int32_t y = 340; y < 370; ++y)
        for (int32_t x = 100; x < 540; ++x)
            ASSERT_EQ(CanvasPixel(x, y), kButton) << x << "," << y;
    CancelChoice();
}

TEST_F(cChoiceTest, TextIsCentredByItsLengthInBytes)
{
    BeginChoice("");
    // Ten full-width characters, 20 bytes: (440 - 220) / 2 = 110.
    ASSERT_TRUE(
        AddChoiceItem(1, "\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0"));
    const int32_t left = LeftmostInk(0);
    EXPECT_GE(left, 110);
    EXPECT_LE(left, 114);
    // A text wider than the list starts left of it and is cut at both edges.
    ASSERT_TRUE(AddChoiceItem(2, std::string(60, 'W').c_str()));
    // At 11 pixels a byte, 60 letters are 660 wide and start at (440 - 660) / 2 = -110, so the cut
    // text already has ink in column 0.
    EXPECT_EQ(LeftmostInk(1), 0);
    CancelChoice();
}

TEST_F(cChoiceTest, DecideTakesTheItemUnderThePointerOnly)
{
    List(3);
    PointAt(50, 50);
    KeyAt(Now() + 50, mPlatform::KeyReturn); // over no item: nothing happens
    mPlatform::sEvent move;
    move.type = mPlatform::eEventType::MouseMove;
    move.x = 300;
    move.y = RowY(1);
    // The pointer reaches the second item between the two key presses, so only the later one can
    // pick.
    backend.InjectAt(Now() + 200, move);
    KeyAt(Now() + 300, mPlatform::KeyReturn);
    EXPECT_EQ(WaitChoice(), 2);
}

TEST_F(cChoiceTest, CursorKeysAndThePadWalkTheList)
{
    List(3);
    PointAt(0, 0);
    KeyAt(Now() + 50, mPlatform::KeyDown); // onto the nearest item below: the first
    KeyAt(Now() + 100, mPlatform::KeyDown);
    KeyAt(Now() + 150, mPlatform::KeyDown);
    KeyAt(Now() + 200, mPlatform::KeyUp);
    KeyAt(Now() + 300, mPlatform::KeyReturn);
    EXPECT_EQ(WaitChoice(), 2);
    // Walking the list moves the pointer too: it ends at the button's centre, 100 + 440 / 2 = 320.
    EXPECT_EQ(backend.pointerX, 320);
    EXPECT_EQ(backend.pointerY, RowY(1));

    // The pad: stick down twice, then button 1 (Decide by default).
    List(3);
    PointAt(0, 0);
    backend.joystickPresent = true;
    // States 1 and 3 stay at their default, which releases the stick between the pushes and makes
    // them two separate steps: onto item 1, then item 2.
    std::vector<mPlatform::sJoystickState> states(6);
    states[0].y = 65535;
    states[2].y = 65535;
    states[4].buttons = 1;
    size_t next = 0;
    // Feeds one pad state per presented frame; after the sixth, the last one stays in force.
    backend.probe = [&](const uint8_t*, uint32_t)
    {
        if (next < states.size()) backend.joystick = states[next++];
    };
    EXPECT_EQ(WaitChoice(), 2);
}

TEST_F(cChoiceTest, SystemModeKeepsTheWindowModeAndStillChooses)
{
    SetWindowMode(kWindowSystem);
    List(2);
    ClickAtPoint(Now() + 50, 300, RowY(0));
    EXPECT_EQ(WaitChoice(), 1);
    EXPECT_EQ(GetWindowMode(), kWindowSystem);

    SetWindowMode(kWindowNovel);
    List(2);
    ClickAtPoint(Now() + 50, 300, RowY(1));
    EXPECT_EQ(WaitChoice(), 2);
    EXPECT_EQ(GetWindowMode(), kWindowAdv);
}

TEST_F(cChoiceTest, ChoiceWithNothingToPickIsPassedOver)
{
    for (uint8_t mode : {kWindowAdv, kWindowSystem})
    {
        SetWindowMode(mode);
        BeginChoice("");
        EXPECT_EQ(WaitChoice(), 0);
    }
    EXPECT_NE(Log().find("no item to choose"), std::string::npos) << Log();
    EXPECT_EQ(backend.framesPresented, 0u);
}

TEST_F(cChoiceTest, ItemsThatCanNeverBeClickedArePassedOverInSystemMode)
{
    // A fully transparent item picture, an opaque picture of 2 rows read as 3 frames (no
    // row in its top frame), and transparency everywhere but below the top frame.
    struct
    {
        uint32_t height;
        int32_t solidFromRow;
    } const cases[] = {{90, 90}, {2, 0}, {90, 30}};
    SetWindowMode(kWindowSystem);
    for (const auto& c : cases)
    {
        WriteRgba("sys_select_item.png", 440, c.height,
                  [&](uint32_t, uint32_t y) {
                      return std::array<uint8_t, 4>{9, 9, 9, uint8_t(int32_t(y) >= c.solidFromRow ? 255 : 0)};
                  });
        BeginChoice("");
        ASSERT_TRUE(AddChoiceItem(1, "x"));
        EXPECT_EQ(WaitChoice(), 0) << c.height;
        EXPECT_EQ(GetWindowMode(), kWindowSystem);
    }
    EXPECT_EQ(backend.framesPresented, 0u);
    // One solid pixel in the top frame is something to pick.
    WriteRgba("sys_select_item.png", 440, 90,
              [](uint32_t x, uint32_t y) {
                  return std::array<uint8_t, 4>{9, 9, 9, uint8_t(x == 7 && y == 29 ? 1 : 0)};
              });
    BeginChoice("");
    ASSERT_TRUE(AddChoiceItem(1, "x"));
    ClickAtPoint(Now() + 50, 107, 160 + 29);
    EXPECT_EQ(WaitChoice(), 1);
}

TEST_F(cChoiceTest, ListStopsAtFiftyItems)
{
    List(50);
    EXPECT_FALSE(AddChoiceItem(51, "one too many"));
    EXPECT_EQ(ChoiceItemCount(), 50);
    EXPECT_EQ(gChoiceSpots.Count(), 50u);
    EXPECT_NE(Log().find("item 51 left out"), std::string::npos) << Log();
    CancelChoice();
}

TEST_F(cChoiceTest, TitleDuringTheWaitEndsItWithoutAPick)
{
    List(2);
    mPlatform::sEvent title;
    title.type = mPlatform::eEventType::MenuItem;
    title.value = ActionTitle;
    backend.InjectAt(Now() + 50, title);
    // A choice with nothing to pick also returns 0, so restartRequested is what tells the two
    // apart.
    EXPECT_EQ(WaitChoice(), 0);
    EXPECT_TRUE(gApp.restartRequested);
}
