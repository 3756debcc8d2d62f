#include "stage/StageFixture.h"

#include "app/Input.h"
#include "stage/Effects.h"

#include <map>
#include <vector>

namespace
{

// An old picture on screen (black) and a new one composed on the stage (white), with a
// frame clock of 1 ms so every p of a 1000 ms wipe is seen.
class Effects : public cStageFixture
{
  protected:
    void SetUp() override
    {
        cStageFixture::SetUp();
        backend.frameMs = 1;
        WriteSolid("new", 800, 600, 255, 255, 255);
        RefreshStage(); // black on screen
        ASSERT_TRUE(LoadLayer(0, "new.png"));
    }

    // Records pixel (x, y) of every presented frame with its time.
    void Watch(int x, int y)
    {
        backend.probe = [this, x, y](const uint8_t* frame, uint32_t now)
        {
            seen.push_back(PixelOf(frame, x, y));
            times.push_back(now);
        };
    }

    std::vector<RGB> seen;
    std::vector<uint32_t> times;
};

const RGB kBlack = {0, 0, 0};
const RGB kWhite = {255, 255, 255};

TEST_F(Effects, HardWipeWithBlackMaskSwitchesAtTheFirstFrameWithPAtLeastFour)
{
    WriteGrey("mask", 800, 600, [](uint32_t, uint32_t) { return uint8_t(0); });
    const uint32_t start = backend.GetTicks();
    // Every millisecond at first, then in big steps to the end.
    backend.probe = [&](const uint8_t* frame, uint32_t now)
    {
        seen.push_back(PixelOf(frame, 400, 300));
        times.push_back(now);
        if (now - start >= 10) backend.frameMs = 100;
    };
    ASSERT_TRUE(Wipe("mask.png", 1000, false));
    ASSERT_GE(seen.size(), 6u);
    for (size_t i = 0; i < seen.size(); ++i)
    {
        // p = t * 1024 / 1000 is 4 first at t = 4.
        const RGB expected = times[i] - start >= 4 ? kWhite : kBlack;
        EXPECT_EQ(seen[i], expected) << "frame at " << times[i] - start << " ms";
    }
    EXPECT_EQ(ScreenPixel(0, 0), kWhite);
}

TEST_F(Effects, HardWipeWithWhiteMaskSwitchesOnlyAtTheEnd)
{
    WriteGrey("mask", 800, 600, [](uint32_t, uint32_t) { return uint8_t(255); });
    Watch(10, 10);
    backend.frameMs = 7; // the last frame inside the wipe comes at 994 ms
    const uint32_t start = backend.GetTicks();
    ASSERT_TRUE(Wipe("mask.png", 1000, false));
    ASSERT_GT(seen.size(), 100u);
    for (size_t i = 0; i + 1 < seen.size(); ++i)
    {
        if (times[i] - start < 1000)
        {
            ASSERT_EQ(seen[i], kBlack) << "frame at " << times[i] - start << " ms";
        }
    }
    EXPECT_EQ(seen.back(), kWhite);
}

TEST_F(Effects, SmallMaskIsCentredAndItsBorderGoesFirst)
{
    // A 200 x 200 white mask centred: the border (level 0) changes at once, the middle last.
    WriteGrey("small", 200, 200, [](uint32_t, uint32_t) { return uint8_t(255); });
    std::vector<RGB> border, middle;
    backend.probe = [&](const uint8_t* frame, uint32_t)
    {
        border.push_back(PixelOf(frame, 299, 300));
        middle.push_back(PixelOf(frame, 300, 300));
    };
    backend.frameMs = 100;
    ASSERT_TRUE(Wipe("small.png", 1000, false));
    ASSERT_GT(border.size(), 5u);
    EXPECT_EQ(border[5], kWhite);
    EXPECT_EQ(middle[5], kBlack);
    EXPECT_EQ(middle.back(), kWhite);
}

TEST_F(Effects, SoftWipeBlendsABandOf256Levels)
{
    // Columns 0..255 carry mask levels 0..255; look at the frame where p = 512 (t = 0).
    WriteGrey("ramp", 256, 600, [](uint32_t x, uint32_t) { return uint8_t(x); });
    // Frames by their time since the wipe began; with 1024 ms, p is that time.
    std::map<uint32_t, std::vector<uint8_t>> frames;
    const uint32_t start = backend.GetTicks();
    backend.probe = [&](const uint8_t* frame, uint32_t now)
    {
        std::vector<uint8_t> row(256);
        for (int x = 0; x < 256; ++x)
            row[size_t(x)] = PixelOf(frame, 272 + x, 300)[0]; // the ramp starts at 400 - 128
        frames.emplace(now - start, row);
    };
    backend.frameMs = 4;
    ASSERT_TRUE(Wipe("ramp.png", 1024, true));
    ASSERT_TRUE(frames.count(0) && frames.count(512) && frames.count(1020));
    // p = 512: t = 0, so level 0 is done and level m blends with weight m on the old picture.
    for (int m = 0; m < 256; ++m)
    {
        const uint8_t expected = m == 0 ? 255 : uint8_t(((255 - m) * 255) >> 8);
        EXPECT_EQ(frames[512][size_t(m)], expected) << "level " << m;
    }
    // p = 0: t = -256, nothing has started.
    for (int m = 0; m < 256; ++m)
        EXPECT_EQ(frames[0][size_t(m)], 0) << "level " << m;
    // p = 1020: t = 254, everything but level 255 is done; that one has weight 1 left.
    for (int m = 0; m < 255; ++m)
        EXPECT_EQ(frames[1020][size_t(m)], 255) << "level " << m;
    EXPECT_EQ(frames[1020][255], 253);
    // The snapshot holds the new picture afterwards.
    EXPECT_EQ(PixelOf(gSnapshotCanvas.header.pixels, 0, 0), kWhite);
}

TEST_F(Effects, WipeWithMissingMaskKeepsTheOldPicture)
{
    EXPECT_FALSE(Wipe("nothing.png", 1000, false));
    EXPECT_EQ(ScreenPixel(0, 0), kBlack);
    EXPECT_EQ(StagePixel(0, 0), kWhite);
}

TEST_F(Effects, NoEffectsMakesWipeImmediateAndShakeReturn)
{
    gConfig.noEffects = 1;
    Watch(0, 0);
    EXPECT_TRUE(Shake(20, 20, 71, 83, 1000));
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(Wipe("nothing.png", 1000, true));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], kWhite);
}

TEST_F(Effects, SkippingEndsShakeAndWipeBeforeTheirFirstFrame)
{
    WriteGrey("mask", 800, 600, [](uint32_t, uint32_t) { return uint8_t(128); });
    gInput.readMode = ReadSkip;
    Watch(0, 0);
    EXPECT_TRUE(Shake(20, 20, 71, 83, 1000));
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(Wipe("mask.png", 1000, false));
    ASSERT_EQ(seen.size(), 1u); // only the closing frame, with the full new picture
    EXPECT_EQ(seen[0], kWhite);
}

TEST_F(Effects, FlashAlternatesColourAndStage)
{
    RefreshStage(); // white stage on screen
    const uint8_t red[3] = {255, 0, 0};
    struct sCase
    {
        int32_t count;
        size_t frames;
    };
    for (sCase c : {sCase{3, 6}, sCase{50, 20}, sCase{0, 2}, sCase{-4, 2}})
    {
        seen.clear();
        Watch(1, 1);
        Flash(c.count, red);
        ASSERT_EQ(seen.size(), c.frames) << "count " << c.count;
        for (size_t i = 0; i < seen.size(); ++i)
            EXPECT_EQ(seen[i], (i % 2 == 0 ? RGB{255, 0, 0} : kWhite));
    }
}

TEST_F(Effects, ShakeXOnlyNeverMovesVertically)
{
    // Each pixel encodes its row in green and its column in blue, so any vertical move
    // shows in green and a horizontal one in blue.
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
        {
            uint8_t* p = gStageCanvas.header.pixels + (size_t(y) * kScreenWidth + x) * 3;
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = uint8_t(y >> 8);
        }
    backend.frameMs = 16;
    bool movedVertically = false, movedHorizontally = false;
    size_t frames = 0;
    backend.probe = [&](const uint8_t* frame, uint32_t)
    {
        ++frames;
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; x += 7)
            {
                const uint8_t* p = frame + (size_t(y) * kScreenWidth + x) * 3;
                if (p[1] != uint8_t(y) || p[2] != uint8_t(y >> 8)) movedVertically = true;
                if (p[0] != uint8_t(x)) movedHorizontally = true;
            }
    };
    EXPECT_TRUE(Shake(20, 0, 71, 0, 1000));
    EXPECT_FALSE(movedVertically);
    EXPECT_TRUE(movedHorizontally);
    EXPECT_GE(frames, 60u); // about 1000 / 16 frames and one past the end
    EXPECT_LE(frames, 66u);
}

TEST_F(Effects, ShakeWithoutCanvasesFails)
{
    ShutdownStage();
    EXPECT_FALSE(Shake(20, 20, 71, 83, 1000));
    EXPECT_FALSE(Wipe("mask.png", 1000, false));
    ASSERT_TRUE(InitStage());
}

} // namespace
