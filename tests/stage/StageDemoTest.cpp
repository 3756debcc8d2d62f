// The demo's stage scene, run through the real interpreter on the headless platform with
// stand-in pictures of the names the demo generates: every line must run without an error.
#include "stage/StageFixture.h"

#include "app/Input.h"
#include "platform/Text.h"
#include "script/Script.h"
#include "script/Variables.h"
#include "tools/synth/OggEncode.h"

#include <fstream>
#include <sstream>

namespace
{

using StageDemo = cStageFixture;

TEST_F(StageDemo, SceneRunsEveryLine)
{
    std::ifstream in(std::string(KESTRUNE_SOURCE_DIR) + "/demo/script/stage_demo.txt", std::ios::binary);
    ASSERT_TRUE(in.good());
    std::stringstream utf8;
    utf8 << in.rdbuf();
    std::string text = utf8.str(), sjis, lines;
    ASSERT_TRUE(mPlatform::Utf8ToSjis(text.c_str(), sjis));
    for (char c : sjis)
    {
        if (c == '\n') lines += '\r';
        lines += c;
    }
    temp.Write("data/script/start.txt", ".CALL stage_demo.txt\r\n");
    temp.Write("data/script/stage_demo.txt", lines);
    for (const char* name : {"bg_sky", "bg_room", "bg_street", "bg_sunset"})
        WriteSolid(name, 800, 600, 40, 80, 120);
    WriteSolid("ch_girl", 300, 560, 200, 150, 150);
    for (const char* name : {"mask_wipe_lr", "mask_radial", "mask_blinds"})
        WriteGrey(name, 800, 600, [](uint32_t x, uint32_t) { return uint8_t(x * 255 / 799); });

    // Stand-in sounds: a tenth of a second of tone each.
    const std::vector<uint8_t> ogg = mSynth::EncodeOgg(mSynth::Tone(440, 8000, 4410, 1, 44100), 1, 44100);
    for (const char* name : {"bgm/bgm_room.ogg", "se/se_chime.ogg", "se/se_flash.ogg"})
        temp.Write(std::string("data/") + name, std::string(ogg.begin(), ogg.end()));

    // Text advances by itself; a scene that waits forever is stopped by the frame limit.
    gInput.readMode = ReadAuto;
    backend.frameLimit = 100000;

    RunScenario();
    EXPECT_LT(backend.framesPresented, backend.frameLimit);
    const std::string log = temp.Read("debug.txt");
    EXPECT_EQ(log.find("\x83G\x83\x89\x81["), std::string::npos) << log; // "エラー"
    EXPECT_STREQ(gScript.chapterTitle, "\x91\xE6\x93\xF1\x8F\xCD");      // 第二章
    // Three shakes of 1000, 1000 and 1500 ms at 16 ms a frame, besides everything else.
    EXPECT_GT(backend.framesPresented, 200u);
    // The scene ends on an empty stage with no fade running.
    for (int i = 0; i < kLayerCount; ++i)
        EXPECT_EQ(gStage.layers[i].name[0], 0) << i;
    EXPECT_EQ(gStage.tint[0], 0);
}

} // namespace
