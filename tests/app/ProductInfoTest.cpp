/*
 * Checks how key=value lines fill the four global product strings, which read "----" until a line
 * sets them. Some tests feed lines straight to ApplyProductInfoLine, others let ReadProductInfo
 * take them from info.txt in the data folder. The fixture points the log and data paths into a
 * temporary folder before each test and away from it afterwards.
 */
#include "app/ProductInfo.h"

#include "res/Log.h"
#include "res/File.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

class ProductInfo : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        SetLogPath((dir / "debug.txt").c_str());
        SetDataFolder((dir / "data").c_str());
    }
    void TearDown() override
    {
        // TearDown runs before the member dir is destroyed, so the global paths stop pointing into
        // the folder while it still exists.
        SetDataFolder(nullptr);
        SetLogPath("debug.txt");
    }

    static void Apply(const std::vector<std::string>& lines)
    {
        for (const std::string& line : lines)
            ApplyProductInfoLine(line.c_str());
    }

    cTempDir dir;
};

} // namespace

TEST_F(ProductInfo, StartsUnsetAndEngineIdentityIsFixed)
{
    EXPECT_STREQ(gProductTitle, "----");
    EXPECT_STREQ(gProductVendor, "----");
    EXPECT_STREQ(gProductVersion, "----");
    EXPECT_STREQ(gProductDate, "----");
    EXPECT_STREQ(kSystemName, "Kestrune");
    EXPECT_STREQ(kSystemVersion, "3.98j");
    EXPECT_STREQ(kBuildDate, "Aug 25 2003");
}

TEST_F(ProductInfo, KeysIgnoreCaseButNotBlanks)
{
    // The key is everything before the equals sign, blanks included: "Version " and " Date" match
    // nothing and leave "----".
    Apply({"title=My Game", "VENDOR=Studio", "Version = 1.0", "date =2003", " Date=x"});
    EXPECT_STREQ(gProductTitle, "My Game");
    EXPECT_STREQ(gProductVendor, "Studio");
    EXPECT_STREQ(gProductVersion, "----");
    EXPECT_STREQ(gProductDate, "----");
}

TEST_F(ProductInfo, OnlyTheFirstEqualsSplitsAndALaterLineWins)
{
    // An empty value counts, so "Version=" replaces "----" with "". A longer key, a line without
    // an equals sign and an empty key change nothing.
    Apply({"Title=First", "Title=a=b", "Version=", "Titles=nope", "Title", "Name=Other", "=Title"});
    EXPECT_STREQ(gProductTitle, "a=b");
    EXPECT_STREQ(gProductVersion, "");
    EXPECT_STREQ(gProductVendor, "----");
}

TEST_F(ProductInfo, LongValuesAreCutToTheirCapacity)
{
    std::string longValue(700, 'v');
    Apply({"Title=" + longValue, "Vendor=" + longValue, "Version=" + longValue, "Date=" + longValue});
    EXPECT_EQ(std::string(gProductTitle), std::string(499, 'v'));
    EXPECT_EQ(std::string(gProductVendor), std::string(499, 'v'));
    EXPECT_EQ(std::string(gProductVersion), std::string(99, 'v'));
    EXPECT_EQ(std::string(gProductDate), std::string(99, 'v'));
}

TEST_F(ProductInfo, ReadsTheFileAtTheTopOfTheData)
{
    // "タイトル" in Shift-JIS after the key: bytes are kept as they are.
    dir.Write("data/info.txt", "Title=\x83\x5e\x83\x43\x83\x67\x83\x8b\r\n"
                               "  vendor=Kestrel Works  \r\n"
                               "; a comment without a key\r\n"
                               "\r\n"
                               "Version=1.02\r\n");
    // Unlike a line applied directly, the indented vendor line is accepted here, and its value
    // loses the trailing blanks.
    ASSERT_TRUE(ReadProductInfo());
    EXPECT_STREQ(gProductTitle, "\x83\x5e\x83\x43\x83\x67\x83\x8b");
    EXPECT_STREQ(gProductVendor, "Kestrel Works");
    EXPECT_STREQ(gProductVersion, "1.02");
    EXPECT_STREQ(gProductDate, "----") << "no Date line";
}

TEST_F(ProductInfo, MissingFileKeepsTheStrings)
{
    // Set beforehand to show that a failed read does not put "----" back.
    ApplyProductInfoLine("Title=Kept");
    EXPECT_FALSE(ReadProductInfo());
    EXPECT_STREQ(gProductTitle, "Kept");
    EXPECT_STREQ(gProductDate, "----");
}
