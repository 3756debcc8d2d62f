// A saved game's sound block through the real channels: the music, its loop setting, the
// environment sound and the voice folder come back with the load.
#include "screens/SaveSlots.h"

#include "res/Bytes.h"
#include "res/SaveFolder.h"
#include "script/Script.h"
#include "sound/SoundFixture.h"
#include "stage/Stage.h"

#include <gtest/gtest.h>

#include <cstring>

using cSaveSound = cSoundTest;

TEST_F(cSaveSound, LoadRestartsTheSavedMusicAndEnvironmentSound)
{
    ASSERT_TRUE(InitStage());
    temp.Write("data/script/start.txt", "line\r\n");
    CopyBounded(gRootScript.name, sizeof gRootScript.name, "start.txt");
    WriteOgg("bgm", "theme.ogg", Chirp(44100, 2));
    WriteOgg("env", "rain.ogg", Chirp(22050, 2));
    ASSERT_TRUE(PlayBgm("theme.ogg", false));
    ASSERT_TRUE(PlayEnv("rain.ogg"));
    SetVoiceFolder("chapter1");
    ASSERT_TRUE(SaveToSlot(6));

    // The block as stored: env, bgm, voice folder, loop byte.
    std::string plain = temp.Read("save/savedata.006");
    ASSERT_EQ(plain.size(), kSlotFileBytes);
    ScrambleBlock(plain.data() + kSlotHeaderBytes, kSlotBodyBytes);
    const char* block = plain.data() + kSlotHeaderBytes + kBodySound;
    EXPECT_STREQ(block, "rain.ogg");
    EXPECT_STREQ(block + 260, "theme.ogg");
    EXPECT_STREQ(block + 520, "chapter1");
    EXPECT_EQ(block[780], 0);

    StopBgm(false);
    StopEnv(false);
    SetVoiceFolder("");
    ASSERT_TRUE(LoadFromSlot(6));
    EXPECT_TRUE(IsBgmPlaying());
    EXPECT_TRUE(IsEnvPlaying());
    EXPECT_STREQ(VoiceFolder(), "chapter1");
    ResetContext(gRootScript);
}

// A load (or a page stepped back to) that names the music and the environment sound already
// playing keeps them playing; one that names another piece starts that one from its start.
TEST_F(cSaveSound, RestoreKeepsThePieceThatIsPlaying)
{
    constexpr size_t kSecond = 44100;
    ASSERT_TRUE(InitStage());
    temp.Write("data/script/start.txt", "line\r\n");
    CopyBounded(gRootScript.name, sizeof gRootScript.name, "start.txt");
    WriteOgg("bgm", "theme.ogg", Chirp(3 * kSecond, 2));
    WriteOgg("bgm", "other.ogg", Chirp(3 * kSecond, 2, 44100, 3000));
    const std::vector<int16_t> ref = Decoded("bgm", "theme.ogg");
    ASSERT_TRUE(PlayBgm("theme.ogg", true));
    ASSERT_TRUE(SaveToSlot(6));
    // A page kept for stepping back, restored as R and F restore it.
    std::vector<uint8_t> page(kSlotBodyBytes);
    CaptureGameBody(page.data());
    Play(300);
    ApplyGameBody(page.data());
    Play(200);
    ASSERT_TRUE(LoadFromSlot(6));
    Play(500);
    const std::vector<int16_t> first(ref.begin(), ref.begin() + static_cast<long>(2 * kSecond));
    EXPECT_EQ(Captured(0, kSecond), first) << "the piece plays on through the step and the load";

    ASSERT_TRUE(PlayBgm("other.ogg", true));
    Play(300);
    const size_t at = backend.capturedAudio.size() / 2;
    ASSERT_TRUE(LoadFromSlot(6));
    Play(1000);
    EXPECT_EQ(Captured(at, kSecond), first) << "another piece gives way to the saved one, from its start";
    ResetContext(gRootScript);
}
