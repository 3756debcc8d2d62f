// The in-memory file system: the resource layer and the interpreter run on it unchanged.
#include "platform/headless/Headless.h"
#include "platform/headless/MemoryFiles.h"
#include "res/Archive.h"
#include "res/File.h"
#include "res/Log.h"
#include "res/SaveFolder.h"
#include "res/TextBuf.h"
#include "script/Script.h"
#include "script/Variables.h"
#include "support/ArchiveWriter.h"

#include <gtest/gtest.h>

namespace
{

class MemoryFiles : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        mPlatform::ClearMemoryFiles();
        mPlatform::UseMemoryFiles(true);
        SetDataFolder("/game/data");
        SetSaveFolder("/game/save");
        SetLogPath("/game/debug.txt");
        mPlatform::SetBackend(&backend);
        backend.CreateMainWindow("test", 800, 600);
    }
    void TearDown() override
    {
        mPlatform::SetBackend(nullptr);
        SetLogPath(nullptr);
        SetSaveFolder(nullptr);
        SetDataFolder(nullptr);
        ClearArchiveIndex();
        mPlatform::UseMemoryFiles(false);
        mPlatform::ClearMemoryFiles();
    }
    static std::string File(const std::string& path)
    {
        std::string bytes;
        return mPlatform::GetMemoryFile(path, bytes) ? bytes : std::string("(none)");
    }
    mPlatform::cHeadlessBackend backend;
};

} // namespace

TEST_F(MemoryFiles, GameRunsFromArchivesAndLooseFilesInMemory)
{
    cArchiveWriter pack(1);
    pack.Add("flags.txt", "G0=runs\r\n", 0x21);
    pack.Add("script\\start.txt", "?runs = runs + 1\r\n.CALL Next.txt\r\n", 0x5A);
    mPlatform::PutMemoryFile("/game/data/game.dat", pack.Build());
    mPlatform::PutMemoryFile("/game/data/Script/NEXT.txt", "?runs = runs + 10\r\n.nosuchcommand\r\n");
    ASSERT_TRUE(ScanArchives());
    ASSERT_TRUE(LoadVariableDefinitions("flags.txt"));
    EXPECT_TRUE(RunScenario());
    EXPECT_EQ(GetVariable("runs"), 11);

    // The flag file went to the save folder in memory, scrambled, and nothing to the disk
    // (the second assignment came too soon after the first: it is written at the next look
    // at the window's events, or at exit).
    FlushPacedWrites(true);
    std::string flags = File("/game/save/flagdata.000");
    ASSERT_EQ(flags.size(), 4000u);
    ScrambleBlock(flags.data(), 4000);
    EXPECT_EQ(flags[0], 11);
    EXPECT_NE(File("/game/debug.txt").find("next.txt:2"), std::string::npos) << File("/game/debug.txt");
    EXPECT_FALSE(mPlatform::IsDirectory("/game/../game/nothing"));
}

TEST_F(MemoryFiles, FoldersListRenamesAndMissingFilesBehaveAsOnDisk)
{
    mPlatform::PutMemoryFile("/game/data/img/a.png", "a");
    mPlatform::PutMemoryFile("/game/data/img/sub/b.png", "b");
    std::vector<mPlatform::sDirEntry> items;
    ASSERT_TRUE(mPlatform::ListDirectory("/game/data/img/", items));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].name, "a.png");
    EXPECT_FALSE(items[0].isDirectory);
    EXPECT_EQ(items[1].name, "sub");
    EXPECT_TRUE(items[1].isDirectory);
    EXPECT_FALSE(mPlatform::ListDirectory("/game/nothing", items));

    // A file cannot be written into a folder that does not exist; once made, it can.
    EXPECT_FALSE(mPlatform::WriteFileReplacing("/other/x", "1", 1));
    EXPECT_TRUE(mPlatform::MakeDirectory("/other"));
    EXPECT_TRUE(mPlatform::WriteFileReplacing("/other/x", "1", 1));
    EXPECT_TRUE(mPlatform::RenameFile("/other/x", "/other/y"));
    EXPECT_EQ(File("/other/y"), "1");
    EXPECT_FALSE(mPlatform::PathExists("/other/x"));

    mPlatform::cReadFile file;
    ASSERT_TRUE(file.Open("/game/data/img/sub/b.png"));
    EXPECT_EQ(file.Size(), 1u);
    char c = 0;
    size_t got = 0;
    EXPECT_TRUE(file.Read(&c, 4, &got));
    EXPECT_EQ(got, 1u);
    EXPECT_EQ(c, 'b');
    EXPECT_FALSE(file.Open("/game/data/img/none.png"));
}
