// The debug log stays bounded: one older generation past 1 MiB, and repeated entries counted.
#include "res/Log.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <string>

namespace
{

class cDebugLog : public ::testing::Test
{
  protected:
    void SetUp() override { SetLogPath((temp / "debug.txt").c_str()); }
    void TearDown() override { SetLogPath(nullptr); }

    std::string Log() const { return temp.Read("debug.txt"); }
    std::string Old() const { return temp.Read("debug.old.txt"); }

    // （直前の行がさらにN回繰り返されました）
    static std::string Repeated(unsigned n)
    {
        return "\x81i\x92\xBC\x91O\x82\xCC\x8Ds\x82\xAA\x82\xB3\x82\xE7\x82\xC9" + std::to_string(n) +
               "\x89\xF1\x8CJ\x82\xE8\x95\xD4\x82\xB3\x82\xEA\x82\xDC\x82\xB5\x82\xBD\x81j\n";
    }

    cTempDir temp;
};

} // namespace

TEST_F(cDebugLog, RepeatedEntryIsWrittenOnceThenCounted)
{
    LogMessage("first");
    LogMessage("second");
    LogMessage("second");
    LogMessage("second");
    LogMessage("third %d", 3);
    EXPECT_EQ(Log(), "first\nsecond\n" + Repeated(2) + "third 3\n");

    // A count still held back is written at the end; entries after it start afresh.
    LogMessage("third %d", 3);
    FlushLog();
    LogMessage("third 3");
    EXPECT_EQ(Log(), "first\nsecond\n" + Repeated(2) + "third 3\n" + Repeated(1) + "third 3\n");

    // A log removed from outside gets the entry again, not a count of it.
    std::filesystem::remove(temp / "debug.txt");
    LogMessage("third 3");
    EXPECT_EQ(Log(), "third 3\n");
}

TEST_F(cDebugLog, EndlessRepeatsGrowTheLogOnlyByTheirCount)
{
    for (int i = 0; i < 100000; ++i)
        LogMessage("\x83G\x83\x89\x81[\x81i%s:%d\x81j", "start.txt", 3); // エラー（start.txt:3）
    const std::string log = Log();
    EXPECT_LT(log.size(), 100 * Repeated(1000).size());
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1 + 99);
    EXPECT_EQ(log.substr(log.size() - Repeated(1000).size()), Repeated(1000));
}

TEST_F(cDebugLog, LogPastOneMebibyteMovesToOneOlderGeneration)
{
    const std::string filler(1000, 'x');
    const int entries = 3500; // three and a half mebibytes in all
    for (int i = 0; i < entries; ++i)
        LogMessage("%06d %s", i, filler.c_str());

    const std::string log = Log(), old = Old();
    EXPECT_LE(log.size(), 1024u * 1024u);
    EXPECT_LE(old.size(), 1024u * 1024u);
    EXPECT_GT(old.size(), 1000u * 1000u);
    // Whole entries on both sides of the cut, the newest last, none lost between the two.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), '\n');
    EXPECT_EQ(log.substr(log.size() - 1008, 7), "003499 ");
    const int firstNew = std::stoi(log.substr(0, 6));
    const int lastOld = std::stoi(old.substr(old.size() - 1008, 6));
    EXPECT_EQ(firstNew, lastOld + 1);
    EXPECT_EQ(old.size() % 1008, 0u);
    EXPECT_EQ(log.size() % 1008, 0u);
    // Only one older generation is kept.
    EXPECT_FALSE(temp.Exists("debug.old.old.txt"));
}

// Whatever has the log's name and is not a plain file is left alone: a link is neither
// written through nor rotated away, a FIFO never blocks; the entries go to standard error.
TEST_F(cDebugLog, SomethingElseInTheLogsPlaceIsLeftAlone)
{
    namespace fs = std::filesystem;
    const std::string bashrc(1100 * 1024, 'b');
    temp.Write("outside/.bashrc", bashrc);
    temp.Write("outside/old.txt", "the player's");
    struct sCase
    {
        const char* name;
        std::function<void()> make;
    };
    const sCase cases[] = {
        {"a link to a file", [&] { fs::create_symlink(temp / "outside/.bashrc", temp / "debug.txt"); }},
        {"a dangling link", [&] { fs::create_symlink(temp / "outside/new.txt", temp / "debug.txt"); }},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo((temp / "debug.txt").c_str(), 0600), 0); }},
        {"a folder", [&] { fs::create_directories(temp / "debug.txt"); }},
    };
    for (const sCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        fs::remove_all(temp / "debug.txt");
        fs::remove_all(temp / "debug.old.txt");
        fs::create_symlink(temp / "outside/old.txt", temp / "debug.old.txt");
        c.make();
        SetLogPath((temp / "debug.txt").c_str());
        testing::internal::CaptureStderr();
        LogMessage("refused \x1b[2J%s", "x");
        LogMessage("%s", std::string(200 * 1024, 'e').c_str());
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("refused \\x1B[2Jx\n"), std::string::npos) << err.substr(0, 100);
        EXPECT_EQ(temp.Read("outside/.bashrc"), bashrc);
        EXPECT_EQ(temp.Read("outside/old.txt"), "the player's");
        EXPECT_FALSE(fs::exists(temp / "outside/new.txt"));
        EXPECT_TRUE(fs::is_symlink(temp / "debug.old.txt"));
    }
}

TEST_F(cDebugLog, NewLogIsReadableByThePlayerAlone)
{
    LogMessage("entry");
    struct stat st;
    ASSERT_EQ(stat((temp / "debug.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

namespace
{
// The echo's stream, read back.
std::string ReadBack(std::FILE* stream)
{
    std::fflush(stream);
    std::rewind(stream);
    std::string text;
    char buf[512];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, stream)) > 0;)
        text.append(buf, n);
    return text;
}
} // namespace

TEST_F(cDebugLog, EchoGivesEachEntryAsOneUtf8LineAfterTheScriptLine)
{
    std::FILE* echo = std::tmpfile();
    ASSERT_NE(echo, nullptr);
    SetLogEcho(echo);
    LogMessage("\x83G\x83\x89\x81[\x81i%s:%d\x81j", "start.txt", 3); // エラー（start.txt:3）
    SetLogPlace("chapter1.txt", 12);
    // The four lines of a file error, indented with a tab and ideographic spaces.
    LogMessage("\x83t\x83@\x83"
               "C\x83\x8B:\n\t\x81@\x81@\x83G\x83\x89\x81[:x\n\t\x83T\x83"
               "C\x83Y:0\n");
    LogMessage("bell\a");
    SetLogPlace(nullptr, 0);
    LogMessage("late");
    EXPECT_EQ(ReadBack(echo), "エラー（start.txt:3）\n"
                              "script/chapter1.txt:12: ファイル: エラー:x サイズ:0\n"
                              "script/chapter1.txt:12: bell\\x07\n"
                              "late\n");
    // The file keeps its own form.
    EXPECT_NE(Log().find("\x83t\x83@\x83"
                         "C\x83\x8B:\n\t\x81@\x81@"),
              std::string::npos);
    // A script's name comes from the game: its control bytes are shown too.
    SetLogPlace("\x1b]0;owned\x07.txt", 2);
    LogMessage("x");
    SetLogPlace(nullptr, 0);
    EXPECT_NE(ReadBack(echo).find("script/\\x1B]0;owned\\x07.txt:2: x\n"), std::string::npos)
        << ReadBack(echo);
    EXPECT_EQ(ReadBack(echo).find('\x1b'), std::string::npos);
    SetLogEcho(nullptr);
    LogMessage("quiet");
    EXPECT_EQ(ReadBack(echo).find("quiet"), std::string::npos);
    std::fclose(echo);
}
