// Frame pacing on a platform that paces frames (the headless one switched to it): the loops
// rest until the next frame deadline instead of spinning, wake at the moment input arrives,
// and present only frames whose picture can have changed.
#include "app/Window.h"
#include "gfx/Blit.h"
#include "text/MsgBox.h"
#include "text/TextWindowFixture.h"

#include <array>
#include <cstring>
#include <vector>

namespace
{

class Pacing : public cTextWindowFixture
{
  protected:
    void SetUp() override
    {
        cTextWindowFixture::SetUp();
        backend.pacedFrames = true;
        gConfig.textSpeed = 10;
        backend.probe = [this](const uint8_t*, uint32_t now) { presentedAt.push_back(now); };
    }

    // Frames presented at or after a moment.
    size_t FramesFrom(uint32_t at) const
    {
        size_t n = 0;
        for (uint32_t t : presentedAt)
            n += static_cast<int32_t>(t - at) >= 0 ? 1 : 0;
        return n;
    }

    // A stage picture that differs from pixel to pixel under a translucent box frame: a row
    // drawn from the wrong place, or left out, shows.
    void PaintStageAndBox()
    {
        WriteRgbaFile("bg.png", kScreenWidth, kScreenHeight,
                      [](uint32_t x, uint32_t y) {
                          return std::array<uint8_t, 4>{uint8_t(x * 7), uint8_t(y * 5), uint8_t(x + y), 255};
                      });
        WriteRgbaFile("sys_msgbox_base.png", kBoxWidth, kBoxHeight,
                      [](uint32_t x, uint32_t y) {
                          return std::array<uint8_t, 4>{30, 60, 90, uint8_t(100 + (x + y) % 100)};
                      });
        SetWindowStyle(1);
        ASSERT_TRUE(LoadLayer(0, "bg.png"));
    }
    // The frame is the stage with both boxes drawn over it whole.
    bool IsStageWithBoxes(const uint8_t* frame)
    {
        if (!expected.header.pixels && !expected.Create()) return false;
        CopyFrame(expected, gStageCanvas);
        Draw(expected, TextBoxA().image, TextBoxA().x, TextBoxA().y);
        Draw(expected, TextBoxB().image, TextBoxB().x, TextBoxB().y);
        return std::memcmp(expected.header.pixels, frame, kFrameBytes) == 0;
    }

    std::vector<uint32_t> presentedAt;
    cCanvas expected;
};

} // namespace

TEST_F(Pacing, StillTextWaitRestsFramePerFrameAndWakesAtTheClick)
{
    const uint32_t start = Now();
    ClickAt(start + 10000);
    mPlatform::sEvent move;
    move.type = mPlatform::eEventType::MouseMove;
    move.x = 300;
    move.y = 200;
    backend.InjectAt(start + 5000, move);
    ShowTextLine("a");

    EXPECT_EQ(Now() - start, 10000u) << "the click ends the wait the moment it arrives";
    // About one rest per 16 ms frame over the 10 s, not one pump per millisecond.
    EXPECT_GE(backend.eventWaits, 560u);
    EXPECT_LE(backend.eventWaits, 700u);
    // Once the line is out: the wait's first frame, one for the pointer moving, one for the click.
    ASSERT_FALSE(presentedAt.empty());
    EXPECT_EQ(FramesFrom(start + 1000), 2u);
    EXPECT_LT(presentedAt.size(), 12u);
}

TEST_F(Pacing, CrossfadeIsPresentedEveryFrameUntilItEnds)
{
    const uint32_t start = Now();
    StartCrossfade(1000);
    ClickAt(start + 3000);
    ShowTextLine("a");
    const size_t during = presentedAt.size() - FramesFrom(start + 1100);
    EXPECT_GE(during, 55u) << "a changing picture goes out at the frame rate";
    EXPECT_LE(during, 70u);
    EXPECT_LE(FramesFrom(start + 1100), 1u) << "after the fade only the click's frame";
    EXPECT_FALSE(IsCrossfading());
}

TEST_F(Pacing, OnlyAPumpAfterAFrameRests)
{
    const uint32_t start = Now();
    // No frame ended yet: pumps between script lines never wait.
    EXPECT_TRUE(PumpMessages(AccelReading, false));
    EXPECT_TRUE(PumpMessages(AccelReading, true));
    EXPECT_EQ(Now(), start);

    Present();
    EXPECT_TRUE(PumpMessages(AccelReading, false));
    const uint32_t firstRest = Now() - start;
    EXPECT_GE(firstRest, 15u);
    EXPECT_LE(firstRest, 17u);
    EXPECT_TRUE(PumpMessages(AccelReading, false));
    EXPECT_EQ(Now() - start, firstRest) << "one rest per frame";

    // A frame that is not due still counts as a frame for pacing; invalidating makes it due.
    EXPECT_FALSE(FrameDue(false));
    EXPECT_TRUE(PumpMessages(AccelReading, false));
    EXPECT_GE(Now() - start, 2 * firstRest - 1);
    InvalidateFrame();
    EXPECT_TRUE(FrameDue(false));
    EXPECT_TRUE(FrameDue(true));
}

// Typing a line at a byte per 100 ms: the screen goes out when a glyph was typed, not every
// frame, and each frame that goes out is the stage with the boxes over it, as if drawn whole.
TEST_F(Pacing, TypingPresentsTheFramesWithNewGlyphsEachTheWholePicture)
{
    PaintStageAndBox();
    gConfig.textSpeed = 0;
    const uint32_t start = Now();
    int wrong = 0;
    backend.probe = [&](const uint8_t* frame, uint32_t now)
    {
        presentedAt.push_back(now);
        if (!IsStageWithBoxes(frame)) ++wrong;
    };
    ClickAt(start + 2000);
    ShowTextLine("Abcdefghij");
    EXPECT_EQ(wrong, 0);
    // The first frame, then one per glyph: eleven in the second of typing, not about sixty.
    const size_t typing = presentedAt.size() - FramesFrom(start + 1000);
    EXPECT_GE(typing, 10u);
    EXPECT_LE(typing, 12u);
}

// A cross-fade that runs into the typing goes out every frame; the typing frames after it
// draw only their glyphs' rows on what the fade's last frame left, and still show the whole
// picture.
TEST_F(Pacing, TypingAfterACrossfadeStillShowsTheWholePicture)
{
    PaintStageAndBox();
    gConfig.textSpeed = 0;
    const uint32_t start = Now();
    int fading = 0, after = 0, wrong = 0;
    backend.probe = [&](const uint8_t* frame, uint32_t now)
    {
        presentedAt.push_back(now);
        if (IsCrossfading())
            ++fading;
        else if (static_cast<int32_t>(now - start) < 1000)
        {
            ++after;
            if (!IsStageWithBoxes(frame)) ++wrong;
        }
    };
    StartCrossfade(400);
    ClickAt(start + 2000);
    ShowTextLine("Abcdefghij");
    EXPECT_GE(fading, 20) << "every frame of the fade";
    EXPECT_EQ(wrong, 0);
    EXPECT_GE(after, 5);
    EXPECT_LE(after, 9) << "after the fade, a frame per glyph";
}
