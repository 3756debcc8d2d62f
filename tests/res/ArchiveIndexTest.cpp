#include "res/ResFixture.h"

#include <cstring>

namespace
{
class ArchiveIndex : public cResFixture
{
  protected:
    // The archive that supplied path's entry, or "" when none.
    static std::string Owner(const char* path)
    {
        const cPathNode* node = FindEntry(path);
        return node ? node->archive : std::string();
    }
};

TEST_F(ArchiveIndex, HigherPriorityWinsWhicheverIsReadFirst)
{
    WriteArchive("low.dat", cArchiveWriter(1).Add("script\\start.txt", "low"));
    WriteArchive("high.dat", cArchiveWriter(2).Add("script\\start.txt", "high"));

    for (bool highFirst : {true, false})
    {
        ClearArchiveIndex();
        if (highFirst)
        {
            Index("high.dat");
            Index("low.dat");
        }
        else
        {
            Index("low.dat");
            Index("high.dat");
        }
        EXPECT_EQ(Owner("script\\start.txt"), "high.dat") << "high first: " << highFirst;
        ASSERT_NE(FindEntry("script\\start.txt"), nullptr);
        EXPECT_EQ(FindEntry("script\\start.txt")->priority, 2u);
    }
}

TEST_F(ArchiveIndex, EqualPriorityLaterArchiveReplacesEntryByEntry)
{
    WriteArchive("a.dat", cArchiveWriter(1).Add("img\\bg.png", "a-bg").Add("img\\only_a.png", "a"));
    WriteArchive("b.dat", cArchiveWriter(1).Add("img\\bg.png", "b-bg!"));
    Index("a.dat");
    Index("b.dat");

    const cPathNode* bg = FindEntry("img\\bg.png");
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->archive, "b.dat");
    EXPECT_EQ(bg->size, 5u);
    // The later archive replaces single files; the rest of the earlier one stays.
    EXPECT_EQ(Owner("img\\only_a.png"), "a.dat");
}

TEST_F(ArchiveIndex, PriorityZeroArchiveIsIndexed)
{
    WriteArchive("zero.dat", cArchiveWriter(0).Add("se\\click.ogg", "x"));
    EXPECT_TRUE(Index("zero.dat"));
    EXPECT_EQ(Owner("se\\click.ogg"), "zero.dat");
}

TEST_F(ArchiveIndex, NamesAreFoldedToSmallLettersByteByByte)
{
    // The second byte of a double-byte character is folded too ("\x83\x41" is a katakana
    // whose second byte is 'A'): requests are folded by the same rule.
    WriteArchive("a.dat", cArchiveWriter(1).Add("SCRIPT\\START.TXT", "1").Add("Img\\\x83\x41.PNG", "2"));
    Index("a.dat");
    EXPECT_EQ(Owner("script\\start.txt"), "a.dat");
    EXPECT_EQ(Owner("img\\\x83\x61.png"), "a.dat");
    EXPECT_EQ(FindEntry("SCRIPT\\START.TXT"), nullptr); // lookups are exact on folded keys
}

TEST_F(ArchiveIndex, ScrambledNameIsStoredExclusiveOrKey)
{
    // Built by hand rather than with the writer, so a reader and writer that agreed on the
    // wrong scrambling could not pass together.
    std::string bytes("KESTPACK\xCB\0\0\0\x01\0\0\0\x01\0\0\0", 20);
    const uint8_t key = 0x21;
    bytes += static_cast<char>(key);
    bytes += '\x03';
    for (char c : std::string("a\\b"))
        bytes += static_cast<char>(c ^ key);
    bytes += std::string("\x21\0\0\0\x02\0\0\0", 8); // data right after the table, at 33
    bytes += std::string(2, static_cast<char>('z' ^ key));
    temp.Write("data/k.dat", bytes);

    EXPECT_TRUE(Index("k.dat"));
    const cPathNode* node = FindEntry("a\\b");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->offset, 33u);
    EXPECT_EQ(node->size, 2u);
    EXPECT_EQ(node->key, key);
    EXPECT_EQ(node->priority, 1u);

    // And the writer used by other tests agrees with the format.
    EXPECT_EQ(cArchiveWriter(1).Add("a\\b", "zz", key).Build(), bytes);
}

TEST_F(ArchiveIndex, BadHeaderContributesNothingAndScanGoesOn)
{
    struct sCase
    {
        const char* what;
        uint32_t version;
        const char* magic;
    };
    for (const sCase& c : {sCase{"version 202", 202, "KESTPACK"}, sCase{"version 204", 204, "KESTPACK"},
                           sCase{"magic", 203, "KESTPACX"}})
    {
        cTempDir dir;
        SetDataFolder((dir / "data").c_str());
        cArchiveWriter bad(9);
        bad.version = c.version;
        bad.magic = c.magic;
        bad.Add("script\\start.txt", "bad").Add("script\\bad_only.txt", "bad");
        dir.Write("data/bad.dat", bad.Build());
        dir.Write("data/good.dat", cArchiveWriter(1).Add("script\\start.txt", "good").Build());

        EXPECT_TRUE(ScanArchives()) << c.what;
        EXPECT_EQ(Owner("script\\start.txt"), "good.dat") << c.what;
        EXPECT_EQ(FindEntry("script\\bad_only.txt"), nullptr) << c.what;
    }
}

TEST_F(ArchiveIndex, DamagedTableKeepsTheEntriesBeforeTheDamage)
{
    struct sCase
    {
        const char* what;
        size_t entriesKept;
        bool (*damage)(cArchiveWriter&); // false when the table stays sound
    };
    const sCase cases[] = {
        {"zero name length on the third entry", 2,
         [](cArchiveWriter& w)
         {
             w.Entry(2).nameLength = 0;
             return false;
         }},
        {"cut inside the second entry's name", 1,
         [](cArchiveWriter& w)
         {
             w.truncateAt = 20 + 10 + 5 + 2 + 3;
             return false;
         }},
        {"cut inside the third entry's size", 2,
         [](cArchiveWriter& w)
         {
             w.truncateAt = 20 + 2 * (10 + 5) + 10 + 5 - 2;
             return false;
         }},
        {"cut inside the header", 0,
         [](cArchiveWriter& w)
         {
             w.truncateAt = 14;
             return false;
         }},
        {"count larger than the file holds", 4,
         [](cArchiveWriter& w)
         {
             w.count = 0xFFFFFFFFu;
             w.truncateAt = w.TableEnd();
             return false;
         }},
        {"count of zero", 0,
         [](cArchiveWriter& w)
         {
             w.count = 0;
             return true;
         }},
    };
    const char* names[] = {"a\\1.x", "a\\2.x", "a\\3.x", "a\\4.x"};
    for (const sCase& c : cases)
    {
        ClearArchiveIndex();
        cArchiveWriter pack(1);
        for (const char* n : names)
            pack.Add(n, "data", 0x33);
        bool sound = c.damage(pack);
        WriteArchive("d.dat", pack);

        EXPECT_EQ(Index("d.dat"), sound) << c.what;
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(FindEntry(names[i]) != nullptr, i < c.entriesKept) << c.what << ", entry " << i;
    }
}

TEST_F(ArchiveIndex, OffsetsPastTheEndAreIndexedAsStored)
{
    // The index takes the table as it is; serving such an entry is refused when it is opened.
    cArchiveWriter pack(1);
    pack.Add("a\\far.x", "data");
    pack.Entry(0).offset = 0xFFFFFFF0u;
    pack.Entry(0).size = 0x100u;
    WriteArchive("far.dat", pack);
    EXPECT_TRUE(Index("far.dat"));
    ASSERT_NE(FindEntry("a\\far.x"), nullptr);
    EXPECT_EQ(FindEntry("a\\far.x")->offset, 0xFFFFFFF0u);
}

TEST_F(ArchiveIndex, ScanReadsOnlyArchivesOfTheDataFolder)
{
    WriteArchive("one.dat", cArchiveWriter(1).Add("a\\one", "1"));
    WriteArchive("TWO.DAT", cArchiveWriter(1).Add("a\\two", "2"));
    WriteArchive("three.dat.bak", cArchiveWriter(1).Add("a\\three", "3"));
    WriteArchive("dir.dat/inner.dat", cArchiveWriter(1).Add("a\\inner", "4"));
    WriteArchive("sub/four.dat", cArchiveWriter(1).Add("a\\four", "5"));

    EXPECT_TRUE(ScanArchives());
    EXPECT_EQ(Owner("a\\one"), "one.dat");
    EXPECT_EQ(Owner("a\\two"), "TWO.DAT"); // the listing's spelling is kept
    EXPECT_EQ(FindEntry("a\\three"), nullptr);
    EXPECT_EQ(FindEntry("a\\inner"), nullptr);
    EXPECT_EQ(FindEntry("a\\four"), nullptr);
}

TEST_F(ArchiveIndex, ScanTakesEqualPrioritiesInByteOrderOfFileNames)
{
    // Byte order: "B.dat" < "a.dat" < "a2.dat"; the last one taken wins among equals, and a
    // higher priority still wins wherever its file name falls.
    WriteArchive("a2.dat", cArchiveWriter(1).Add("script\\start.txt", "a2").Add("img\\bg.png", "a2"));
    WriteArchive("B.dat", cArchiveWriter(1).Add("script\\start.txt", "B").Add("se\\x.ogg", "B"));
    WriteArchive("a.dat", cArchiveWriter(1).Add("script\\start.txt", "a").Add("se\\x.ogg", "a"));
    WriteArchive("0.dat", cArchiveWriter(2).Add("img\\bg.png", "zero"));
    ASSERT_TRUE(ScanArchives());
    EXPECT_EQ(Owner("script\\start.txt"), "a2.dat");
    EXPECT_EQ(Owner("se\\x.ogg"), "a.dat");
    EXPECT_EQ(Owner("img\\bg.png"), "0.dat");
}

TEST_F(ArchiveIndex, ManyEntriesOverSeveralArchivesKeepTheirOwners)
{
    // Enough entries to make the table grow while later archives are read into it.
    constexpr int kCount = 6000;
    cArchiveWriter first(1), second(1), low(0);
    for (int i = 0; i < kCount; ++i)
    {
        const std::string name = "img\\p" + std::to_string(i) + ".png";
        first.Add(name, "1", uint8_t(i));
        if (i % 2 == 0) second.Add(name, "22");
        if (i % 3 == 0) low.Add(name, "333");
        if (i % 5 == 0) low.Add("se\\only_low" + std::to_string(i) + ".ogg", "4444");
    }
    WriteArchive("first.dat", first);
    WriteArchive("second.dat", second);
    WriteArchive("low.dat", low);
    for (const char* name : {"first.dat", "second.dat", "low.dat"})
        ASSERT_TRUE(Index(name));
    for (int i = 0; i < kCount; ++i)
    {
        const std::string name = "img\\p" + std::to_string(i) + ".png";
        const cPathNode* node = FindEntry(name.c_str());
        ASSERT_NE(node, nullptr) << name;
        EXPECT_EQ(node->archive, i % 2 == 0 ? "second.dat" : "first.dat") << name;
        EXPECT_EQ(node->size, i % 2 == 0 ? 2u : 1u) << name;
        EXPECT_EQ(node->key, i % 2 == 0 ? 0 : uint8_t(i)) << name;
        if (i % 5 == 0)
        {
            EXPECT_EQ(Owner(("se\\only_low" + std::to_string(i) + ".ogg").c_str()), "low.dat");
        }
    }
    EXPECT_EQ(FindEntry("img\\p6000.png"), nullptr);
}

TEST_F(ArchiveIndex, ScanWithoutArchivesIsFalseAndEmptiesTheIndex)
{
    WriteArchive("one.dat", cArchiveWriter(1).Add("a\\one", "1"));
    ASSERT_TRUE(ScanArchives());
    ASSERT_NE(FindEntry("a\\one"), nullptr);

    temp.Write("data/readme.txt", "no archives here");
    std::filesystem::remove(temp / "data/one.dat");
    EXPECT_FALSE(ScanArchives());
    EXPECT_EQ(FindEntry("a\\one"), nullptr);

    SetDataFolder((temp / "missing").c_str());
    EXPECT_FALSE(ScanArchives());
    EXPECT_EQ(Log(), ""); // the scan logs nothing
}
} // namespace

namespace
{
// Damaged archives of every shape: bytes changed at random and files cut short. Whatever
// the index makes of them, opening and reading what it holds must stay inside the buffers
// (the sanitizer build checks that) and never hand out more than the archive holds.
TEST_F(ArchiveIndex, RandomlyDamagedArchivesAreHandledSafely)
{
    cArchiveWriter pack(1);
    pack.Add("script\\start.txt", "line one\r\nline two\r\n", 0x5A)
        .Add("img\\a.png", std::string(300, 'p'), 0x01)
        .Add("info.txt", "info");
    const std::string good = pack.Build();
    const char* names[][2] = {{"script", "start.txt"}, {"img", "a.png"}, {nullptr, "info.txt"}};

    uint32_t seed = 12345;
    auto next = [&seed]
    {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFFFF;
    };
    for (int round = 0; round < 300; ++round)
    {
        std::string bytes = good;
        for (int flips = 1 + next() % 4; flips > 0; --flips)
            bytes[next() % bytes.size()] = static_cast<char>(next() & 0xFF);
        if (next() % 3 == 0) bytes.resize(next() % bytes.size());
        temp.Write("data/r.dat", bytes);

        ScanArchives();
        for (auto& n : names)
        {
            cFile file;
            std::string folder = n[0] ? n[0] : "";
            std::string name = n[1];
            if (!file.Open(n[0] ? folder.data() : nullptr, name.data())) continue;
            EXPECT_LE(file.size, bytes.size()) << "round " << round;
            std::string data(file.size, '\0');
            if (file.size > 0) file.Read(data.data(), file.size);
        }
    }
}
} // namespace
