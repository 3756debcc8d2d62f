// The demo's synthesised sounds, as the build packs them: every sound a demo script names is in
// the archive and decodes, and the title music carries its loop points.
#include "res/Archive.h"
#include "res/File.h"
#include "sound/OggLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace
{

// Points the resource code at the data folder beside the program and indexes its archives for each
// test. Both settings outlast a test, so TearDown undoes them, even after a skip.
class DemoSounds : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        const std::filesystem::path data = std::filesystem::path(KESTRUNE_BIN).parent_path() / "data";
        if (!std::filesystem::exists(data / "demo.dat")) GTEST_SKIP() << "the demo is not built";
        SetDataFolder(data.c_str());
        ASSERT_TRUE(ScanArchives());
    }
    void TearDown() override
    {
        ClearArchiveIndex();
        SetDataFolder(nullptr);
    }
};

TEST_F(DemoSounds, EverySoundTheScriptsNameDecodes)
{
    // ".bgm name", ".env name", ".se name", ".voice \folder", ".voice name".
    const std::regex command(R"(^\.(bgm|env|se|voice) (\S+))");
    int found = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(KESTRUNE_SOURCE_DIR) + "/demo/script"))
    {
        std::ifstream in(entry.path());
        // Declared per script, so a voice folder set in one script doesn't reach the next.
        std::string line, voiceFolder;
        while (std::getline(in, line))
        {
            std::smatch m;
            if (!std::regex_search(line, m, command)) continue;
            std::string folder = m[1], name = m[2];
            // These two words are instructions to the music command, not file names.
            if (folder == "bgm" && (name == "fade" || name == "noloop")) continue;
            if (folder == "voice")
            {
                // A leading backslash sets the folder for later voice lines and names no sound:
                // after "\aoi", the name "001" is looked up as "aoi\001".
                if (name[0] == '\\')
                {
                    voiceFolder = name.substr(1);
                    continue;
                }
                if (!voiceFolder.empty()) name = voiceFolder + "\\" + name;
            }
            cOggLoader loader;
            ASSERT_TRUE(loader.Open(folder.c_str(), name.c_str())) << folder << "\\" << name;
            // A sound that opens but holds next to nothing fails here.
            EXPECT_GT(loader.TotalFrames(), 4000) << name;
            ++found;
        }
    }
    // Without a minimum, the test would pass when no script line matched.
    EXPECT_GE(found, 8);
}

TEST_F(DemoSounds, TitleMusicLoopsBetweenItsPoints)
{
    cOggLoader loader;
    ASSERT_TRUE(loader.Open("bgm", "bgm_title.ogg"));
    // Loop points count frames: second 2 is frame 88200 and second 10 is frame 441000, an eight
    // second loop.
    EXPECT_EQ(loader.loopStart, 2 * 44100);
    EXPECT_EQ(loader.loopEnd, 10 * 44100);
    EXPECT_EQ(loader.channels, 2);
    EXPECT_EQ(loader.rate, 44100);
}

} // namespace
