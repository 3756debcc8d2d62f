/*
 * Runs the backlog and the save/load list on the headless platform and checks scrolling, row
 * contents and what a click does. Input is queued at future clock times before the screen's Run is
 * called, and each queue ends with the Escape or the row choice that leaves the screen. The scroll
 * arithmetic is also checked directly, without opening a screen.
 */
#include "screens/BacklogScreen.h"
#include "screens/SaveScreen.h"

#include "ScreensFixture.h"
#include "res/Bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Kept outside the fixture because RecordVoice is a free function and has no object to store into.
std::vector<std::string> gPlayed;
bool RecordVoice(const char* path)
{
    gPlayed.emplace_back(path);
    return true;
}

class cBacklogScreen : public cScreensFixture
{
  protected:
    void SetUp() override
    {
        cScreensFixture::SetUp();
        WriteSpot("sys_log_item.png", 440, 80);
        WriteSpot("sys_log_icon_up.png", 20, 20);
        WriteSpot("sys_log_icon_down.png", 20, 20);
        WriteSolid("sys_log_handle.png", 20, 20, 250, 250, 250);
        gPlayed.clear();
        gScreenSoundHooks.playVoice = RecordVoice;
    }
};

class cSaveScreen : public cScreensFixture
{
  protected:
    void SetUp() override
    {
        cScreensFixture::SetUp();
        // Saving and loading each have their own set of pictures, and the tests open the screen in
        // both modes.
        for (const char* mode : {"sys_save_", "sys_load_"})
        {
            const std::string m = mode;
            WriteSpot(m + "normal_sel.png", 585, 26);
            WriteSpot(m + "quick_sel.png", 585, 26);
            WriteSpot(m + "icon_up.png", 20, 12);
            WriteSpot(m + "icon_down.png", 20, 12);
            WriteSolid(m + "handle.png", 20, 20, 250, 250, 250);
        }
        Script("start.txt", {"line"});
    }
    // The centre of list row i (1..10) and of the quick row.
    static int32_t RowY(int32_t i) { return 200 + 26 * (i - 1) + 13; }
    // The quick row is slot 0 and lies above the first list row, whose centre is at 213.
    static constexpr int32_t kQuickY = 123;
};

} // namespace

TEST(BacklogScroll, HandleAndDragFollowTheOffsetWithinItsRange)
{
    // Offset 0 shows the newest lines with the handle at the bottom, and 49 puts it at the top, so
    // a larger drag y gives a smaller offset.
    EXPECT_EQ(mLogBox::HandleTop(0), 375);
    EXPECT_EQ(mLogBox::HandleTop(49), 25);
    for (int32_t y : {-1000, 0, 26, 100, 408, 433, 600, 100000})
    {
        const int32_t s = mLogBox::OffsetForDrag(y);
        EXPECT_GE(s, 0);
        EXPECT_LE(s, 49);
    }
    EXPECT_EQ(mLogBox::OffsetForDrag(26), 49);
    EXPECT_EQ(mLogBox::OffsetForDrag(433), 0);
}

TEST(SaveListScroll, HandleAndDragFollowTheOffsetWithinItsRange)
{
    // This list runs the other way: offset 0 is the top. The end is 40, because 50 slots less 10
    // visible rows leave 40 steps.
    EXPECT_EQ(mSaveForm::HandleTop(0), 200);
    // Dragging at y 200..235 shows slots 1 to 10; at 442..463 slots 41 to 50.
    for (int32_t y = 200; y <= 235; ++y)
        EXPECT_EQ(mSaveForm::OffsetForDrag(y), 0) << y;
    for (int32_t y = 442; y <= 463; ++y)
        EXPECT_EQ(mSaveForm::OffsetForDrag(y), 40) << y;
    for (int32_t y : {-100000, 0, 600, 100000})
    {
        EXPECT_GE(mSaveForm::OffsetForDrag(y), 0);
        EXPECT_LE(mSaveForm::OffsetForDrag(y), 40);
    }
}

TEST_F(cBacklogScreen, WheelAndDragStayWithinTheRangeAndCancelLeaves)
{
    // 70 notches are more than the 49 steps between the two ends, so both runs push against a
    // limit.
    for (int i = 0; i < 60; ++i)
        mLogBox::AddLine("", ("line " + std::to_string(i)).c_str());
    uint32_t t = Now() + 50;
    for (int i = 0; i < 70; ++i, t += 20)
        WheelAt(t, 1);
    KeyAt(t + 50, mPlatform::KeyEscape);
    mLogBox::Run();
    EXPECT_EQ(mLogBox::ScrollOffset(), 49);

    // The clock has moved on during Run, so the times are taken anew.
    t = Now() + 50;
    for (int i = 0; i < 70; ++i, t += 20)
        WheelAt(t, -1);
    // The down arrow at the bottom of the bar, clicked with nothing newer to show.
    ClickPoint(t, 550, 444);
    KeyAt(t + 100, mPlatform::KeyEscape);
    mLogBox::Run();
    EXPECT_EQ(mLogBox::ScrollOffset(), 0);
}

TEST_F(cBacklogScreen, ClickingARowPlaysItsVoice)
{
    // The pending voice goes to the next line added and not to the one after it, so it has to be
    // set before AddLine.
    mLogBox::SetPendingVoice("ch1\\v01.ogg");
    mLogBox::AddLine("Aki", "with a voice");
    mLogBox::AddLine("", "without");
    const uint32_t t = Now() + 50;
    ClickPoint(t, 300, 40 + 80 * 3 + 40);       // row 2 from the bottom: distance 2
    ClickPoint(t + 100, 300, 40 + 80 * 4 + 40); // the bottom row: no voice
    KeyAt(t + 200, mPlatform::KeyEscape);
    mLogBox::Run();
    // The row without a voice still reaches the hook, with an empty path.
    EXPECT_EQ(gPlayed, (std::vector<std::string>{"ch1\\v01.ogg", ""}));
}

TEST_F(cBacklogScreen, WithFewerLinesThanRowsTheUpperRowsStayEmpty)
{
    mLogBox::AddLine("Aki", "\x82\xA0\x82\xA0\x82\xA0\x82\xA0 older line");
    mLogBox::AddLine("", "\x82\xA0\x82\xA0\x82\xA0\x82\xA0 newest line");
    KeyAt(Now() + 100, mPlatform::KeyEscape);
    mLogBox::Run();
    // Bright text pixels in each row's band of the last frame: the two bottom rows only.
    auto brightIn = [&](int row)
    {
        // The row pictures are grey 90 and do not count, as every channel must exceed 200. The x
        // range stops short of the scroll bar. Row 3 covers y 280 to 359.
        int count = 0;
        for (int y = 40 + 80 * row; y < 40 + 80 * row + 80; ++y)
            for (int x = 130; x < 530; ++x)
            {
                const auto p = FramePixel(x, y);
                count += p[0] > 200 && p[1] > 200 && p[2] > 200;
            }
        return count;
    };
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(brightIn(row), 0) << row;
    EXPECT_GT(brightIn(3), 0);
    EXPECT_GT(brightIn(4), 0);
}

TEST_F(cSaveScreen, RowsListTheSlotHeaders)
{
    CopyBounded(gSlotHeaders[3].date, 100, "2026/12/18 09:05");
    CopyBounded(gSlotHeaders[3].title, 100, "Ch1");
    CopyBounded(gSlotHeaders[3].subtitle, 100, "Sub");
    // For loading, only a slot that holds a saved game can be chosen. An empty row shows just its
    // number, padded to two places.
    mSaveForm::BuildRows(false);
    EXPECT_EQ(mSaveForm::gSaveNodes[3].text, " 3: 2026/12/18 09:05 - Ch1\x81wSub\x81x");
    EXPECT_TRUE(mSaveForm::gSaveNodes[3].choosable);
    EXPECT_EQ(mSaveForm::gSaveNodes[0].text, " 0:");
    EXPECT_FALSE(mSaveForm::gSaveNodes[0].choosable);
    EXPECT_EQ(mSaveForm::gSaveNodes[50].text, "50:");
    // For saving, the empty slot 1 can be chosen but the empty quick slot still cannot.
    mSaveForm::BuildRows(true);
    EXPECT_TRUE(mSaveForm::gSaveNodes[3].choosable);
    EXPECT_FALSE(mSaveForm::gSaveNodes[0].choosable);
    EXPECT_TRUE(mSaveForm::gSaveNodes[1].choosable);
}

TEST_F(cSaveScreen, SavingToARowWritesThatSlot)
{
    CopyBounded(gRootScript.name, sizeof gRootScript.name, "start.txt");
    // Page down twice: the list starts at slot 3; its second row is slot 4.
    const uint32_t t = Now() + 50;
    KeyAt(t, mPlatform::KeyPageDown);
    KeyAt(t + 50, mPlatform::KeyPageDown);
    ClickPoint(t + 100, 300, RowY(2));
    EXPECT_TRUE(mSaveForm::Run(true));
    EXPECT_EQ(SlotBytes(4).size(), kSlotFileBytes);
    EXPECT_NE(gSlotHeaders[4].date[0], 0);
}

TEST_F(cSaveScreen, EmptyRowsCannotBeLoadedAndTheQuickRowCan)
{
    CopyBounded(gRootScript.name, sizeof gRootScript.name, "start.txt");
    ASSERT_TRUE(SaveToSlot(0));
    const uint32_t t = Now() + 50;
    ClickPoint(t, 300, RowY(1)); // slot 1 is empty: nothing happens
    ClickPoint(t + 100, 300, kQuickY);
    EXPECT_TRUE(mSaveForm::Run(false));
    // The chosen load shows up as a restart request; a cancelled screen must not leave one.
    EXPECT_TRUE(gApp.restartRequested);
}

TEST_F(cSaveScreen, ScrollingStaysWithinRangeAndCancelReturnsFalse)
{
    uint32_t t = Now() + 50;
    // 60 notches exceed the 40 steps. A negative step raises the offset here, while in the backlog
    // it lowers it.
    for (int i = 0; i < 60; ++i, t += 20)
        WheelAt(t, -1);
    KeyAt(t + 50, mPlatform::KeyEscape);
    EXPECT_FALSE(mSaveForm::Run(false));
    EXPECT_EQ(mSaveForm::ListOffset(), 40);
    EXPECT_FALSE(gApp.restartRequested);
}
