/*
 * Checks how InitSaveSlots fills the global gSlotHeaders table from slot files on disk. The
 * fixture points the log and the save folder into a temporary directory and dirties the table.
 * Tests then write scrambled files with WriteSlot, call InitSaveSlots once and inspect the table,
 * so files have to be in place before that call.
 */
#include "screens/SaveSlots.h"

#include "res/Log.h"
#include "res/SaveFolder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

class SlotHeaders : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        SetLogPath((dir / "debug.txt").c_str());
        SetSaveFolder((dir / "save").c_str());
        // A non-zero fill makes leftovers visible: a slot reads as empty only if InitSaveSlots
        // itself cleared it.
        std::memset(gSlotHeaders, 0x77, sizeof gSlotHeaders);
    }
    void TearDown() override
    {
        // The table and both paths are global, so later tests would otherwise inherit them from
        // this one.
        std::memset(gSlotHeaders, 0, sizeof gSlotHeaders);
        SetSaveFolder(nullptr);
        SetLogPath("debug.txt");
    }

    // A slot file as the save writes it: header and body scrambled as separate blocks.
    void WriteSlot(int slot, const sSlotHeader& header, size_t bodyLength, size_t cutTo = 0) const
    {
        std::vector<uint8_t> bytes(sizeof header + bodyLength, 0x42);
        std::memcpy(bytes.data(), &header, sizeof header);
        ScrambleBlock(bytes.data(), sizeof header);
        ScrambleBlock(bytes.data() + sizeof header, static_cast<uint32_t>(bodyLength));
        // Cutting after scrambling leaves the kept bytes just as they are in a full file; cutTo 0
        // means no cut.
        if (cutTo) bytes.resize(cutTo);
        char name[32];
        std::snprintf(name, sizeof name, "save/savedata.%03d", slot);
        dir.Write(name, std::string(bytes.begin(), bytes.end()));
    }

    static sSlotHeader Header(const char* date, const char* title, const char* subtitle)
    {
        // Zeroed first, so the bytes behind each short text are known and whole headers can be
        // compared with memcmp.
        sSlotHeader h = {};
        h.saveTime = 0x01D2C3B4A5968778ull;
        std::snprintf(h.date, sizeof h.date, "%s", date);
        std::snprintf(h.title, sizeof h.title, "%s", title);
        std::snprintf(h.subtitle, sizeof h.subtitle, "%s", subtitle);
        return h;
    }

    static bool AllZero(const sSlotHeader& h)
    {
        const auto* p = reinterpret_cast<const uint8_t*>(&h);
        for (size_t i = 0; i < sizeof h; ++i)
            if (p[i]) return false;
        return true;
    }

    cTempDir dir;
};

} // namespace

TEST_F(SlotHeaders, PresentSlotsAreReadAndMissingOnesAreEmpty)
{
    sSlotHeader quick = Header("2026/12/18 09:30", "Chapter 1", "Arrival");
    sSlotHeader last = Header("2027/01/02 23:59", "Chapter 9", "");
    WriteSlot(0, quick, 42080);
    WriteSlot(50, last, 42080);

    InitSaveSlots();

    EXPECT_EQ(std::memcmp(&gSlotHeaders[0], &quick, sizeof quick), 0);
    EXPECT_EQ(std::memcmp(&gSlotHeaders[50], &last, sizeof last), 0);
    for (int slot = 1; slot < 50; ++slot)
        EXPECT_TRUE(AllZero(gSlotHeaders[slot])) << slot;
}

TEST_F(SlotHeaders, NoSaveFolderLeavesEverySlotEmpty)
{
    // Nothing has been written, so the folder does not exist; reading the slots must not create it
    // either.
    InitSaveSlots();
    for (int slot = 0; slot < kSlotCount; ++slot)
        EXPECT_TRUE(AllZero(gSlotHeaders[slot])) << slot;
    EXPECT_FALSE(dir.Exists("save"));
}

TEST_F(SlotHeaders, ShortFileFillsOnlyWhatItHas)
{
    // Save time and the first 6 bytes of the date.
    WriteSlot(4, Header("2026/12/18 10:00", "Title", "Sub"), 0, 14);
    InitSaveSlots();
    EXPECT_EQ(gSlotHeaders[4].saveTime, 0x01D2C3B4A5968778ull);
    EXPECT_STREQ(gSlotHeaders[4].date, "2026/1");
    EXPECT_STREQ(gSlotHeaders[4].title, "");
    EXPECT_STREQ(gSlotHeaders[4].subtitle, "");
}

TEST_F(SlotHeaders, UnterminatedTextsAreCutAtTheirField)
{
    sSlotHeader damaged;
    std::memset(&damaged, 'A', sizeof damaged);
    WriteSlot(7, damaged, 16);
    InitSaveSlots();
    // All 100 bytes of each field hold 'A' in the file. The last one has to become the terminator,
    // leaving 99, or strlen would run on into the next field.
    EXPECT_EQ(std::strlen(gSlotHeaders[7].date), 99u);
    EXPECT_EQ(std::strlen(gSlotHeaders[7].title), 99u);
    EXPECT_EQ(std::strlen(gSlotHeaders[7].subtitle), 99u);
}
