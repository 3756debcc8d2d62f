#include "res/ResFixture.h"
#include "res/TextBuf.h"

#include <filesystem>
#include <algorithm>
#include <vector>

namespace
{
class TextBuf : public cResFixture
{
  protected:
    // Loads bytes as the loose file "t.txt" and returns every line, fetched as readers do.
    std::vector<std::string> Lines(const std::string& bytes, uint32_t capacity = 1000)
    {
        WriteLoose("t.txt", bytes);
        const char name[] = "t.txt";
        EXPECT_TRUE(text.Load(nullptr, name));
        std::vector<std::string> out;
        std::vector<char> buf(capacity);
        for (uint32_t i = 0; text.GetLine(i, buf.data(), capacity); ++i)
            out.emplace_back(buf.data());
        return out;
    }

    cTextBuf text;
};

using tLines = std::vector<std::string>;

TEST_F(TextBuf, SplitsAtCarriageReturnsAndTrimsBlanks)
{
    struct sCase
    {
        std::string bytes;
        tLines lines;
    };
    const sCase cases[] = {
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\r\n", {"a"}},                     // no empty last line
        {"a\nb\r", {"a\nb"}},                 // a lone LF stays inside the line
        {"a\rb\r\r\nc", {"a", "b", "", "c"}}, // CR alone ends a line too
        {"    \r\nx", {"", "x"}},             // blank lines keep their place
        {"  x y  ", {"x y"}},                 // inner blanks stay
        {"\t \tx\t\r\n \ty \t\r\n", {"x", "y"}},
        {"a\r\n  ", {"a", ""}},                         // trailing blanks still make a line
        {std::string("a\r\nb\0c\r\nd", 9), {"a", "b"}}, // a NUL ends the text
        {"\x81\x40x\x81\x40", {"\x81\x40x\x81\x40"}},   // ideographic spaces are not blanks
        {"\x83\r\n\x95\\\r\n", {"\x83", "\x95\\"}},     // bytes only: no character decoding
    };
    for (const sCase& c : cases)
        EXPECT_EQ(Lines(c.bytes), c.lines) << "bytes: " << ::testing::PrintToString(c.bytes);
}

TEST_F(TextBuf, GetLineCutsToCapacityAndStopsPastTheEnd)
{
    EXPECT_EQ(Lines("abcdef\r\nxy", 4), (tLines{"abc", "xy"}));
    EXPECT_EQ(Lines(std::string(1500, 'q')), tLines{std::string(999, 'q')});

    char dest[8] = "keep";
    EXPECT_FALSE(text.GetLine(1, dest, sizeof dest));
    EXPECT_STREQ(dest, "keep");
    EXPECT_FALSE(text.GetLine(0, dest, 0));
    EXPECT_STREQ(dest, "keep");
}

TEST_F(TextBuf, EmptyFileFailsWithoutLogAndLeavesNothing)
{
    Lines("one\r\ntwo");
    WriteLoose("empty.txt", "");
    char name[] = "empty.txt";
    EXPECT_FALSE(text.Load(nullptr, name));
    char dest[8];
    EXPECT_FALSE(text.GetLine(0, dest, sizeof dest));
    EXPECT_EQ(Log(), "");
}

TEST_F(TextBuf, MissingFileIsLoggedAndLeavesNothing)
{
    Lines("one");
    EXPECT_FALSE(text.Load("Script", "None.txt"));
    char dest[8];
    EXPECT_FALSE(text.GetLine(0, dest, sizeof dest));
    EXPECT_NE(Log().find("script\\none.txt"), std::string::npos);
}

TEST_F(TextBuf, LoadsScrambledArchiveEntriesAndReplacesContent)
{
    WriteArchive("a.dat", cArchiveWriter(1).Add("script\\start.txt", "  first\r\nsecond  \r\n", 0x5A));
    ASSERT_TRUE(ScanArchives());
    Lines("old 1\r\nold 2\r\nold 3");

    char folder[] = "script";
    char name[] = "start.txt";
    ASSERT_TRUE(text.Load(folder, name));
    char dest[16];
    ASSERT_TRUE(text.GetLine(0, dest, sizeof dest));
    EXPECT_STREQ(dest, "first");
    ASSERT_TRUE(text.GetLine(1, dest, sizeof dest));
    EXPECT_STREQ(dest, "second");
    EXPECT_FALSE(text.GetLine(2, dest, sizeof dest));
}
} // namespace

// Files read whole are refused past their kind's size, with the file named in the log; one
// byte less is still read. The files are sparse, so the test costs no disk.
TEST(WholeFiles, FilesPastTheirKindsLimitAreRefusedAndLogged)
{
    cTempDir temp;
    SetLogPath((temp / "debug.txt").c_str());
    SetDataFolder((temp / "data").c_str());
    temp.Write("data/script/huge.txt", "x\r\n");
    temp.Write("data/script/fits.txt", "x\r\n");
    std::filesystem::resize_file(temp / "data/script/huge.txt", kMaxWholeText + 1ull);
    std::filesystem::resize_file(temp / "data/script/fits.txt", 1u << 20);

    cTextBuf text;
    EXPECT_FALSE(text.Load("script", "huge.txt"));
    // ファイルが大きすぎる
    EXPECT_NE(temp.Read("debug.txt")
                  .find("\x83t\x83@\x83"
                        "C\x83\x8B\x82\xAA\x91\xE5\x82\xAB\x82\xB7\x82\xAC\x82\xE9"),
              std::string::npos);
    EXPECT_NE(temp.Read("debug.txt").find("script\\huge.txt"), std::string::npos);
    char line[8];
    EXPECT_FALSE(text.GetLine(0, line, sizeof line));
    EXPECT_TRUE(text.Load("script", "fits.txt"));
    SetDataFolder(nullptr);
    SetLogPath(nullptr);
}

namespace
{
const std::string kMark = "\xEF\xBB\xBF";

TEST_F(TextBuf, MarkedUtf8FilesAreReadAsShiftJisWithAnyLineEnd)
{
    struct sCase
    {
        std::string bytes;
        tLines lines;
    };
    const sCase cases[] = {
        {kMark + "a\nb\n", {"a", "b"}},
        {kMark + "a\r\nb\rc\n\nd", {"a", "b", "c", "", "d"}},
        {kMark + "  Aoi:こんにちは。 \n", {"Aoi:\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD\x81\x42"}},
        {kMark + "表\n", {"\x95\x5C"}},                         // a second byte that is a backslash
        {kMark + "x\n" + std::string("y\0z\n", 4), {"x", "y"}}, // a NUL still ends the text
        {kMark, {}},
        // Without the mark nothing changes: a UTF-8 file is bytes, a lone LF stays inside.
        {"a\nb", {"a\nb"}},
        {"\xEF\xBB"
         "a\r\n",
         {"\xEF\xBB"
          "a"}},
    };
    for (const sCase& c : cases)
        EXPECT_EQ(Lines(c.bytes), c.lines) << "bytes: " << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(Log(), "");
}

TEST_F(TextBuf, CharacterWithoutShiftJisFormBecomesAQuestionMarkLoggedOncePerLine)
{
    WriteLoose("script/u.txt", kMark + "ok\n雪☃と😀\n\xFF"
                                       "x\nfine\n");
    char folder[] = "script";
    char name[] = "u.txt";
    ASSERT_TRUE(text.Load(folder, name));
    char dest[64];
    ASSERT_TRUE(text.GetLine(1, dest, sizeof dest));
    EXPECT_STREQ(dest, "\x90\xE1\x81\x48\x82\xC6\x81\x48"); // 雪？と？
    ASSERT_TRUE(text.GetLine(2, dest, sizeof dest));
    EXPECT_STREQ(dest, "\x81\x48x"); // a byte that is no UTF-8 is one character
    ASSERT_TRUE(text.GetLine(3, dest, sizeof dest));
    EXPECT_STREQ(dest, "fine");

    const std::string log = Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
    EXPECT_NE(log.find("script\\u.txt:2: "), std::string::npos) << log;
    EXPECT_NE(log.find("script\\u.txt:3: "), std::string::npos) << log;
}
} // namespace
