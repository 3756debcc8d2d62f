/*
 * Checks the settings block `gConfig` and its file confdata.000 in the save folder: defaults,
 * loading, saving and changing single option bits. Every test works on the one global block, which
 * the fixture first fills with junk and points at a temporary folder. A test then sets the block
 * with DefaultConfig or LoadConfig, and those that look at the stored form read the raw file and
 * pass it through ScrambleBlock to get the plain 56 bytes back.
 */
#include "res/Config.h"

#include "res/Log.h"
#include "res/SaveFolder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace
{

class ConfigBlock : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        SetLogPath((dir / "debug.txt").c_str());
        SetSaveFolder((dir / "save").c_str());
        // No default has the value 0xEE, so a field that DefaultConfig or LoadConfig failed to set
        // cannot pass for a correct one.
        std::memset(&gConfig, 0xEE, sizeof gConfig);
    }
    void TearDown() override
    {
        // Both paths are global and would otherwise still point into this test's folder when the
        // next test runs.
        SetSaveFolder(nullptr);
        SetLogPath("debug.txt");
    }

    // Compares `gConfig` with the defaults from byte `offset` to its end. DefaultConfig can only
    // write to the global, so the loaded block is set aside, the defaults are produced in its
    // place, and the swap puts both where they belong: `gConfig` is again as loaded.
    static void ExpectDefaultsFrom(size_t offset)
    {
        sConfig defaults = gConfig;
        DefaultConfig();
        std::swap(defaults, gConfig);
        const auto* got = reinterpret_cast<const uint8_t*>(&gConfig);
        const auto* want = reinterpret_cast<const uint8_t*>(&defaults);
        for (size_t i = offset; i < sizeof(sConfig); ++i)
            EXPECT_EQ(got[i], want[i]) << "byte " << i;
    }

    cTempDir dir;
};

} // namespace

TEST_F(ConfigBlock, DefaultsMatchTheTable)
{
    DefaultConfig();
    EXPECT_EQ(gConfig.textSpeed, 5);
    EXPECT_EQ(gConfig.autoSpeed, 5);
    EXPECT_EQ(gConfig.seOn + gConfig.voiceOn + gConfig.envOn + gConfig.bgmOn, 4);
    EXPECT_EQ(gConfig.seVolume, 50);
    EXPECT_EQ(gConfig.voiceVolume, 50);
    EXPECT_EQ(gConfig.envVolume, 50);
    EXPECT_EQ(gConfig.bgmVolume, 50);
    EXPECT_EQ(gConfig.displayMode, 0);
    EXPECT_EQ(gConfig.noEffects + gConfig.noAnimation + gConfig.keepVoice, 0);
    EXPECT_EQ(gConfig.rightButtonAction, 10);
    EXPECT_EQ(gConfig.spaceAction, 2);
    const uint8_t pad[8] = {2, 3, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(gConfig.padActions, pad, 8), 0);
    for (uint8_t key : gConfig.functionKeyActions)
        EXPECT_EQ(key, 0);
    EXPECT_EQ(gConfig.skipReadOnly + gConfig.options, 0);
}

TEST_F(ConfigBlock, MissingFileLeavesTheDefaults)
{
    LoadConfig();
    ExpectDefaultsFrom(0);
}

TEST_F(ConfigBlock, ShortFileReplacesOnlyItsBytes)
{
    // 10 bytes: both speeds and the first two switches.
    uint8_t bytes[10] = {9, 0, 0, 0, 1, 0, 0, 0, 0, 0};
    // The bytes are handed over plain; scrambling happens on the way to the file. Little-endian 9
    // and 1 land in the speeds, and the zeros at bytes 8 and 9 turn off switches that are on by
    // default.
    ASSERT_TRUE(WriteSaveFolderFile("confdata.000", bytes, sizeof bytes));
    LoadConfig();
    EXPECT_EQ(gConfig.textSpeed, 9);
    EXPECT_EQ(gConfig.autoSpeed, 1);
    EXPECT_EQ(gConfig.seOn, 0);
    EXPECT_EQ(gConfig.voiceOn, 0);
    ExpectDefaultsFrom(10);
}

TEST_F(ConfigBlock, SavedBlockLoadsBackUnchanged)
{
    DefaultConfig();
    gConfig.textSpeed = 10;
    gConfig.bgmVolume = 0;
    gConfig.displayMode = 1;
    gConfig.keepVoice = 1;
    gConfig.spaceAction = 30; // no such action: kept as stored, the input layer ignores it
    gConfig.functionKeyActions[11] = 19;
    ASSERT_TRUE(SaveConfig());
    sConfig saved = gConfig;
    EXPECT_EQ(dir.Read("save/confdata.000").size(), 56u);

    // Overwrites the edits in memory, so the match below can only come from the file.
    DefaultConfig();
    LoadConfig();
    EXPECT_EQ(std::memcmp(&gConfig, &saved, sizeof saved), 0);
    EXPECT_EQ(gConfig.spaceAction, 30);
}

TEST_F(ConfigBlock, FileIsStoredScrambled)
{
    DefaultConfig();
    ASSERT_TRUE(SaveConfig());
    std::string stored = dir.Read("save/confdata.000");
    ASSERT_EQ(stored.size(), 56u);
    ScrambleBlock(stored.data(), 56);
    EXPECT_EQ(std::memcmp(stored.data(), &gConfig, 56), 0);
}

TEST_F(ConfigBlock, OptionBitsAreByte55)
{
    EXPECT_EQ(offsetof(sConfig, options), 55u);
    DefaultConfig();
    gConfig.options = kOptionSelfVoicing | kOptionClipboard;
    ASSERT_TRUE(SaveConfig());
    std::string stored = dir.Read("save/confdata.000");
    ASSERT_EQ(stored.size(), 56u);
    ScrambleBlock(stored.data(), 56);
    EXPECT_EQ(uint8_t(stored[55]), 3);
}

TEST_F(ConfigBlock, SettingAnOptionChangesOnlyItsByteInTheFile)
{
    // The stored block has speed 9; in memory the display mode has been switched since.
    DefaultConfig();
    gConfig.textSpeed = 9;
    ASSERT_TRUE(SaveConfig());
    std::string before = dir.Read("save/confdata.000");
    // Changed in memory only: if SetOption saved the whole block, this 1 would reach the file and
    // the first 55 bytes would differ.
    gConfig.displayMode = 1;

    ASSERT_TRUE(SetOption(kOptionClipboard, true));
    EXPECT_TRUE(OptionOn(kOptionClipboard));
    EXPECT_FALSE(OptionOn(kOptionSelfVoicing));
    EXPECT_EQ(gConfig.displayMode, 1);
    std::string after = dir.Read("save/confdata.000");
    ASSERT_EQ(after.size(), 56u);
    ScrambleBlock(before.data(), 56);
    ScrambleBlock(after.data(), 56);
    EXPECT_EQ(after.substr(0, 55), before.substr(0, 55));
    EXPECT_EQ(uint8_t(after[55]), kOptionClipboard);

    ASSERT_TRUE(SetOption(kOptionClipboard, false));
    EXPECT_EQ(gConfig.options, 0);
    after = dir.Read("save/confdata.000");
    ScrambleBlock(after.data(), 56);
    EXPECT_EQ(uint8_t(after[55]), 0);
}
