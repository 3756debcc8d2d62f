// The typing budget and Advance: how many bytes of a line a frame may show, and markup.
#include "gfx/Sprite.h"
#include "gfx/TextOut.h"
#include "text/Typing.h"

#include <gtest/gtest.h>

namespace
{

struct cTypingBench
{
    cTypingBench()
    {
        image.Create(ImageAbgr, 750, 200);
        renderer.SetFont(FaceGothic, 28, 6, false);
        renderer.left = 16, renderer.top = 16, renderer.right = 734, renderer.bottom = 184;
        renderer.Home();
    }
    bool Advance(int32_t budget) { return AdvanceTyping(state, renderer, image, budget, false); }
    void Start(const char* text)
    {
        state = sTypingState();
        state.text = text;
    }
    cSprite image;
    cTextOut renderer;
    sTypingState state;
};

} // namespace

TEST(Typing, BudgetFollowsElapsedTimeAndSpeed)
{
    struct sCase
    {
        uint32_t now, start;
        int32_t speed, budget;
    };
    const sCase cases[] = {
        {2000, 1000, 5, 60},    // the default speed: 60 bytes a second
        {2000, 1000, 0, 10},    // slowest
        {2000, 1000, 10, 110},  // fastest
        {2000, 1000, -7, 10},   // a factor below 1 counts as 1
        {5, 0xFFFFFFF0u, 5, 1}, // across the clock's wrap-around: 21 ms
        {1000, 1000, 5, 0},     {0x7FFFFFFF, 0, 10, kFullBudget},
    };
    for (const sCase& c : cases)
        EXPECT_EQ(TypingBudget(c.now, c.start, c.speed), c.budget) << c.now << " " << c.speed;
}

TEST(Typing, EachCallClosesAboutHalfTheGap)
{
    cTypingBench t;
    t.Start("abcdefghij");
    const int32_t expected[] = {2, 3, 4, 4};
    for (int32_t e : expected)
    {
        EXPECT_TRUE(t.Advance(4));
        EXPECT_EQ(t.state.position, e);
    }
    EXPECT_TRUE(t.Advance(10));
    EXPECT_EQ(t.state.position, 7);
}

TEST(Typing, LineReportsMoreUntilBudgetPassesTheEnd)
{
    cTypingBench t;
    t.Start("ab");
    EXPECT_TRUE(t.Advance(3)); // both drawn, still "more"
    EXPECT_EQ(t.state.position, 2);
    EXPECT_EQ(t.state.text, "ab");
    EXPECT_FALSE(t.Advance(3)); // 2 < 3: the end is seen
    EXPECT_TRUE(t.state.text.empty());
    EXPECT_FALSE(t.Advance(100));
}

TEST(Typing, FullBudgetTypesTheWholeLineInOneCall)
{
    cTypingBench t;
    // 吾輩は猫である。/名前はまだ無い。
    t.Start("\x8C\xE1\x94y\x82\xCD\x94L\x82\xC5\x82\xA0\x82\xE9\x81"
            "B/\x96\xBC\x91O\x82\xCD\x82\xDC\x82\xBE"
            "\x96\xB3\x82\xA2\x81"
            "B");
    EXPECT_FALSE(t.Advance(kFullBudget));
    EXPECT_EQ(t.renderer.y, 16 + 34);
    EXPECT_EQ(t.renderer.x, 16 + 8 * 28);
}

TEST(Typing, FreeMarkupCostsNothingAndPausesCostTen)
{
    cTypingBench t;
    t.Start("[/]a");
    EXPECT_TRUE(t.Advance(1)); // the three marks ride on credit, then "a" is drawn
    EXPECT_EQ(t.state.position, 4);
    EXPECT_EQ(t.state.pauseCredit, 3);
    EXPECT_EQ(t.renderer.large, 0);
    EXPECT_EQ(t.renderer.y, 16 + 34);

    t.renderer.Home();
    t.Start("@a");
    EXPECT_TRUE(t.Advance(10)); // the pause holds "a" back until the budget passes 10
    EXPECT_EQ(t.state.position, 1);
    EXPECT_EQ(t.renderer.x, 16);
    EXPECT_TRUE(t.Advance(11));
    EXPECT_EQ(t.state.position, 2);
    EXPECT_GT(t.renderer.x, 16);
}

TEST(Typing, LargeStaysOnUntilClosed)
{
    cTypingBench t;
    t.Start("[\x82\xA0");
    EXPECT_FALSE(t.Advance(kFullBudget));
    EXPECT_EQ(t.renderer.large, 1);
    EXPECT_EQ(t.renderer.x, 16 + 42);
    t.Start("\x82\xA0]\x82\xA0"); // the next line starts enlarged
    EXPECT_FALSE(t.Advance(kFullBudget));
    EXPECT_EQ(t.renderer.large, 0);
    EXPECT_EQ(t.renderer.x, 16 + 42 + 42 + 28);
}

TEST(Typing, TrailBytesAreNeverMarkup)
{
    cTypingBench t;
    // "ー" (0x81 0x5B, trail "[") and "　" (0x81 0x40, trail "@").
    t.Start("\x81[\x81@\x81[");
    EXPECT_FALSE(t.Advance(kFullBudget));
    EXPECT_EQ(t.renderer.large, 0);
    EXPECT_EQ(t.state.pauseCredit, 0);
    EXPECT_EQ(t.renderer.x, 16 + 3 * 28);
}

TEST(Typing, LeadByteAtTheEndOfALineEndsIt)
{
    cTypingBench t;
    t.Start("a\x82");
    EXPECT_FALSE(t.Advance(kFullBudget));
    EXPECT_TRUE(t.state.text.empty());
}

TEST(Typing, NovelPageStartsTheNextLineAfresh)
{
    cTypingBench t;
    t.Start("ab");
    EXPECT_FALSE(AdvanceTyping(t.state, t.renderer, t.image, kFullBudget, true));
    EXPECT_EQ(t.renderer.x, 16);
    EXPECT_EQ(t.renderer.y, 16 + 34);
}
