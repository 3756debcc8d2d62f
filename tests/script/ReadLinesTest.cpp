// Skipping only what was read: the lines a reader has seen, kept per script file in
// "readdata.000", and the skip mode and Ctrl key stopping at the first line never shown.
#include "res/Bytes.h"
#include "res/Config.h"
#include "script/ReadLines.h"
#include "script/ScriptFixture.h"

#include <random>

namespace
{

class SkipReadText : public cScriptFixture
{
  protected:
    // Runs start.txt once from its first line with the read mode given; for every text line,
    // whether it was skipped.
    std::vector<bool> Run(uint8_t readMode, bool ctrlHeld = false)
    {
        std::vector<bool> skipped;
        gOnTextLine = [&](const std::string&) { skipped.push_back(Skipping()); };
        backend.modifiers = ctrlHeld ? uint32_t(mPlatform::ModControl) : 0u;
        gInput.readMode = readMode;
        RequestRestart();
        EXPECT_TRUE(RunScenario());
        backend.modifiers = 0;
        return skipped;
    }
    // Ends the program and starts it again: the store is written as at shutdown and read back.
    void Restart()
    {
        EXPECT_TRUE(SaveReadLines());
        ClearReadLines();
        LoadReadLines();
    }
    // A first play reads A and B and stops; the game then goes on past them to C.
    void ReadTheFirstTwo()
    {
        Script("start.txt", {"A", "B", ".EXIT", "C"});
        Run(ReadNormal);
        Script("start.txt", {"A", "B", "; the game goes on", "C"});
    }
};

} // namespace

TEST_F(SkipReadText, FreshGameSkipsNothingUnread)
{
    gConfig.skipReadOnly = 1;
    Script("start.txt", {"A", "B", "C"});
    EXPECT_EQ(Run(ReadSkip), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(gInput.readMode, ReadNormal) << "the unread line ended the skip mode";
}

TEST_F(SkipReadText, SkippingStopsAtTheFirstUnreadLineAfterARestart)
{
    gConfig.skipReadOnly = 1;
    ReadTheFirstTwo();
    Restart();
    EXPECT_EQ(Run(ReadSkip), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(gInput.readMode, ReadNormal);
    EXPECT_TRUE(IsLineRead("start.txt", 3)) << "C is read now";
    EXPECT_FALSE(IsLineRead("other.txt", 0)) << "lines are kept per file";
}

TEST_F(SkipReadText, CtrlKeyStopsAtUnreadLinesToo)
{
    gConfig.skipReadOnly = 1;
    ReadTheFirstTwo();
    EXPECT_EQ(Run(ReadNormal, true), (std::vector<bool>{true, true, false}));
}

TEST_F(SkipReadText, SettingOffSkipsAsBefore)
{
    ReadTheFirstTwo();
    EXPECT_EQ(Run(ReadSkip), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(Run(ReadNormal, true), (std::vector<bool>{true, true, true}));
    // Byte 54 of the configuration file, 0 in files written before it had a meaning.
    EXPECT_EQ(offsetof(sConfig, skipReadOnly), 54u);
}

TEST_F(SkipReadText, StoreIsWrittenOncePerPageAndOnlyWhenSomethingWasRead)
{
    Script("start.txt", {"A", "B", ".", "A again"});
    Run(ReadNormal);
    ASSERT_TRUE(temp.Exists("save/readdata.000"));
    // The last line is kept at the end of its page (here: as the program shuts down).
    EXPECT_TRUE(SaveReadLines());
    std::filesystem::remove(temp / "save/readdata.000");
    // Nothing new was read since: no write.
    EXPECT_TRUE(SaveReadLines());
    EXPECT_FALSE(temp.Exists("save/readdata.000"));
}

// Page ends come far faster than a second while skipping: the store reaches the disk at once
// for the first, then at most once a second with the newest content, and whatever waits at exit.
TEST_F(SkipReadText, StoreIsWrittenAtMostOnceASecondAndAtExit)
{
    std::vector<std::string> lines;
    for (int i = 0; i < 300; ++i)
        lines.push_back("line " + std::to_string(i));
    Script("start.txt", lines);
    const std::string file = "save/readdata.000";
    int writes = 0;
    std::string last;
    gOnTextLine = [&](const std::string&)
    {
        const std::string now = temp.Exists(file) ? temp.Read(file) : "";
        if (now != last) ++writes;
        last = now;
    };
    backend.SetClock(1000);
    gInput.readMode = ReadSkip;
    const uint32_t start = backend.GetTicks();
    EXPECT_TRUE(RunScenario());
    const uint32_t seconds = (backend.GetTicks() - start) / 1000;
    EXPECT_GE(writes, 1);
    EXPECT_LE(uint32_t(writes), seconds + 1) << "300 page ends in " << seconds << " s";

    // The newest content waits for its second; at exit it is written whatever the clock.
    std::filesystem::remove(temp / file);
    MarkLineRead("other.txt", 5);
    EXPECT_TRUE(SaveReadLines());
    EXPECT_FALSE(temp.Exists(file));
    EXPECT_TRUE(FlushPacedWrites(true));
    ClearReadLines();
    LoadReadLines();
    EXPECT_TRUE(IsLineRead("start.txt", 299));
    EXPECT_TRUE(IsLineRead("other.txt", 5));
}

TEST_F(SkipReadText, DamagedStoreIsIgnoredAndRewrittenCleanly)
{
    gConfig.skipReadOnly = 1;
    ReadTheFirstTwo();
    EXPECT_TRUE(SaveReadLines());
    std::string good;
    EncodeReadLines(good);
    std::mt19937 random(7);
    std::string noise(300, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    // A header naming 16 MiB in a file of a few bytes: refused without making room for it.
    std::string claimsMore = good;
    claimsMore[4] = 0, claimsMore[5] = 0, claimsMore[6] = 0, claimsMore[7] = 1;
    const std::string damaged[] = {good.substr(0, good.size() - 1), good.substr(0, 10), noise,
                                   good.substr(0, 16) + std::string(good.size() - 16, '\x01'), claimsMore};
    for (const std::string& bytes : damaged)
    {
        std::string stored = bytes;
        ASSERT_TRUE(WriteSaveFolderFile("readdata.000", stored.data(), static_cast<uint32_t>(stored.size())));
        std::filesystem::remove(temp / "debug.txt");
        ClearReadLines();
        LoadReadLines();
        EXPECT_FALSE(IsLineRead("start.txt", 0)) << "nothing of a damaged store is trusted";
        EXPECT_NE(Log().find("readdata.000"), std::string::npos);
        // The next page end writes a clean store in its place.
        EXPECT_EQ(Run(ReadSkip), (std::vector<bool>{false, false, false}));
        std::string back(good.size() + 64, '\0');
        ASSERT_TRUE(ReadSaveFolderFile("readdata.000", back.data(), static_cast<uint32_t>(back.size())));
        ClearReadLines();
        back.resize(ReadLE32(reinterpret_cast<const uint8_t*>(back.data()) + 4));
        EXPECT_TRUE(DecodeReadLines(back));
        EXPECT_TRUE(IsLineRead("start.txt", 1)) << "written at the start of the page after B";
    }
}
