/*
 * Checks the store that keeps the game's save files: scrambled blocks written to and read from one
 * folder. The save folder, the log path and the backend are process-wide settings, so the fixture
 * points the first two into a temporary folder before each test and resets them afterwards. Most
 * tests write through the store, then look at the raw files, undoing the scramble themselves where
 * the content matters. The rest plant links, FIFOs, folders or leftovers and check that the store
 * neither follows nor harms what is not its own. Paced writes are tested last, with a clock set by
 * hand.
 */
#include "res/SaveFolder.h"

#include "res/Log.h"
#include "platform/Backend.h"
#include "platform/Files.h"
#include "platform/headless/Headless.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace
{

// Gives repeatable bytes without storing them: the same seed yields the same sequence, and a
// shorter result is the beginning of a longer one. Unsigned arithmetic wraps by definition, and
// the top byte is taken because the low bits of such a generator repeat after short cycles.
std::vector<uint8_t> Pattern(size_t length, uint32_t seed)
{
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        bytes[i] = static_cast<uint8_t>(seed >> 24);
    }
    return bytes;
}

// Gives each test its own folder for saves and log. Tests that plant something in the save folder
// make that folder themselves, since the store otherwise makes it at the first write.
class SaveFolderStore : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        SetLogPath((dir / "debug.txt").c_str());
        SetSaveFolder((dir / "save").c_str());
    }
    // Runs before the dir member is destroyed, so the process-wide paths no longer point into the
    // temporary folder by then.
    void TearDown() override
    {
        SetSaveFolder(nullptr);
        SetLogPath("debug.txt");
    }

    // Returns the bytes as they lie on disk, still scrambled. It goes round the store, so a paced
    // write that waits is not brought out by looking.
    std::string FileBytes(const std::string& name) const { return dir.Read("save/" + name); }

    cTempDir dir;
};

} // namespace

// Scrambling is its own inverse, so one function serves both writing and reading. The check in the
// middle keeps a scramble that does nothing from passing.
TEST(SaveFolderScramble, AppliedTwiceRestoresTheBlock)
{
    std::vector<uint8_t> original = Pattern(1000, 7);
    std::vector<uint8_t> block = original;
    ScrambleBlock(block.data(), static_cast<uint32_t>(block.size()));
    EXPECT_NE(block, original);
    ScrambleBlock(block.data(), static_cast<uint32_t>(block.size()));
    EXPECT_EQ(block, original);
}

// What happens to a byte depends on its index and not on the length of the block. Reading only the
// first part of a file relies on this: 5 bytes of a 10-byte block can be restored without the
// other 5.
TEST(SaveFolderScramble, RestoringAPrefixLeavesTheRestScrambled)
{
    std::vector<uint8_t> original = Pattern(10, 3);
    std::vector<uint8_t> block = original;
    ScrambleBlock(block.data(), 10);
    std::vector<uint8_t> once = block;
    ScrambleBlock(block.data(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(block[i], original[i]) << i;
    for (int i = 5; i < 10; ++i)
        EXPECT_EQ(block[i], once[i]) << i;
}

// Stored files depend on the stream: it must never drift.
TEST(SaveFolderScramble, StreamIsFixedByIndex)
{
    // A block of zeros shows what the scramble puts at each index. Its length of 1001 makes 1000,
    // the highest index checked, the last byte.
    std::vector<uint8_t> block(1001, 0);
    ScrambleBlock(block.data(), static_cast<uint32_t>(block.size()));
    const std::pair<size_t, uint8_t> expected[] = {
        {0, 0x39}, {1, 0x53}, {2, 0x44}, {23, 0xd1}, {24, 0x71}, {25, 0x6f}, {1000, 0xa2},
    };
    for (auto [index, value] : expected)
        EXPECT_EQ(block[index], value) << index;
}

// The length is 100 rather than 0, so the null pointer itself has to be noticed and not just an
// empty loop skipped.
TEST(SaveFolderScramble, NullBlockDoesNothing)
{
    ScrambleBlock(nullptr, 100);
}

// The write takes a writable pointer, so data is compared with an untouched copy to show that the
// caller gets it back unscrambled.
TEST_F(SaveFolderStore, RoundTripKeepsEveryByteAndTheCallersData)
{
    const std::vector<uint8_t> original = Pattern(4000, 11);
    std::vector<uint8_t> data = original;
    ASSERT_TRUE(WriteSaveFolderFile("flagdata.000", data.data(), 4000));
    EXPECT_EQ(data, original);

    // On disk the block is scrambled as one block from index 0.
    std::vector<uint8_t> scrambled = original;
    ScrambleBlock(scrambled.data(), 4000);
    EXPECT_EQ(FileBytes("flagdata.000"), std::string(scrambled.begin(), scrambled.end()));

    std::vector<uint8_t> back(4000, 0);
    // The buffer starts as zeros, so the match below can only come from what was read.
    ASSERT_TRUE(ReadSaveFolderFile("flagdata.000", back.data(), 4000));
    EXPECT_EQ(back, original);
}

// A file shorter than the request counts as a success. Bytes 100 to 3999 must still hold 0xAB:
// unscrambling the whole buffer instead of the 100 bytes read would change them.
TEST_F(SaveFolderStore, ShortFileChangesOnlyTheBytesItHas)
{
    std::vector<uint8_t> small = Pattern(100, 5);
    ASSERT_TRUE(WriteSaveFolderFile("flagdata.001", small.data(), 100));

    std::vector<uint8_t> buffer(4000, 0xAB);
    ASSERT_TRUE(ReadSaveFolderFile("flagdata.001", buffer.data(), 4000));
    EXPECT_TRUE(std::equal(small.begin(), small.end(), buffer.begin()));
    // ASSERT stops at the first wrong byte instead of reporting up to 3900 of them.
    for (size_t i = 100; i < buffer.size(); ++i)
        ASSERT_EQ(buffer[i], 0xAB) << i;
}

// The file has 300 bytes and the read asks for 56, so buffer[56], the first byte past the request,
// acts as a guard.
TEST_F(SaveFolderStore, LongFileFillsOnlyTheBuffer)
{
    std::vector<uint8_t> big = Pattern(300, 9);
    ASSERT_TRUE(WriteSaveFolderFile("confdata.000", big.data(), 300));
    std::vector<uint8_t> buffer(64, 0xCD);
    ASSERT_TRUE(ReadSaveFolderFile("confdata.000", buffer.data(), 56));
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 56, big.begin()));
    EXPECT_EQ(buffer[56], 0xCD);
}

// The caller can fill a buffer with defaults first and keep them when false comes back.
TEST_F(SaveFolderStore, MissingFileLeavesTheBufferAlone)
{
    std::vector<uint8_t> buffer(50, 0x5A);
    EXPECT_FALSE(ReadSaveFolderFile("savedata.007", buffer.data(), 50));
    EXPECT_EQ(buffer, std::vector<uint8_t>(50, 0x5A));
}

// A FIFO or a link out of the folder in a save file's place reads as missing, and is logged;
// a link that stays inside the folder is read.
TEST_F(SaveFolderStore, OnlyRegularFilesInsideTheFolderAreRead)
{
    dir.Write("outside.bin", "the player's own bytes");
    std::filesystem::create_directories(dir / "save");
    // Opening a FIFO for reading normally waits for a writer, so a store that did not look first
    // would hang here.
    ASSERT_EQ(mkfifo((dir / "save/savedata.007").c_str(), 0600), 0);
    std::filesystem::create_symlink(dir / "outside.bin", dir / "save/savedata.008");
    uint8_t data[4] = {1, 2, 3, 4};
    ASSERT_TRUE(WriteSaveFolderFile("savedata.009", data, 4));
    // A relative target is resolved from the link's folder, so this one leads to
    // save/savedata.009.
    std::filesystem::create_symlink("savedata.009", dir / "save/savedata.010");

    std::vector<uint8_t> buffer(50, 0x5A);
    EXPECT_FALSE(ReadSaveFolderFile("savedata.007", buffer.data(), 50));
    EXPECT_FALSE(ReadSaveFolderFile("savedata.008", buffer.data(), 50));
    uint32_t got = 0;
    // The reader of plain bytes has to refuse the link just as the scrambled one does.
    EXPECT_FALSE(ReadSaveFolderBytes("savedata.008", buffer.data(), 50, &got));
    EXPECT_EQ(buffer, std::vector<uint8_t>(50, 0x5A));
    EXPECT_NE(dir.Read("debug.txt").find("savedata.007 is not a regular file"), std::string::npos);
    EXPECT_NE(dir.Read("debug.txt").find("savedata.008 leads outside the save folder"), std::string::npos);
    // Asking for 4 bytes leaves the rest of buffer as it was; only those 4 are compared.
    EXPECT_TRUE(ReadSaveFolderFile("savedata.010", buffer.data(), 4));
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
}

// Every way of writing replaces a link planted in a save file's place with the file itself:
// nothing is written through it, whether it names a file outside or one not made yet.
TEST_F(SaveFolderStore, WritesReplaceALinkInTheFilesPlaceAndNeverFollowIt)
{
    struct sWay
    {
        const char* name;
        std::function<bool(const char*, uint8_t*)> write;
    };
    // One entry for each way into the folder: flushed, unflushed, plain bytes and paced. The paced
    // one is forced out at once with FlushPacedWrites(true), as the file is examined straight
    // after the call.
    const sWay ways[] = {
        {"savedata.001", [](const char* n, uint8_t* d) { return WriteSaveFolderFile(n, d, 4); }},
        {"confdata.000",
         [](const char* n, uint8_t* d) { return WriteSaveFolderFile(n, d, 4, eSaveFlush::No); }},
        {"window.000", [](const char* n, uint8_t* d) { return WriteSaveFolderBytes(n, d, 4); }},
        {"readdata.000", [](const char* n, uint8_t* d)
         { return WritePacedSaveFolderFile(n, d, 4) && FlushPacedWrites(true); }},
    };
    std::filesystem::create_directories(dir / "save");
    for (const sWay& way : ways)
    {
        // A dangling link is the less obvious danger: opening it to create a file would make the
        // target outside the save folder.
        for (bool dangling : {false, true})
        {
            SCOPED_TRACE(std::string(way.name) + (dangling ? " (dangling)" : ""));
            const std::string target = std::string("outside-") + way.name + (dangling ? ".new" : "");
            if (!dangling) dir.Write(target, "the player's own");
            // The round before left a plain file under this name, and create_symlink fails when
            // the name is taken.
            std::filesystem::remove(dir / ("save/" + std::string(way.name)));
            std::filesystem::create_symlink(dir / target, dir / ("save/" + std::string(way.name)));
            uint8_t data[4] = {1, 2, 3, 4};
            EXPECT_TRUE(way.write(way.name, data));
            // is_symlink looks at the name itself, whereas file_size follows a link, so this check
            // is needed to show that the 4 bytes are in the save folder.
            EXPECT_FALSE(std::filesystem::is_symlink(dir / ("save/" + std::string(way.name))));
            EXPECT_EQ(std::filesystem::file_size(dir / ("save/" + std::string(way.name))), 4u);
            if (dangling)
                EXPECT_FALSE(dir.Exists(target));
            else
                EXPECT_EQ(dir.Read(target), "the player's own");
        }
    }
}

TEST_F(SaveFolderStore, WriteCreatesTheMissingFolder)
{
    SetSaveFolder((dir / "fresh/save/").c_str());
    // The parent has to exist: the store makes the last level of the path but not the levels above
    // it, as the next test shows.
    std::filesystem::create_directories(dir / "fresh");
    ASSERT_FALSE(dir.Exists("fresh/save"));
    uint8_t data[4] = {1, 2, 3, 4};
    EXPECT_TRUE(WriteSaveFolderFile("confdata.000", data, 4));
    EXPECT_TRUE(dir.Exists("fresh/save/confdata.000"));
}

// The data must come back unscrambled on failure too, or a caller who tried again would store it
// wrongly.
TEST_F(SaveFolderStore, WriteWithoutAFolderFailsAndRestoresTheData)
{
    // The save folder's parent is missing, so the folder cannot be made.
    SetSaveFolder((dir / "no/such/save").c_str());
    std::vector<uint8_t> original = Pattern(56, 2);
    std::vector<uint8_t> data = original;
    EXPECT_FALSE(WriteSaveFolderFile("confdata.000", data.data(), 56));
    EXPECT_EQ(data, original);
}

// A folder cannot be replaced by a file, so the write fails at its last step or before it, and has
// to clear away whatever it made.
TEST_F(SaveFolderStore, NameHeldByAFolderFailsWithoutLeftovers)
{
    std::filesystem::create_directories(dir / "save/savedata.003");
    std::vector<uint8_t> original = Pattern(308, 4);
    std::vector<uint8_t> data = original;
    EXPECT_FALSE(WriteSaveFolderFile("savedata.003", data.data(), 308));
    EXPECT_EQ(data, original);
    EXPECT_TRUE(mPlatform::IsDirectory((dir / "save/savedata.003").c_str()));
    size_t entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir / "save"))
        entries += e.exists() ? 1 : 0;
    // The one entry is the folder itself; a temporary file left beside it would make two.
    EXPECT_EQ(entries, 1u);

    std::vector<uint8_t> buffer(308, 0x11);
    EXPECT_FALSE(ReadSaveFolderFile("savedata.003", buffer.data(), 308));
    EXPECT_EQ(buffer, std::vector<uint8_t>(308, 0x11));
}

// A write that runs out of space part-way (the file size limit stands in for a full disk)
// must keep the previous file whole and report the failure.
TEST_F(SaveFolderStore, FailedWriteKeepsThePreviousFile)
{
    std::vector<uint8_t> previous = Pattern(100, 21);
    ASSERT_TRUE(WriteSaveFolderFile("flagdata.000", previous.data(), 100));

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
    // the write call fail with an error the store can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, because a process without privileges could not raise the
    // hard one again. The new content is 4000 bytes, so the write gets some way before it fails.
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    const std::vector<uint8_t> original = Pattern(4000, 22);
    std::vector<uint8_t> data = original;
    bool wrote = WriteSaveFolderFile("flagdata.000", data.data(), 4000);

    // The limit and the signal hold for the whole process, so both are put back before the checks,
    // which may return early or write files of their own.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(wrote);
    EXPECT_EQ(data, original);
    std::vector<uint8_t> back(4000, 0);
    ASSERT_TRUE(ReadSaveFolderFile("flagdata.000", back.data(), 4000));
    // The read asks for 4000 bytes but only the 100 of the previous content are there, so the
    // comparison runs over previous.
    EXPECT_TRUE(std::equal(previous.begin(), previous.end(), back.begin()));
    EXPECT_EQ(FileBytes("flagdata.000").size(), 100u);
    size_t entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir / "save"))
        entries += e.exists() ? 1 : 0;
    EXPECT_EQ(entries, 1u) << "no temporary file is left behind";
}

// Writing over the file in place would leave bytes 20 to 199 of the first content behind.
TEST_F(SaveFolderStore, ShorterRewriteLeavesNoOldTail)
{
    std::vector<uint8_t> big = Pattern(200, 1);
    std::vector<uint8_t> small = Pattern(20, 2);
    ASSERT_TRUE(WriteSaveFolderFile("flagdata.000", big.data(), 200));
    ASSERT_TRUE(WriteSaveFolderFile("flagdata.000", small.data(), 20));
    EXPECT_EQ(FileBytes("flagdata.000").size(), 20u);
}

// The unflushed write (flag files) replaces the file exactly as the flushed one does: whole,
// with nothing left beside it, refusing a name held by a folder, and creating a missing file.
TEST_F(SaveFolderStore, UnflushedWriteReplacesLikeTheFlushedOne)
{
    // Both modes go through the same steps, each from an emptied folder, so a difference between
    // them shows up as a failure in one round.
    for (eSaveFlush flush : {eSaveFlush::Yes, eSaveFlush::No})
    {
        std::filesystem::remove_all(dir / "save");
        std::vector<uint8_t> first = Pattern(4000, 5), second = Pattern(300, 6);
        ASSERT_TRUE(WriteSaveFolderFile("flagdata.001", first.data(), 4000, flush));
        ASSERT_TRUE(WriteSaveFolderFile("flagdata.001", second.data(), 300, flush));
        std::vector<uint8_t> back(300, 0);
        ASSERT_TRUE(ReadSaveFolderFile("flagdata.001", back.data(), 300));
        EXPECT_EQ(back, second);
        EXPECT_EQ(FileBytes("flagdata.001").size(), 300u);

        std::filesystem::create_directories(dir / "save/flagdata.000");
        EXPECT_FALSE(WriteSaveFolderFile("flagdata.000", first.data(), 4000, flush));
        EXPECT_TRUE(mPlatform::IsDirectory((dir / "save/flagdata.000").c_str()));

        size_t entries = 0;
        for (auto& e : std::filesystem::directory_iterator(dir / "save"))
            entries += e.exists() ? 1 : 0;
        // The two are the file flagdata.001 and the folder flagdata.000.
        EXPECT_EQ(entries, 2u) << "no temporary file is left behind";
    }
}

// A name must be one plain file name: empty, dot names and anything with a slash are refused for
// reading and writing alike. "../escape" would otherwise land beside the save folder, which is
// where the test looks for it.
TEST_F(SaveFolderStore, NamesThatLeaveTheFolderAreRefused)
{
    uint8_t data[4] = {1, 2, 3, 4};
    for (const char* name : {"", "../escape", "sub/file", "..", "."})
    {
        EXPECT_FALSE(WriteSaveFolderFile(name, data, 4)) << name;
        EXPECT_FALSE(ReadSaveFolderFile(name, data, 4)) << name;
    }
    EXPECT_FALSE(dir.Exists("escape"));
    EXPECT_FALSE(WriteSaveFolderFile(nullptr, data, 4));
}

TEST(SaveFolderLocation, IsTheFolderBesideTheProgram)
{
    std::string program;
    ASSERT_TRUE(mPlatform::GetProgramPath(program));
    // Everything up to the last slash is kept: a program at /games/bin/prog gives
    // /games/bin/save/.
    std::string expected = program.substr(0, program.find_last_of('/') + 1) + "save/";

    // This test does not use the fixture, so it clears any chosen folder itself before the located
    // one can be seen.
    SetSaveFolder(nullptr);
    LocateSaveFolder();
    EXPECT_EQ(std::string(SaveFolder()), expected);

    // A folder chosen for a test outlives start-up's LocateSaveFolder.
    SetSaveFolder("/tmp/kestrune-pinned");
    LocateSaveFolder();
    // The chosen path was given without a slash at its end and comes back with one, so file names
    // can be appended directly.
    EXPECT_STREQ(SaveFolder(), "/tmp/kestrune-pinned/");
    SetSaveFolder(nullptr);
    // Clearing the chosen folder brings the located one back, so the choice covers it without
    // overwriting it.
    EXPECT_EQ(std::string(SaveFolder()), expected);
}

// A leftover is one of the store's own names, a dot, three digits, ".tmp" and six more characters.
// The names in theirs each miss that form in some way: no ending, a foreign name, something after
// ".tmp", one digit instead of three, or three characters instead of six. Deleting any of those
// could cost the player a file.
TEST_F(SaveFolderStore, LeftoversOfInterruptedWritesAreRemovedAndNothingElse)
{
    const std::vector<std::string> ours = {"savedata.003.tmpAbC123", "savedata.050.tmpzzzzzz",
                                           "confdata.000.tmpxXxXxX", "flagdata.001.tmpQQQQQQ",
                                           "readdata.000.tmp1a2B3c", "window.000.tmpAAAAAA"};
    const std::vector<std::string> theirs = {"savedata.003",         "notes.tmp123456",
                                             "savedata.tmp.txt",     "mysave.000.tmpABCDEF",
                                             "savedata.3.tmpABCDEF", "flagdata.000.tmpABC"};
    for (const std::string& name : ours)
        dir.Write("save/" + name, "half");
    for (const std::string& name : theirs)
        dir.Write("save/" + name, "keep");
    RemoveStaleTemporaries();
    for (const std::string& name : ours)
        EXPECT_FALSE(dir.Exists("save/" + name)) << name;
    for (const std::string& name : theirs)
        EXPECT_EQ(FileBytes(name), "keep") << name;
}

// A paced write goes to disk at once if the file was not written lately; otherwise the newest
// content waits in memory until the gap has passed, someone reads the file, or a flush is forced.
// The clock moves only when the test sets it, so each of these cases can be reached exactly.
TEST_F(SaveFolderStore, PacedWritesComeAtMostOnceAFrameAndLoseNothing)
{
    mPlatform::cHeadlessBackend backend;
    mPlatform::SetBackend(&backend);
    backend.SetClock(1000);
    // What the disk holds, unscrambled, without asking the store (which would settle it).
    auto onDisk = [&]()
    {
        std::string bytes = FileBytes("flagdata.000");
        // Scrambling a second time restores the text, so the plain words can be compared.
        ScrambleBlock(bytes.data(), static_cast<uint32_t>(bytes.size()));
        return bytes;
    };
    auto write = [](const std::string& content) {
        return WritePacedSaveFolderFile("flagdata.000", content.data(),
                                        static_cast<uint32_t>(content.size()));
    };

    ASSERT_TRUE(write("first"));
    EXPECT_EQ(onDisk(), "first") << "a file not written lately is written at once";
    backend.SetClock(1005);
    ASSERT_TRUE(write("second"));
    ASSERT_TRUE(write("third"));
    // Only 5 ms have passed since "first" was written. "third" takes the place of "second", which
    // never reaches the disk.
    EXPECT_EQ(onDisk(), "first") << "too soon: kept";
    EXPECT_TRUE(FlushPacedWrites(false));
    EXPECT_EQ(onDisk(), "first") << "not due yet";
    // The gap counts from the write at 1000, not from the requests at 1005, so the waiting content
    // falls due exactly here.
    backend.SetClock(1000 + kPacedWriteGapMs);
    EXPECT_TRUE(FlushPacedWrites(false));
    EXPECT_EQ(onDisk(), "third") << "the newest content, once the frame is over";

    // Whoever reads the file meets the newest content.
    ASSERT_TRUE(write("fourth"));
    char back[6] = {};
    // "fourth" was requested at the same clock time as the last write, so it was still waiting;
    // the read has to bring it out first.
    ASSERT_TRUE(ReadSaveFolderFile("flagdata.000", back, 6));
    EXPECT_EQ(std::string(back, 6), "fourth");

    // A direct write is newer than the paced copy that waits.
    backend.SetClock(backend.GetTicks() + 1);
    ASSERT_TRUE(write("fifth"));
    std::string direct = "direct";
    // If "fifth" stayed queued, the forced flush below would put older content over this write.
    ASSERT_TRUE(WriteSaveFolderFile("flagdata.000", direct.data(), 6, eSaveFlush::No));
    EXPECT_TRUE(FlushPacedWrites(true));
    EXPECT_EQ(onDisk(), "direct");

    // At exit everything that waits is written, whatever the clock.
    ASSERT_TRUE(write("sixth"));
    // The clock has moved by only 1 ms since "fourth" was written, so "sixth" has to wait.
    EXPECT_EQ(onDisk(), "direct");
    EXPECT_TRUE(FlushPacedWrites(true));
    EXPECT_EQ(onDisk(), "sixth");
    DropPacedWrites();
    // The backend is a local object, so the process-wide pointer to it is cleared before it goes
    // out of scope.
    mPlatform::SetBackend(nullptr);
}
