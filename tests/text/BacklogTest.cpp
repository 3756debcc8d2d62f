#include "text/Backlog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace mLogBox;

namespace
{

cLogNode At(int32_t distance)
{
    cLogNode entry;
    Get(distance, entry);
    return entry;
}

std::string Record(const std::vector<uint8_t>& block, int index)
{
    return reinterpret_cast<const char*>(block.data() + 4 + size_t(index) * kRecordBytes);
}

} // namespace

TEST(Backlog, LineSixtyOneOverwritesTheOldestAndDistancesCountBackFromTheNewest)
{
    for (int i = 1; i <= 61; ++i)
        AddLine("", ("line " + std::to_string(i)).c_str());
    EXPECT_EQ(WritePosition(), 1);
    EXPECT_EQ(At(1).text, "line 61");
    EXPECT_EQ(At(54).text, "line 8");
    EXPECT_EQ(At(59).text, "line 3");
    // Out-of-range distances leave the result alone.
    cLogNode untouched;
    untouched.text = "kept";
    EXPECT_FALSE(Get(60, untouched));
    EXPECT_FALSE(Get(-1, untouched));
    EXPECT_EQ(untouched.text, "kept");
}

TEST(Backlog, NameTextAndPendingVoiceAreKeptApart)
{
    SetPendingVoice("ch1\\v001.ogg");
    AddLine("Aki", "Hello.");
    AddLine("", "Narration.");
    SetPendingVoice(nullptr); // ignored
    EXPECT_EQ(At(2).name, "Aki");
    EXPECT_EQ(At(2).text, "Hello.");
    EXPECT_EQ(At(2).voice, "ch1\\v001.ogg");
    EXPECT_EQ(At(1).name, "");
    EXPECT_EQ(At(1).voice, "");
    EXPECT_EQ(PendingVoice(), "");
    // Null parts add nothing.
    AddLine(nullptr, "x");
    AddLine("x", nullptr);
    EXPECT_EQ(WritePosition(), 2);
}

TEST(Backlog, MarkupIsDroppedButDoubleByteCharactersStayWhole)
{
    // "/", "@", "[" and "]" go; 0x83 0x40 (ァ), 0x81 0x5B (ー), 0x81 0x5D and 0x95 0x2F stay.
    AddLine("", "a/b@c[d]e");
    EXPECT_EQ(At(1).text, "abcde");
    AddLine("", "\x83@/\x81[@\x81]x\x95/");
    EXPECT_EQ(At(1).text, "\x83@\x81[\x81]x\x95/");
    // A lead byte at the very end ends the text.
    AddLine("", "ab\x82");
    EXPECT_EQ(At(1).text, "ab");
}

TEST(Backlog, StoreAndRestoreBringBackTheRingAndThePageStart)
{
    SetPendingVoice("v1");
    AddLine("Aki", "one");
    MarkPageStart();
    AddLine("", "two");
    std::vector<uint8_t> block(kBlockBytes, 0xEE);
    Store(block.data());
    EXPECT_EQ(block[0], 1); // the page start, little-endian
    EXPECT_EQ(Record(block, 0), "one\tAki\tv1");
    EXPECT_EQ(Record(block, 1), "two\t\t");
    EXPECT_EQ(Record(block, 59), "\t\t");
    EXPECT_EQ(block[4 + 499], 0);

    AddLine("", "three");
    AddLine("", "four");
    Restore(block.data());
    EXPECT_EQ(WritePosition(), 1);
    EXPECT_EQ(PageStart(), 1);
    EXPECT_EQ(At(1).text, "one");
    EXPECT_EQ(At(1).name, "Aki");
    EXPECT_EQ(At(1).voice, "v1");
    // The page shown again overwrites its own entry, the one at the write position.
    EXPECT_EQ(At(0).text, "two");
    AddLine("", "two");
    EXPECT_EQ(At(1).text, "two");
    EXPECT_EQ(At(2).text, "one");
}

TEST(Backlog, TabsInsideALineCannotBecomeFieldsAfterALoad)
{
    AddLine("A\tB", "text\twith\ttabs");
    std::vector<uint8_t> block(kBlockBytes);
    Store(block.data());
    Restore(block.data());
    EXPECT_EQ(Record(block, 0), "text with tabs\tA B\t");
    const cLogNode entry = At(0);
    EXPECT_EQ(entry.text, "text with tabs");
    EXPECT_EQ(entry.name, "A B");
    EXPECT_EQ(entry.voice, "");
}

TEST(Backlog, LongEntriesAreShortenedAtACharacterBoundaryKeepingTheVoice)
{
    // 400 double-byte characters: 800 bytes of text.
    std::string text;
    for (int i = 0; i < 400; ++i)
        text += "\x82\xA0";
    SetPendingVoice("voice\\long.ogg");
    AddLine("Aki", text.c_str());
    std::vector<uint8_t> block(kBlockBytes);
    Store(block.data());
    const std::string record = Record(block, 0);
    EXPECT_LE(record.size(), 499u);
    const size_t tab = record.find('\t');
    ASSERT_NE(tab, std::string::npos);
    EXPECT_EQ(tab % 2, 0u); // whole characters only
    EXPECT_EQ(record.substr(tab), "\tAki\tvoice\\long.ogg");
    // As long as the record allows: 499 bytes minus the name, the voice and two tabs, even.
    EXPECT_EQ(tab, (499u - 3 - 14 - 2) & ~1u);
}

TEST(Backlog, DamagedBlocksAreReadWithinTheirRecords)
{
    std::vector<uint8_t> block(kBlockBytes, 'x');
    // A position outside 0..59 empties the backlog.
    block[0] = 60;
    block[1] = block[2] = block[3] = 0;
    AddLine("", "before");
    Restore(block.data());
    EXPECT_EQ(WritePosition(), 0);
    EXPECT_EQ(At(1).text, "");

    // Unterminated records are cut at 499 bytes; a record without tabs is text only; half a
    // double-byte character at the cut is dropped.
    block[0] = 1;
    block[4 + 1 * kRecordBytes + 498] = '\x82';
    Restore(block.data());
    EXPECT_EQ(At(1).text, std::string(499, 'x'));
    EXPECT_EQ(At(1).name, "");
    EXPECT_EQ(At(0).text, std::string(498, 'x'));
}
