// The four channels on the headless mixer: what is heard, at what level, and when.
#include "sound/SoundFixture.h"

#include <ogg/ogg.h>

#include <cstring>

namespace
{

constexpr size_t kSecond = 44100;

class cSoundChannelsTest : public cSoundTest
{
  protected:
    // The captured output against a reference, sample for sample, from a frame on.
    void ExpectHeard(const std::vector<int16_t>& ref, size_t refFrom, size_t capturedFrom, size_t frames,
                     const char* what)
    {
        const std::vector<int16_t> got = Captured(capturedFrom, frames);
        const std::vector<int16_t> want(ref.begin() + static_cast<long>(refFrom * 2),
                                        ref.begin() + static_cast<long>((refFrom + frames) * 2));
        EXPECT_EQ(got, want) << what;
    }
};

TEST_F(cSoundChannelsTest, VolumeToAttenuation)
{
    const int32_t cases[][2] = {{100, 0},    {50, -602},   {10, -2000}, {1, -4000},
                                {0, -10000}, {-7, -10000}, {200, 0},    {99, -8}};
    for (const auto& c : cases)
        EXPECT_EQ(VolumeToAttenuation(c[0]), c[1]) << c[0];
}

TEST_F(cSoundChannelsTest, EffectPlaysOnceAtItsVolume)
{
    WriteOgg("se", "hit.ogg", Chirp(kSecond / 2, 2));
    const std::vector<int16_t> ref = Decoded("se", "hit.ogg");

    ASSERT_TRUE(PlaySe("hit.ogg"));
    Play(1000);
    ExpectHeard(ref, 0, 0, kSecond / 2, "volume 100 is the file itself");
    EXPECT_TRUE(SilentFrom(kSecond / 2, kSecond / 2));
    EXPECT_EQ(PlayingBuffers(), 0u);

    // Volume 50 is -6.02 dB: half the amplitude.
    SetChannel(kChannelSe, true, 50);
    const size_t at = backend.capturedAudio.size() / 2;
    ASSERT_TRUE(PlaySe("hit.ogg"));
    Play(500);
    const std::vector<int16_t> half = Captured(at, kSecond / 2);
    ASSERT_EQ(half.size(), ref.size());
    for (size_t i = 0; i < ref.size(); ++i)
        ASSERT_NEAR(half[i], ref[i] * std::pow(10.0, -602 / 2000.0), 1.01) << i;

    for (auto [enabled, volume] : {std::pair{true, 0}, std::pair{false, 100}})
    {
        SetChannel(kChannelSe, enabled, volume);
        const size_t from = backend.capturedAudio.size() / 2;
        EXPECT_TRUE(PlaySe("hit.ogg"));
        Play(500);
        EXPECT_TRUE(SilentFrom(from, kSecond / 2)) << enabled << " " << volume;
    }
}

// One second of a 441 Hz tone in a 22050 Hz mono file: one second of the same tone on both sides.
TEST_F(cSoundChannelsTest, MonoAndOtherRatesPlayOnBothSidesAtTheirPitch)
{
    WriteOgg("se", "mono.ogg", mSynth::Tone(441, 10000, 22050, 1, 22050), 1, 22050);
    ASSERT_TRUE(PlaySe("mono.ogg"));
    Play(1500);
    const std::vector<int16_t> got = Captured(0, kSecond);
    int crossings = 0;
    for (size_t i = 0; i < got.size(); i += 2)
    {
        ASSERT_EQ(got[i], got[i + 1]) << i;
        if (i >= 2 && (got[i - 2] < 0) != (got[i] < 0)) ++crossings;
    }
    EXPECT_NEAR(crossings, 882, 4);
    EXPECT_GT(Rms(got), 6000);
    EXPECT_TRUE(SilentFrom(kSecond + 10, kSecond / 3));
}

TEST_F(cSoundChannelsTest, VoiceIsPlayingUntilItEnds)
{
    WriteOgg("voice", "a/line1.ogg", Chirp(kSecond / 4, 2));
    EXPECT_FALSE(IsVoicePlaying());
    ASSERT_TRUE(PlayVoice("a\\line1.ogg"));
    EXPECT_TRUE(IsVoicePlaying());
    Play(200);
    EXPECT_TRUE(IsVoicePlaying());
    Play(100);
    EXPECT_FALSE(IsVoicePlaying());
    ASSERT_TRUE(PlayVoice("a\\line1.ogg"));
    StopVoice();
    EXPECT_FALSE(IsVoicePlaying());
    EXPECT_FALSE(PlayVoice("a\\missing.ogg"));
    EXPECT_FALSE(IsVoicePlaying());
}

TEST_F(cSoundChannelsTest, SameEnvironmentSoundIsNotRestarted)
{
    WriteOgg("env", "rain.ogg", Chirp(kSecond, 2));
    const std::vector<int16_t> ref = Decoded("env", "rain.ogg");
    ASSERT_TRUE(PlayEnv("rain.ogg"));
    Play(300);
    ASSERT_TRUE(PlayEnv("RAIN.OGG"));
    Play(1000);
    // One uninterrupted loop: the first second, then the start again.
    ExpectHeard(ref, 0, 0, kSecond, "first pass");
    ExpectHeard(ref, 0, kSecond, kSecond * 3 / 10, "looped");

    // Switched off and on, it starts again from the beginning.
    SetChannel(kChannelEnv, false, 100);
    EXPECT_FALSE(IsEnvPlaying());
    const size_t at = backend.capturedAudio.size() / 2;
    SetChannel(kChannelEnv, true, 100);
    Play(500);
    ExpectHeard(ref, 0, at, kSecond / 2, "restarted by the switch");

    // An empty name stops it and forgets it.
    PlayEnv("");
    EXPECT_FALSE(IsEnvPlaying());
    SetChannel(kChannelEnv, true, 100);
    EXPECT_FALSE(IsEnvPlaying());
}

TEST_F(cSoundChannelsTest, MusicStreamsThroughTheRingAndLoops)
{
    // Three seconds, longer than a half of the ring and shorter than the ring.
    WriteOgg("bgm", "theme.ogg", Chirp(3 * kSecond, 2));
    const std::vector<int16_t> once = Decoded("bgm", "theme.ogg");
    std::vector<int16_t> looped;
    for (int i = 0; i < 4; ++i)
        looped.insert(looped.end(), once.begin(), once.end());

    ASSERT_TRUE(PlayBgm("theme.ogg", true));
    EXPECT_TRUE(IsBgmPlaying());
    Play(11000);
    ExpectHeard(looped, 0, 0, 11 * kSecond, "eleven seconds, over four refills");
}

TEST_F(cSoundChannelsTest, MusicLoopsAtItsLoopPointsAcrossRefills)
{
    WriteOgg("bgm", "points.ogg", Chirp(3 * kSecond, 2), 2, 44100, {{"start", "44100"}, {"end", "88200"}});
    const std::vector<int16_t> ref = Decoded("bgm", "points.ogg");
    ASSERT_TRUE(PlayBgm("points.ogg", true));
    Play(8000);
    ExpectHeard(ref, 0, 0, 2 * kSecond, "up to the end point");
    for (size_t s = 2; s < 8; ++s)
        ExpectHeard(ref, kSecond, s * kSecond, kSecond, "the loop region again");
}

TEST_F(cSoundChannelsTest, NoLoopPlaysOnceThenSilence)
{
    WriteOgg("bgm", "once.ogg", Chirp(3 * kSecond, 2));
    const std::vector<int16_t> ref = Decoded("bgm", "once.ogg");
    ASSERT_TRUE(PlayBgm("once.ogg", false));
    Play(9000);
    ExpectHeard(ref, 0, 0, 3 * kSecond, "the piece");
    EXPECT_TRUE(SilentFrom(3 * kSecond, 6 * kSecond));
    // The buffer goes on playing its silence until the music is stopped or replaced.
    EXPECT_EQ(PlayingBuffers(), 1u);
}

// A piece that does not loop and has ended is not playing: the same name starts it again.
// One piece ends within the ring's first fill, one in a later refill.
TEST_F(cSoundChannelsTest, EndedNoLoopMusicIsNotPlayingAndStartsAgain)
{
    for (uint32_t seconds : {3u, 7u})
    {
        WriteOgg("bgm", "once.ogg", Chirp(seconds * kSecond, 2));
        const std::vector<int16_t> ref = Decoded("bgm", "once.ogg");
        ASSERT_TRUE(PlayBgm("once.ogg", false));
        Play(seconds * 1000 - 200);
        EXPECT_TRUE(IsBgmPlaying()) << seconds;
        ASSERT_TRUE(PlayBgm("once.ogg", false));
        Play(400);
        EXPECT_FALSE(IsBgmPlaying()) << seconds;
        // A new volume leaves it ended.
        SetChannel(kChannelBgm, true, 80);
        Play(300);
        EXPECT_TRUE(SilentFrom(backend.capturedAudio.size() / 2 - 4410, 4410)) << seconds;
        SetChannel(kChannelBgm, true, 100);
        const size_t at = backend.capturedAudio.size() / 2;
        ASSERT_TRUE(PlayBgm("ONCE.ogg", false));
        EXPECT_TRUE(IsBgmPlaying()) << seconds;
        Play(1000);
        ExpectHeard(ref, 0, at, kSecond, "started again");
        StopBgm(false);
    }
}

// A second fade during a fade changes nothing: the music goes on falling from the first one's
// start and stops when that one would have stopped it.
TEST_F(cSoundChannelsTest, SecondFadeKeepsTheFirstOnesStart)
{
    WriteOgg("bgm", "theme.ogg", mSynth::Tone(441, 16000, 4 * kSecond, 2, 44100));
    ASSERT_TRUE(PlayBgm("theme.ogg", true));
    Play(1000);
    const double level = Rms(Captured(backend.capturedAudio.size() / 2 - 4410, 4410));
    FadeOutBgm();
    Play(2000);
    FadeOutBgm();
    Play(1000);
    // The last tenth of a second played at what the refill 2.9 s into the first fade set.
    const double faded = Rms(Captured(backend.capturedAudio.size() / 2 - 4410, 4410));
    EXPECT_NEAR(faded / level, std::pow(10.0, -2900 / 2000.0), 0.003);
    Play(10000 - 3000 - 100);
    EXPECT_EQ(PlayingBuffers(), 1u);
    Play(200);
    EXPECT_EQ(PlayingBuffers(), 0u);
}

TEST_F(cSoundChannelsTest, SameMusicIsNotRestartedButIsAfterAFade)
{
    WriteOgg("bgm", "theme.ogg", Chirp(2 * kSecond, 2));
    const std::vector<int16_t> ref = Decoded("bgm", "theme.ogg");
    ASSERT_TRUE(PlayBgm("theme.ogg", true));
    Play(500);
    ASSERT_TRUE(PlayBgm("Theme.ogg", true));
    Play(500);
    ExpectHeard(ref, 0, 0, kSecond, "not restarted");

    FadeOutBgm();
    EXPECT_FALSE(IsBgmPlaying());
    Play(300);
    const size_t at = backend.capturedAudio.size() / 2;
    ASSERT_TRUE(PlayBgm("theme.ogg", true));
    Play(1000);
    ExpectHeard(ref, 0, at, kSecond, "restarted after the fade");
}

TEST_F(cSoundChannelsTest, FadeFallsOneDecibelPerTenthOfASecondThenStops)
{
    WriteOgg("bgm", "theme.ogg", mSynth::Tone(441, 16000, 4 * kSecond, 2, 44100));
    for (auto [volume, stopsAfterMs] : {std::pair{100, 10000u}, std::pair{50, 9398u}})
    {
        SetChannel(kChannelBgm, true, volume);
        ASSERT_TRUE(PlayBgm("theme.ogg", true));
        Play(1000);
        const double level = Rms(Captured(backend.capturedAudio.size() / 2 - 4410, 4410));
        FadeOutBgm();
        Play(2000);
        // The last tenth of a second played at what the refill 1.9 s into the fade set.
        const double faded = Rms(Captured(backend.capturedAudio.size() / 2 - 4410, 4410));
        EXPECT_NEAR(faded / level, std::pow(10.0, -1900 / 2000.0), 0.003) << volume;
        // The buffer stops at the first refill after the attenuation passes -10000.
        Play(stopsAfterMs - 2000 - 100);
        EXPECT_EQ(PlayingBuffers(), 1u) << volume;
        Play(200);
        EXPECT_EQ(PlayingBuffers(), 0u) << volume;
        StopBgm(false);
    }
}

TEST_F(cSoundChannelsTest, MusicSwitchedOffAndOnStartsAgainFromTheStart)
{
    WriteOgg("bgm", "theme.ogg", Chirp(2 * kSecond, 2));
    const std::vector<int16_t> ref = Decoded("bgm", "theme.ogg");
    ASSERT_TRUE(PlayBgm("theme.ogg", true));
    Play(700);
    SetChannel(kChannelBgm, false, 100);
    EXPECT_FALSE(IsBgmPlaying());
    Play(300);
    EXPECT_TRUE(SilentFrom(kSecond * 7 / 10, kSecond * 3 / 10));
    // Switched off, a new piece is remembered but not played.
    ASSERT_TRUE(PlayBgm("theme.ogg", true));
    EXPECT_FALSE(IsBgmPlaying());
    SetChannel(kChannelBgm, true, 100);
    EXPECT_TRUE(IsBgmPlaying());
    Play(1000);
    ExpectHeard(ref, 0, kSecond, kSecond, "from the start");
}

TEST_F(cSoundChannelsTest, SavedNamesComeBack)
{
    WriteOgg("bgm", "theme.ogg", Chirp(kSecond, 2));
    WriteOgg("env", "rain.ogg", Chirp(kSecond, 2));
    PlayBgm("theme.ogg", false);
    PlayEnv("rain.ogg");
    SetVoiceFolder("chapter1");
    uint8_t block[kSoundBlockBytes];
    SaveSoundBlock(block);
    EXPECT_STREQ(reinterpret_cast<char*>(block), "rain.ogg");
    EXPECT_STREQ(reinterpret_cast<char*>(block + 260), "theme.ogg");
    EXPECT_STREQ(reinterpret_cast<char*>(block + 520), "chapter1");
    EXPECT_EQ(block[780], 0);

    StopBgm(false);
    StopEnv(false);
    SetVoiceFolder("");
    RestoreSoundBlock(block);
    EXPECT_TRUE(IsBgmPlaying());
    EXPECT_TRUE(IsEnvPlaying());
    EXPECT_STREQ(VoiceFolder(), "chapter1");
    uint8_t again[kSoundBlockBytes];
    SaveSoundBlock(again);
    EXPECT_EQ(std::memcmp(block, again, kSoundBlockBytes), 0);

    // Names without their terminating zero are cut at 259 bytes, not read past the block.
    std::memset(block, 'x', kSoundBlockBytes);
    RestoreSoundBlock(block);
    EXPECT_EQ(std::strlen(VoiceFolder()), 259u);
    EXPECT_FALSE(IsBgmPlaying());
}

// The last page's granule position claims 2^40 frames: the buffer is bounded (64 MiB of PCM,
// about six minutes), and the sound plays.
TEST_F(cSoundChannelsTest, ShortSoundClaimingAHugeLengthIsBounded)
{
    // Two seconds: more than one page, so the first page still gives the true start.
    std::string ogg = WriteOgg("se", "huge.ogg", Chirp(2 * kSecond, 2));
    const std::vector<int16_t> ref = Decoded("se", "huge.ogg");
    const size_t last = ogg.rfind("OggS");
    ASSERT_NE(last, std::string::npos);
    uint8_t* page = reinterpret_cast<uint8_t*>(&ogg[last]);
    const int64_t granule = int64_t(1) << 40;
    std::memcpy(page + 6, &granule, 8);
    ogg_page p;
    p.header = page;
    p.header_len = 27 + page[26];
    p.body = page + p.header_len;
    p.body_len = static_cast<long>(ogg.size() - last) - p.header_len;
    ogg_page_checksum_set(&p);
    temp.Write("data/se/huge.ogg", ogg);

    cOggLoader loader;
    ASSERT_TRUE(loader.Open("se", "huge.ogg"));
    EXPECT_EQ(loader.TotalFrames(), granule);
    loader.Close();
    ASSERT_TRUE(PlaySe("huge.ogg"));
    // The buffer holds the bound, not the claim.
    EXPECT_EQ(backend.AudioMixer()->BytesHeld(), kMaxShortSoundBytes);
    Play(2500);
    ExpectHeard(ref, 0, 0, 2 * kSecond, "the sound itself, then silence");
    // (Without the true end the last block is not trimmed: a few milliseconds more.)
    EXPECT_TRUE(SilentFrom(2 * kSecond + kSecond / 10, kSecond / 3));
    EXPECT_EQ(PlayingBuffers(), 1u);
    StopSe();
}

TEST_F(cSoundChannelsTest, WithoutAnOutputDeviceEverythingIsSilent)
{
    ShutdownSound();
    backend.audioAvailable = false;
    EXPECT_FALSE(StartSound());
    WriteOgg("se", "hit.ogg", Chirp(1000, 2));
    WriteOgg("bgm", "theme.ogg", Chirp(1000, 2));
    EXPECT_FALSE(PlaySe("hit.ogg"));
    EXPECT_FALSE(PlayBgm("theme.ogg", true));
    EXPECT_FALSE(PlayEnv("theme.ogg"));
    EXPECT_FALSE(IsVoicePlaying());
    FadeOutBgm();
    Play(200);
    StopBgm(false);
}

} // namespace
