// The script's sound commands: bgm, env, se and voice.
#include "app/Input.h"
#include "script/Commands.h"
#include "sound/SoundFixture.h"

namespace
{

class cSoundCommandsTest : public cSoundTest
{
  protected:
    void SetUp() override
    {
        cSoundTest::SetUp();
        // gInput outlives a test, so it is cleared here and again in TearDown; a skipping read
        // mode left behind would silence the effects and voices of the next test.
        gInput = cInputState{};
        WriteOgg("bgm", "theme.ogg", Chirp(44100, 2));
        WriteOgg("env", "rain.ogg", Chirp(44100, 2));
        WriteOgg("se", "hit.ogg", Chirp(44100, 2));
        // line7.ogg lies in the subfolder and line8.ogg outside it, so a voice is found only when
        // the current folder is joined to its name correctly.
        WriteOgg("voice", "chapter1/line7.ogg", Chirp(44100, 2));
        WriteOgg("voice", "line8.ogg", Chirp(44100, 2));
    }
    void TearDown() override
    {
        gInput = cInputState{};
        cSoundTest::TearDown();
    }
    static bool Run(const char* name, const char* arguments) { return DispatchCommand(name, arguments); }
};

TEST_F(cSoundCommandsTest, BgmPlaysFadesAndStops)
{
    EXPECT_TRUE(Run("bgm", "theme.ogg"));
    EXPECT_TRUE(IsBgmPlaying());
    EXPECT_TRUE(Run("bgm", "FADE"));
    EXPECT_FALSE(IsBgmPlaying());
    // The fading music no longer counts as playing, yet its buffer still runs; the empty name then
    // stops it at once.
    EXPECT_EQ(PlayingBuffers(), 1u);
    EXPECT_TRUE(Run("bgm", ""));
    EXPECT_EQ(PlayingBuffers(), 0u);
    // "noloop": once, then the silence of the ring.
    EXPECT_TRUE(Run("bgm", "theme.ogg NoLoop"));
    Play(2000);
    // The piece lasts 44100 frames. Frames 66160 to 86160 are checked, inside the 88200 that two
    // seconds capture: a loop would sound there, while a range past the capture would pass as
    // silent.
    EXPECT_TRUE(SilentFrom(44100 * 3 / 2 + 10, 20000));
    uint8_t block[kSoundBlockBytes];
    SaveSoundBlock(block);
    EXPECT_EQ(block[780], 0);
    EXPECT_TRUE(Run("bgm", "missing.ogg"));
    EXPECT_FALSE(IsBgmPlaying());
}

TEST_F(cSoundCommandsTest, EnvPlaysAndAnEmptyNameStopsIt)
{
    EXPECT_TRUE(Run("env", "rain.ogg"));
    EXPECT_TRUE(IsEnvPlaying());
    EXPECT_TRUE(Run("env", ""));
    EXPECT_FALSE(IsEnvPlaying());
}

TEST_F(cSoundCommandsTest, EffectsAndVoicesWaitForSkippingToEnd)
{
    gInput.readMode = ReadSkip;
    EXPECT_TRUE(Run("se", "hit.ogg"));
    EXPECT_TRUE(Run("voice", "line8.ogg"));
    Play(100);
    EXPECT_EQ(PlayingBuffers(), 0u);
    gInput.readMode = ReadNormal;
    EXPECT_TRUE(Run("se", "hit.ogg"));
    // One buffer is the new effect alone: what was asked for while skipping is dropped, not played
    // later.
    EXPECT_EQ(PlayingBuffers(), 1u);
}

TEST_F(cSoundCommandsTest, VoicePathsJoinTheSubfolder)
{
    // No subfolder: the name alone.
    EXPECT_TRUE(Run("voice", "line8.ogg"));
    EXPECT_TRUE(IsVoicePlaying());
    StopVoice();
    // A subfolder word plays nothing and is kept for the next lines.
    EXPECT_TRUE(Run("voice", "\\chapter1"));
    EXPECT_FALSE(IsVoicePlaying());
    EXPECT_STREQ(VoiceFolder(), "chapter1");
    EXPECT_TRUE(Run("voice", "line7.ogg"));
    EXPECT_TRUE(IsVoicePlaying());
    StopVoice();
    // The file exists in the current folder, but the second word GHOST keeps it from playing; the
    // command still returns true.
    EXPECT_TRUE(Run("voice", "line7.ogg GHOST"));
    EXPECT_FALSE(IsVoicePlaying());
    EXPECT_TRUE(Run("voice", ""));
    EXPECT_FALSE(IsVoicePlaying());
    // The subfolder may be given with a second backslash in front.
    EXPECT_TRUE(Run("voice", "\\\\chapter1"));
    EXPECT_TRUE(Run("voice", "line7.ogg"));
    EXPECT_TRUE(IsVoicePlaying());
}

} // namespace
