// Faces of animated layers on the headless clock: blinking eyes from a fixed seed and the
// speaker's mouth while a voice plays.
#include "stage/AnimeFixture.h"

#include <vector>

namespace
{

bool gVoice = false;
bool FakeVoice()
{
    return gVoice;
}

class Face : public cAnimeFixture
{
  protected:
    void SetUp() override
    {
        cAnimeFixture::SetUp();
        gVoice = false;
        SetVoiceQueryForTests(FakeVoice);
        WriteSolid("face", 20, 20, 0, 0, 200);
        // Strips of 4 x 4 frames: eyes white, red, green; mouth dark, yellow.
        WriteRgba("eyes", 4, 12,
                  [](uint32_t, uint32_t y)
                  {
                      static const std::array<uint8_t, 4> kFrames[3] = {
                          {255, 255, 255, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}};
                      return kFrames[y / 4];
                  });
        WriteRgba("mouth", 4, 8,
                  [](uint32_t, uint32_t y) {
                      return y < 4 ? std::array<uint8_t, 4>{10, 10, 10, 255}
                                   : std::array<uint8_t, 4>{255, 255, 0, 255};
                  });
    }

    // Shows a face in layer 0 at (0, 0): eyes at (2, 3), mouth at (10, 12).
    void ShowFace(const std::string& keys)
    {
        ASSERT_TRUE(Show(0, "Name=Aoi\nBase=face.png\nEyes=eyes.png\nEyesX=2\nEyesY=3\n"
                            "Mouth=mouth.png\nMouthX=10\nMouthY=12\n" +
                                keys));
    }

    // One frame at time t: timers, then the composed stage.
    void FrameAt(uint32_t t)
    {
        backend.SetClock(t);
        UpdateStage(true);
    }

    static int EyeShown()
    {
        const RGB p = StagePixel(3, 4);
        return p == RGB{255, 255, 255} ? 0 : p == RGB{255, 0, 0} ? 1 : p == RGB{0, 255, 0} ? 2 : -1;
    }
    static int MouthShown()
    {
        const RGB p = StagePixel(11, 13);
        return p == RGB{10, 10, 10} ? 0 : p == RGB{255, 255, 0} ? 1 : -1;
    }

    // Times at which blinks began (frame 1 shown) over duration ms of 20 ms frames, each
    // checked to run frames 1 and 2 for one tick each and then open again.
    std::vector<uint32_t> BlinkStarts(uint32_t from, uint32_t duration)
    {
        std::vector<uint32_t> starts;
        int previous = 0;
        for (uint32_t t = from; t <= from + duration; t += 20)
        {
            FrameAt(t);
            const int shown = EyeShown();
            EXPECT_NE(shown, -1) << t;
            if (shown == 1) starts.push_back(t);
            // A blink runs 1, 2 and opens again.
            if (shown != 0 || previous != 0)
            {
                EXPECT_EQ(shown, (previous + 1) % 3) << t;
            }
            previous = shown;
        }
        return starts;
    }
};

TEST_F(Face, EyesBlinkAtRandomIntervalsFromASeed)
{
    ShowFace("EyesN=3\nEyesS=10\n");
    // Choosing the section draws the open eyes into the base.
    const sImageHeader& base = gStage.layers[0].base.header;
    EXPECT_EQ(base.pixels[(4 * 20 + 3) * 3], 255);
    // The section was chosen at 1000 ms: the first blink comes 10000 / 10 ms later.
    const std::vector<uint32_t> starts = BlinkStarts(1000, 60000);
    ASSERT_GE(starts.size(), 10u);
    EXPECT_EQ(starts[0], 2020u);
    bool varied = false;
    for (size_t i = 1; i < starts.size(); ++i)
    {
        // Pauses of 0 .. 6 s from the start of one blink; the eyes are open again first.
        EXPECT_GE(starts[i] - starts[i - 1], 80u);
        EXPECT_LE(starts[i] - starts[i - 1], 6020u);
        varied |= starts[i] - starts[i - 1] != starts[1] - starts[0];
    }
    EXPECT_TRUE(varied);

    // The same seed gives the same blinks.
    ClearAllLayers();
    backend.SetClock(1000);
    SeedAnimeRandom(12345);
    ShowFace("EyesN=3\nEyesS=10\n");
    EXPECT_EQ(BlinkStarts(1000, 60000), starts);
}

TEST_F(Face, MouthOfTheSpeakerAlternatesWhileTheVoicePlays)
{
    ShowFace("EyesN=3\nMouthN=2\n");
    SetSpeaker("Aoi");
    EXPECT_EQ(gStage.speakerLayer, 1);
    gVoice = true;
    std::vector<uint32_t> changes;
    int previous = -1;
    for (uint32_t t = 1000; t < 2000; t += 5)
    {
        FrameAt(t);
        const int shown = MouthShown();
        ASSERT_NE(shown, -1);
        if (shown != previous) changes.push_back(t);
        previous = shown;
    }
    ASSERT_GE(changes.size(), 6u);
    for (size_t i = 1; i < changes.size(); ++i)
    {
        EXPECT_GE(changes[i] - changes[i - 1], 150u);
        EXPECT_LE(changes[i] - changes[i - 1], 155u);
    }
    // The voice ends: the mouth closes and stays closed.
    gVoice = false;
    for (uint32_t t = 2000; t < 2500; t += 5)
    {
        FrameAt(t);
        EXPECT_EQ(MouthShown(), 0) << t;
    }
}

TEST_F(Face, ANameNoLayerCarriesLeavesEveryMouthStill)
{
    ShowFace("MouthN=2\n");
    SetSpeaker("Ren");
    EXPECT_EQ(gStage.speakerLayer, 0);
    gVoice = true;
    for (uint32_t t = 1000; t < 2000; t += 10)
    {
        FrameAt(t);
        EXPECT_EQ(MouthShown(), 0) << t;
    }
    // An empty name is the first layer without a "Name" key; a null one changes nothing.
    WriteSolid("bg", 8, 8, 1, 2, 3);
    ASSERT_TRUE(LoadLayer(5, "bg.png"));
    SetSpeaker("");
    EXPECT_EQ(gStage.speakerLayer, 2); // layer 1
    SetSpeaker(nullptr);
    EXPECT_EQ(gStage.speakerLayer, 2);
}

TEST_F(Face, OnlyTheSpeakersCounterMovesAndARateBelowOneCountsAsOne)
{
    ShowFace("MouthN=2\nEyesN=3\nEyesS=0\n");
    WriteDefinition("ren.img", "Name=Ren\nBase=face.png\nMouth=mouth.png\nMouthN=2\n");
    ASSERT_TRUE(LoadLayer(3, "ren.img"));
    ASSERT_TRUE(SelectSection(3, 0));
    EXPECT_EQ(gStage.layers[0].eyesSpeed, 1);
    EXPECT_EQ(gStage.layers[0].nextBlinkTime, 1000u + 10000u);
    SetSpeaker("Ren");
    EXPECT_EQ(gStage.speakerLayer, 4);
    gVoice = true;
    bool renMoved = false;
    for (uint32_t t = 1000; t < 2000; t += 10)
    {
        FrameAt(t);
        EXPECT_EQ(gStage.layers[0].mouthFrame, 0) << t;
        renMoved |= gStage.layers[3].mouthFrame != 0;
    }
    EXPECT_TRUE(renMoved);
}

TEST_F(Face, AMouthThatStopsSpeakingCloses)
{
    ShowFace("MouthN=2\n");
    WriteDefinition("ren.img", "Name=Ren\nBase=face.png\nMouth=mouth.png\nMouthN=2\n");
    ASSERT_TRUE(LoadLayer(3, "ren.img"));
    ASSERT_TRUE(SelectSection(3, 0));
    SetSpeaker("Aoi");
    gVoice = true;
    // Aoi speaks until her mouth is open, then Ren takes the next line.
    uint32_t t = 1000;
    for (; t < 2000 && gStage.layers[0].mouthFrame % 2 == 0; t += 10)
        FrameAt(t);
    ASSERT_EQ(MouthShown(), 1);
    SetSpeaker("Ren");
    EXPECT_EQ(gStage.layers[0].mouthFrame, 0);
    for (uint32_t end = t + 1000; t < end; t += 10)
    {
        FrameAt(t);
        EXPECT_EQ(MouthShown(), 0) << t;
    }
    // The same speaker again keeps the counter it has.
    const int32_t renFrame = gStage.layers[3].mouthFrame;
    SetSpeaker("Ren");
    EXPECT_EQ(gStage.layers[3].mouthFrame, renFrame);
}

TEST_F(Face, NoFramesOrNoAnimationLeaveTheBaseAsItIs)
{
    ShowFace("EyesN=0\nMouthN=0\nEyesS=100\n");
    SetSpeaker("Aoi");
    gVoice = true;
    for (uint32_t t = 1000; t < 3000; t += 20)
    {
        FrameAt(t);
        for (auto [x, y] : {std::pair{3, 4}, {11, 13}, {0, 0}})
            ASSERT_EQ(StagePixel(x, y), (RGB{0, 0, 200})) << t;
    }

    gConfig.noAnimation = 1;
    ShowFace("EyesN=3\nEyesS=100\nMouthN=2\n");
    for (uint32_t t = 3000; t < 6000; t += 20)
    {
        FrameAt(t);
        ASSERT_EQ(gStage.layers[0].eyeFrame, 0) << t;
        ASSERT_EQ(gStage.layers[0].mouthFrame, 0) << t;
    }
}

} // namespace
