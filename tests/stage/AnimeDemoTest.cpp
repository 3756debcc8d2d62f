// The demo's living pictures with the generated pictures and the real definitions: the
// face parts land on the face, the roofs give splash points, and the scene runs through
// the interpreter without a failed line.
#include "stage/AnimeFixture.h"

#include "app/Input.h"
#include "platform/Text.h"
#include "script/Script.h"
#include "script/Variables.h"
#include "sound/Sound.h"
#include "tools/synth/OggEncode.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{

class AnimeDemo : public cAnimeFixture
{
  protected:
    // A demo source file as the game reads it: Shift-JIS with carriage returns.
    static std::string DemoText(const std::string& path)
    {
        std::ifstream in(std::string(KESTRUNE_SOURCE_DIR) + "/demo/" + path, std::ios::binary);
        EXPECT_TRUE(in.good()) << path;
        std::stringstream utf8;
        utf8 << in.rdbuf();
        std::string sjis, lines;
        EXPECT_TRUE(mPlatform::Utf8ToSjis(utf8.str().c_str(), sjis));
        for (char c : sjis)
        {
            if (c == '\n') lines += '\r';
            lines += c;
        }
        return lines;
    }

    bool MakeDemo()
    {
        if (std::system("python3 --version > /dev/null 2>&1") != 0) return false;
        const std::string command = std::string("python3 \"") + KESTRUNE_SOURCE_DIR +
                                    "/tools/make_demo_images.py\" \"" + (temp / "data/img") + "\"";
        EXPECT_EQ(std::system(command.c_str()), 0);
        // The speakers' face pictures are kept as files.
        for (const char* face : {"face_aoi.png", "face_ren.png"})
            std::filesystem::copy_file(std::string(KESTRUNE_SOURCE_DIR) + "/demo/img/" + face,
                                       temp / ("data/img/" + std::string(face)),
                                       std::filesystem::copy_options::overwrite_existing);
        for (const auto& entry :
             std::filesystem::directory_iterator(std::string(KESTRUNE_SOURCE_DIR) + "/demo/anime"))
            temp.Write("data/anime/" + entry.path().filename().string(),
                       DemoText("anime/" + entry.path().filename().string()));
        return true;
    }
};

TEST_F(AnimeDemo, FacePartsLieOnTheFaceAndRoofsCatchTheRain)
{
    if (!MakeDemo()) GTEST_SKIP() << "python3 is not available";
    ASSERT_TRUE(LoadLayer(2, "aoi.img"));
    ASSERT_TRUE(SelectSection(2, 0));
    const mAnime::cAnimeData& aoi = gStage.layers[2];
    EXPECT_STREQ(aoi.faceName, "Aoi");
    ASSERT_TRUE(aoi.eyes.header.pixels && aoi.mouth.header.pixels);
    // Every pixel the strips cover is opaque in the figure, so no frame shows at its edge.
    for (int32_t y = 0; y < aoi.eyes.header.height / aoi.eyesFrames; ++y)
        for (int32_t x = 0; x < aoi.eyes.header.width; ++x)
            ASSERT_TRUE(aoi.base.IsOpaque(aoi.eyesX + x, aoi.eyesY + y)) << x << "," << y;
    for (int32_t y = 0; y < aoi.mouth.header.height / aoi.mouthFrames; ++y)
        for (int32_t x = 0; x < aoi.mouth.header.width; ++x)
            ASSERT_TRUE(aoi.base.IsOpaque(aoi.mouthX + x, aoi.mouthY + y)) << x << "," << y;

    ASSERT_TRUE(LoadLayer(2, "rain.img"));
    ASSERT_TRUE(SelectSection(2, 0));
    EXPECT_TRUE(gStage.layers[2].rainFlag);
    // One splash point on top of each column of the buildings, none in the gaps between.
    EXPECT_EQ(gStage.layers[2].rain.Count(), 800 - 4 * 10); // four gaps of ten columns
    for (int32_t i = 0; i < gStage.layers[2].rain.Count(); ++i)
        EXPECT_NE(gStage.layers[2].rain.X(i), 145);
}

TEST_F(AnimeDemo, SceneRunsEveryLine)
{
    if (!MakeDemo()) GTEST_SKIP() << "python3 is not available";
    temp.Write("data/script/start.txt", ".CALL anime_demo.txt\r\n");
    temp.Write("data/script/anime_demo.txt", DemoText("script/anime_demo.txt"));
    ResetScriptEngine();
    ResetVariables();
    ResetInputState();
    // Lines are shown, so the speaker of each reaches the stage.
    ASSERT_TRUE(InitTextWindow());
    gInput.readMode = ReadAuto;
    backend.frameLimit = 100000;
    // Aoi's voices: a second and a half of tone each, played by the real voice channel.
    ASSERT_TRUE(StartSound());
    const std::vector<uint8_t> voice = mSynth::EncodeOgg(mSynth::Tone(240, 8000, 33075, 1, 22050), 1, 22050);
    for (const char* name : {"aoi_004.ogg", "aoi_005.ogg", "aoi_006.ogg"})
        temp.Write(std::string("data/voice/demo/") + name, std::string(voice.begin(), voice.end()));
    // Frames of the speaking and the rainy part: the mouth opens and rain streaks fall.
    bool mouthOpened = false, rained = false, fireflies = false;
    backend.probe = [&](const uint8_t*, uint32_t)
    {
        const mAnime::cAnimeData& layer2 = gStage.layers[2];
        mouthOpened |= IsVoicePlaying() && layer2.mouthFrames == 2 && layer2.mouthFrame == 1;
        rained |= layer2.rainFlag != 0;
        fireflies |= gStage.layers[5].program[0].kind == kStatementHotaru;
    };

    RunScenario();
    backend.probe = nullptr;
    ShutdownSound();
    EXPECT_LT(backend.framesPresented, backend.frameLimit);
    const std::string log = temp.Read("debug.txt");
    // No failed line ("エラー（") and no picture or definition missing.
    EXPECT_EQ(log.find("\x83G\x83\x89\x81[\x81i"), std::string::npos) << log;
    EXPECT_EQ(log.find("img\\"), std::string::npos) << log;
    EXPECT_EQ(log.find("anime\\"), std::string::npos) << log;
    EXPECT_TRUE(mouthOpened);
    EXPECT_TRUE(rained);
    EXPECT_TRUE(fireflies);
    for (int i = 0; i < kLayerCount; ++i)
        EXPECT_EQ(gStage.layers[i].name[0], 0) << i;

    ResetScriptEngine();
    ResetVariables();
    ResetInputState();
}

} // namespace
