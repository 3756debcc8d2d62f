// The music stream's thread against the main thread's starts, stops, fades and switches. Run
// under ThreadSanitizer by the test command.
#include "sound/SoundFixture.h"

namespace
{

class cMusicStreamTest : public cSoundTest
{
  protected:
    void SetUp() override
    {
        cSoundTest::SetUp();
        SetBgmThreadEnabled(true);
        backend.captureAudio = false;
    }

    // Starts, stops, fades and switches of two short pieces against the thread.
    void RunStartStopAndFadeCycles()
    {
        // Short pieces keep each start cheap; a long step now and then makes the thread refill.
        WriteOgg("bgm", "a.ogg", Chirp(4410, 2));
        WriteOgg("bgm", "b.ogg", Chirp(4410, 1), 1, 22050);
        for (int i = 0; i < 1000; ++i)
        {
            ASSERT_TRUE(PlayBgm(i % 2 ? "a.ogg" : "b.ogg", i % 10 == 1));
            backend.Advance(i % 10 == 0 ? 2600 : 30);
            switch (i % 4)
            {
            case 0:
                FadeOutBgm();
                SetChannel(kChannelBgm, true, 50);
                break;
            case 1:
                SetChannel(kChannelBgm, false, 100);
                SetChannel(kChannelBgm, true, 100);
                break;
            case 2:
                StopBgm(true);
                break;
            default:
                break;
            }
            backend.Advance(20);
            if (i % 5 == 0) StopBgm(false);
        }
        StopBgm(false);
        EXPECT_EQ(PlayingBuffers(), 0u);
    }
};

TEST_F(cMusicStreamTest, ThreadSurvivesStartStopAndFadeCycles)
{
    RunStartStopAndFadeCycles();
}

// On a device's output the thread decodes the ring's first fill while the output plays on.
TEST_F(cMusicStreamTest, ThreadTakingTheFirstFillSurvivesTheSameCycles)
{
    backend.audioInRealTime = true;
    RunStartStopAndFadeCycles();
}

TEST_F(cMusicStreamTest, FirstFillOnTheThreadStartsThePieceFromItsBeginning)
{
    // The output runs on while the thread decodes: silence until the first samples are in,
    // then the piece from its first sample, nothing skipped or changed.
    WriteOgg("bgm", "theme.ogg", Chirp(44100, 2));
    const std::vector<int16_t> ref = Decoded("bgm", "theme.ogg");
    backend.audioInRealTime = true;
    backend.captureAudio = true;
    ASSERT_TRUE(PlayBgm("theme.ogg", false));
    EXPECT_TRUE(IsBgmPlaying());
    // A second start of the same piece while it waits for its samples leaves it alone.
    EXPECT_TRUE(PlayBgm("theme.ogg", false));
    auto firstSound = [](const std::vector<int16_t>& s)
    {
        size_t i = 0;
        while (i < s.size() && s[i] == 0)
            ++i;
        return i / 2;
    };
    for (int i = 0; i < 2000 && firstSound(backend.capturedAudio) * 2 >= backend.capturedAudio.size(); ++i)
    {
        backend.Advance(1);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const size_t heard = firstSound(backend.capturedAudio);
    ASSERT_LT(heard * 2, backend.capturedAudio.size()) << "the piece never started";
    const size_t lead = firstSound(ref);
    ASSERT_GE(heard, lead);
    const size_t start = heard - lead;
    EXPECT_TRUE(SilentFrom(0, start));
    backend.Advance(1000);
    EXPECT_EQ(Captured(start, 44100), ref);
    // Once it has played to its end it is no longer playing.
    backend.Advance(500);
    EXPECT_FALSE(IsBgmPlaying());
    StopBgm(false);
}

TEST_F(cMusicStreamTest, ThreadRefillsTheRingOnItsOwn)
{
    // A second and a half: five seconds in, the piece is half a second in, where the ring's
    // first fill had its start.
    WriteOgg("bgm", "theme.ogg", Chirp(66150, 2));
    const std::vector<int16_t> ref = Decoded("bgm", "theme.ogg");
    backend.captureAudio = true;
    ASSERT_TRUE(PlayBgm("theme.ogg", true));
    backend.Advance(2600);
    // The thread wakes every tenth of a second of real time.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    backend.Advance(2500);
    const std::vector<int16_t> want(ref.begin() + 22050 * 2, ref.begin() + (22050 + 4410) * 2);
    EXPECT_EQ(Captured(44100 * 5, 4410), want);
    StopBgm(false);
}

} // namespace
