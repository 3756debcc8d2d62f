#include "res/ResFixture.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace
{
// clang-format off
// The reasons of the log entries, Shift-JIS.
const std::string kCannotOpenFile = "\x83t\x83@\x83" "C\x83\x8B\x82\xF0\x8AJ\x82\xAF\x82\xC8\x82\xA2"; // ファイルを開けない
// The literals are split wherever a letter such as A, C or f follows an escape, because a hex
// escape takes in every hex digit after it.
const std::string kCannotOpenArchive = "\x83" "A\x81[\x83J\x83" "C\x83u\x82\xF0\x8AJ\x82\xAF\x82\xC8\x82\xA2"; // アーカイブを開けない
const std::string kArchiveDataError = "\x83" "A\x81[\x83J\x83" "C\x83u\x83" "f\x81[\x83^\x82\xCC\x83G\x83\x89\x81["; // アーカイブデータのエラー

// One whole log entry: four lines and the log's own line end.
std::string Entry(const std::string& reason, const std::string& path, uint32_t size)
{
    // The reason, path and size are the only parts that vary; the blank line at the end is the
    // log's own line end after the entry's last one.
    return "\x83t\x83@\x83" "C\x83\x8B:\n"                                        // ファイル:
           "\t\x81@\x81@\x83G\x83\x89\x81[\x93\xE0\x97" "e:" + reason + "\n"       // 　　エラー内容:
           "\t\x81@\x81@\x83t\x83@\x83" "C\x83\x8B\x96\xBC:" + path + "\n"        // 　　ファイル名:
           "\t\x83t\x83@\x83" "C\x83\x8B\x83T\x83" "C\x83Y:" + std::to_string(size) + "\n\n"; // ファイルサイズ:
}
// clang-format on

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    // The search resumes one byte after each match, so overlapping matches would count as well.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Bytes 0..255 over and over: every key bit pattern meets every byte value.
std::string Pattern(size_t n)
{
    std::string s(n, '\0');
    // 7 is odd, so 256 steps in a row give every byte value once, and i / 256 shifts each further
    // round by one. Index 1 gives 7, while index 256 gives 1792 + 1, which is 1 in the low byte.
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    return s;
}

class FileAccess : public cResFixture
{
};

TEST_F(FileAccess, ArchiveEntryIsServedBeforeALooseFile)
{
    WriteArchive("a.dat", cArchiveWriter(1).Add("script\\start.txt", "from archive", 0x5A));
    WriteLoose("script/start.txt", "loose");
    ASSERT_TRUE(ScanArchives());

    cFile file;
    ASSERT_TRUE(OpenFile(file, "script", "start.txt"));
    EXPECT_EQ(file.size, 12u);
    EXPECT_EQ(file.key, 0x5A);
    EXPECT_EQ(ReadAll(file, 4096), "from archive");
}

TEST_F(FileAccess, TopLevelNameNeedsNoFolder)
{
    WriteArchive("a.dat", cArchiveWriter(1).Add("info.txt", "indexed"));
    WriteLoose("flags.txt", "loose");
    ASSERT_TRUE(ScanArchives());

    cFile file;
    ASSERT_TRUE(OpenFile(file, nullptr, "info.txt"));
    EXPECT_STREQ(file.path, "info.txt");
    EXPECT_EQ(ReadAll(file, 100), "indexed");
    ASSERT_TRUE(OpenFile(file, "", "flags.txt")); // reusing the object closes the last file
    EXPECT_STREQ(file.path, "flags.txt");
    EXPECT_EQ(ReadAll(file, 100), "loose");
}

TEST_F(FileAccess, NamesAreLookedUpInSmallLettersAndLeftAsGiven)
{
    WriteArchive("a.dat", cArchiveWriter(1).Add("img\\sys_msgbox_base.png", "png"));
    ASSERT_TRUE(ScanArchives());

    const char folder[] = "IMG";
    const char name[] = "SYS_MSGBOX_BASE.PNG";
    cFile file;
    // Open is called directly here, since the fixture's OpenFile passes copies and would hide a
    // change made to the caller's own strings.
    ASSERT_TRUE(file.Open(folder, name));
    EXPECT_STREQ(folder, "IMG");
    EXPECT_STREQ(name, "SYS_MSGBOX_BASE.PNG");
    EXPECT_STREQ(file.path, "img\\sys_msgbox_base.png");
    EXPECT_EQ(file.size, 3u);
}

TEST_F(FileAccess, EntryIsDescrambledWholeOrInPieces)
{
    const std::string data = Pattern(10000);
    WriteArchive("a.dat", cArchiveWriter(1).Add("bgm\\plain.ogg", data, 0).Add("bgm\\keyed.ogg", data, 0xA7));
    ASSERT_TRUE(ScanArchives());

    // The result must not depend on where the reads are cut. Pieces of 7 leave a last read of 4
    // bytes and pieces of 4096 one of 1808, while 10000 takes the entry at once. Key 0 covers data
    // stored as it is.
    for (const char* name : {"plain.ogg", "keyed.ogg"})
        for (uint32_t piece : {1u, 7u, 4096u, 10000u})
        {
            cFile file;
            ASSERT_TRUE(OpenFile(file, "bgm", name));
            EXPECT_EQ(ReadAll(file, piece), data) << name << " in pieces of " << piece;
        }
}

TEST_F(FileAccess, LooseFileIsNeverDescrambled)
{
    // An archive entry with a key elsewhere must not leak its key into loose reads.
    WriteArchive("a.dat", cArchiveWriter(1).Add("se\\other.ogg", "x", 0xFF));
    const std::string data = Pattern(300);
    WriteLoose("se/click.ogg", data);
    ASSERT_TRUE(ScanArchives());

    cFile file;
    // This open leaves key 0xFF in the object; the next open of the same object has to set it back
    // to 0.
    ASSERT_TRUE(OpenFile(file, "se", "other.ogg"));
    ASSERT_TRUE(OpenFile(file, "se", "click.ogg"));
    EXPECT_EQ(file.key, 0);
    EXPECT_EQ(file.size, 300u);
    EXPECT_EQ(ReadAll(file, 7), data);
}

TEST_F(FileAccess, LooseNameMatchesFilesShippedWithCapitals)
{
    // Requests are folded to small letters, so on a case-sensitive file system this file is found
    // only if each part of its path is matched without regard to case.
    WriteLoose("Img/Sub/Title.PNG", "caps");
    WriteLoose("img/exact.png", "exact");

    cFile file;
    ASSERT_TRUE(OpenFile(file, "img", "sub\\title.png"));
    EXPECT_EQ(ReadAll(file, 100), "caps");
    ASSERT_TRUE(OpenFile(file, "IMG", "EXACT.PNG"));
    EXPECT_EQ(ReadAll(file, 100), "exact");
    EXPECT_FALSE(OpenFile(file, "img", "title.png")); // a match in another folder does not count
}

// A maker on Linux names loose files in UTF-8; the scripts name them in Shift-JIS. The
// Shift-JIS bytes are looked up first, then their UTF-8 form (letter case still folded).
TEST_F(FileAccess, LooseUtf8NameIsFoundFromItsShiftJisSpelling)
{
    const struct
    {
        const char* onDisk; // UTF-8
        const char* folder;
        const char* request; // Shift-JIS
    } cases[] = {
        {"img/背景.png", "img", "\x94\x77\x8C\x69.png"},  // 背景
        {"img/アイ.PNG", "IMG", "\x83\x41\x83\x43.png"},  // アイ: second bytes are capitals
        {"se/表/音.ogg", "se", "\x95\x5C\\\x89\xB9.ogg"}, // 表\音: a second byte is a backslash
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.onDisk);
        WriteLoose(c.onDisk, c.onDisk);
        cFile file;
        ASSERT_TRUE(OpenFile(file, c.folder, c.request));
        EXPECT_EQ(ReadAll(file, 100), c.onDisk);
    }
    // Both spellings present: the Shift-JIS one is served.
    WriteLoose("img/\x94\x77\x8C\x69.png", "sjis");
    cFile file;
    ASSERT_TRUE(OpenFile(file, "img", "\x94\x77\x8C\x69.png"));
    EXPECT_EQ(ReadAll(file, 100), "sjis");
    // The UTF-8 form stays below the data folder too.
    EXPECT_FALSE(OpenFile(file, "img", "..\\..\\\x94\x77.png"));
}

TEST_F(FileAccess, ReadsThatCannotDeliverFailWithoutLog)
{
    WriteLoose("a.txt", "abc");
    cFile file;
    char buf[4];
    EXPECT_FALSE(file.Read(buf, 1)); // closed
    ASSERT_TRUE(OpenFile(file, nullptr, "a.txt"));
    // A length of zero and a null buffer fail even while the file is open.
    EXPECT_FALSE(file.Read(buf, 0));
    EXPECT_FALSE(file.Read(nullptr, 1));
    EXPECT_FALSE(OpenFile(file, "img", ""));
    EXPECT_EQ(Log(), "");
    file.Close();
    EXPECT_STREQ(file.path, "");
    // Closing clears the path and size too, so a closed object does not describe the last file.
    EXPECT_EQ(file.size, 0u);
    EXPECT_FALSE(file.Read(buf, 1));
}

TEST_F(FileAccess, MissingLooseFileLogsOneEntry)
{
    cFile file;
    EXPECT_FALSE(OpenFile(file, "Script", "Missing.txt"));
    // The path is logged as it was looked up, folded and joined with a backslash; the size is 0
    // because nothing was opened.
    EXPECT_EQ(Log(), Entry(kCannotOpenFile, "script\\missing.txt", 0));
}

TEST_F(FileAccess, DeletedArchiveLogsOnceNamingTheRequest)
{
    WriteArchive("gone.dat", cArchiveWriter(1).Add("img\\bg.png", "png"));
    WriteLoose("img/bg.png", "loose copy"); // the index entry still wins: no fallback
    ASSERT_TRUE(ScanArchives());
    // The archive goes away only after the scan, so the index still holds its entry.
    std::filesystem::remove(temp / "data/gone.dat");

    cFile file;
    EXPECT_FALSE(OpenFile(file, "img", "bg.png"));
    // The entry names the file asked for and not gone.dat, and the failed read below must not add
    // a second one.
    EXPECT_EQ(Log(), Entry(kCannotOpenArchive, "img\\bg.png", 0));
    char buf[4];
    EXPECT_FALSE(file.Read(buf, 1));
}

TEST_F(FileAccess, EntryOutsideItsArchiveIsRefused)
{
    cArchiveWriter pack(1);
    pack.Add("a\\past_start.x", "data").Add("a\\past_end.x", "data").Add("a\\fits.x", "data");
    // The index values are changed after Add, so the packed archive claims things its data does
    // not bear out: one entry starts far beyond the end, the next starts inside but claims 5000
    // bytes. The third stays intact to show that a bad entry does not spoil its neighbours.
    pack.Entry(0).offset = 0x7FFFFFF0u;
    pack.Entry(1).size = 5000;
    WriteArchive("d.dat", pack);
    ASSERT_TRUE(ScanArchives());

    cFile file;
    EXPECT_FALSE(OpenFile(file, "a", "past_start.x"));
    EXPECT_FALSE(OpenFile(file, "a", "past_end.x"));
    char buf[4];
    EXPECT_FALSE(file.Read(buf, 1)); // nothing of the archive is readable after the refusal
    // The logged size is the one from the index, so it is 4 for the entry whose offset alone was
    // changed.
    EXPECT_EQ(Log(), Entry(kArchiveDataError, "a\\past_start.x", 4) +
                         Entry(kArchiveDataError, "a\\past_end.x", 5000));
    ASSERT_TRUE(OpenFile(file, "a", "fits.x"));
    EXPECT_EQ(ReadAll(file, 2), "data");
}

TEST_F(FileAccess, NamesReachingOutsideTheDataFolderAreRefused)
{
    // Files a faulty join would reach: beside the data folder and at an absolute path.
    temp.Write("secret.txt", "secret");
    WriteLoose("script/a/x.txt", "so that the folders on the way exist");
    WriteLoose("img/a/x.txt", "so that the folders on the way exist");
    const std::string absolute = temp / "secret.txt";
    std::string folded = absolute; // the request is folded to small letters before it is logged
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char can hold.
    for (char& ch : folded)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    struct sCase
    {
        const char* folder;
        std::string name;
        std::string path; // as logged
    };
    // An absolute name is logged without the folder in front, and forward slashes stay as given.
    // From data/script, two steps up lead to the temporary folder itself, where secret.txt really
    // exists, so a join that let the name through would open it.
    const sCase cases[] = {
        {nullptr, absolute, folded},
        {"img", absolute, folded},
        {nullptr, "\\secret.txt", "\\secret.txt"},
        {nullptr, "c:\\secret.txt", "c:\\secret.txt"},
        {"script", "..\\..\\secret.txt", "script\\..\\..\\secret.txt"},
        {"script", "a\\..\\..\\..\\secret.txt", "script\\a\\..\\..\\..\\secret.txt"},
        {"..", "secret.txt", "..\\secret.txt"},
        {"img", "../../secret.txt", "img\\../../secret.txt"},
        {"img", "a/../../../secret.txt", "img\\a/../../../secret.txt"},
    };
    for (const sCase& c : cases)
    {
        // Removing the log lets each round compare it with exactly one entry.
        std::filesystem::remove(temp / "debug.txt");
        cFile file;
        EXPECT_FALSE(OpenFile(file, c.folder, c.name.c_str())) << c.name;
        EXPECT_EQ(Log(), Entry(kCannotOpenFile, c.path, 0)) << c.name;
    }

    // Names like these are only keys of the index: an entry so named is served from its archive.
    WriteArchive("a.dat", cArchiveWriter(1).Add("c:\\odd.txt", "indexed"));
    // The scan comes only now, so the cases above ran against an empty index and had to take the
    // path for loose files.
    ASSERT_TRUE(ScanArchives());
    cFile file;
    ASSERT_TRUE(OpenFile(file, "img", "C:\\ODD.TXT"));
    EXPECT_STREQ(file.path, "c:\\odd.txt");
    EXPECT_EQ(ReadAll(file, 100), "indexed");
}

TEST_F(FileAccess, PathsTooLongAreRefused)
{
    const std::string longName(300, 'a');
    cFile file;
    EXPECT_FALSE(OpenFile(file, "img", longName.c_str()));
    EXPECT_EQ(std::strlen(file.path), 259u);
    EXPECT_EQ(Count(Log(), kCannotOpenFile), 1u);

    // A request that fits by itself but not once joined to the data folder is served: the
    // limit is the game's own, not the install path's.
    const std::string name(259 - 4 - std::strlen(DataFolder()) + 1, 'b');
    WriteLoose("img/" + name, "fits");
    EXPECT_TRUE(OpenFile(file, "img", name.c_str()));
    EXPECT_EQ(ReadAll(file, 100), "fits");
    EXPECT_EQ(Count(Log(), kCannotOpenFile), 1u);
}

TEST_F(FileAccess, GameInstalledInADeepFolderIsServed)
{
    // Far past 259 bytes, as deep folders of a home directory go.
    std::string deep = "data";
    for (int i = 0; i < 16; ++i)
        deep += "/a-rather-long-folder-name-" + std::to_string(i);
    temp.Write(deep + "/game.dat", cArchiveWriter(1).Add("script\\start.txt", "archived", 0x21).Build());
    temp.Write(deep + "/img/Bg.png", "loose");
    ASSERT_GT((temp / deep).size(), 400u);
    SetDataFolder((temp / deep).c_str());
    ASSERT_TRUE(ScanArchives());

    cFile file;
    ASSERT_TRUE(OpenFile(file, "script", "start.txt"));
    EXPECT_EQ(ReadAll(file, 100), "archived");
    ASSERT_TRUE(OpenFile(file, "img", "bg.png"));
    EXPECT_EQ(ReadAll(file, 100), "loose");
    EXPECT_EQ(Log(), "");
}
} // namespace

namespace
{
TEST_F(FileAccess, DataFolderIsBesideTheProgramUnlessChosen)
{
    // A folder chosen for a test survives the start-up's own LocateDataFolder.
    const std::string chosen = temp / "data";
    LocateDataFolder();
    EXPECT_EQ(std::string(DataFolder()), chosen + "/");

    SetDataFolder(nullptr);
    // On Linux /proc/self/exe is a link to the running program, and canonical resolves it to the
    // real path.
    const std::string beside = std::filesystem::canonical("/proc/self/exe").parent_path().string() + "/data/";
    EXPECT_EQ(std::string(DataFolder()), beside);
    // Locating again must give the same folder once no chosen one is in force.
    LocateDataFolder();
    EXPECT_EQ(std::string(DataFolder()), beside);
}
} // namespace

// Links are followed only as far as they stay inside the data folder, and only regular files
// are read: a FIFO is refused at once instead of blocking the open.
TEST_F(FileAccess, LinksStayInsideTheDataFolderAndOnlyRegularFilesAreRead)
{
    namespace fs = std::filesystem;
    temp.Write("secret.txt", "secret");
    fs::create_directories(temp / "elsewhere");
    WriteLoose("img/real.png", "inside");
    WriteLoose("script/start.txt", "x");
    fs::create_symlink("../img/real.png", temp / "data/script/inside.png");
    fs::create_symlink("../../secret.txt", temp / "data/script/leak.txt");
    fs::create_symlink(temp / "secret.txt", temp / "data/script/absolute.txt");
    fs::create_symlink(temp / "elsewhere", temp / "data/anime");
    temp.Write("elsewhere/a.img", "outside");
    ASSERT_EQ(mkfifo((temp / "data/script/fifo.txt").c_str(), 0600), 0);
    fs::create_directories(temp / "data/script/folder.txt");
    // The same through an archive that is a link to one elsewhere.
    cArchiveWriter pack(1);
    pack.Add("script\\packed.txt", "packed");
    temp.Write("elsewhere/game.dat", pack.Build());
    fs::create_symlink(temp / "elsewhere/game.dat", temp / "data/game.dat");
    ScanArchives();

    // フォルダの外を指している, 通常のファイルではない
    const std::string outside =
        "\x83t\x83H\x83\x8B\x83_\x82\xCC\x8AO\x82\xF0\x8Ew\x82\xB5\x82\xC4\x82\xA2\x82\xE9";
    const std::string notRegular = "\x92\xCA\x8F\xED\x82\xCC\x83t\x83@\x83"
                                   "C\x83\x8B\x82\xC5\x82\xCD\x82\xC8\x82\xA2";
    struct sCase
    {
        const char* folder;
        const char* name;
        const char* bytes;  // null: refused
        std::string reason; // what the log entry says
    };
    const sCase cases[] = {
        {"script", "inside.png", "inside", ""},       {"script", "leak.txt", nullptr, outside},
        {"script", "absolute.txt", nullptr, outside}, {"anime", "a.img", nullptr, outside},
        {"script", "fifo.txt", nullptr, notRegular},  {"script", "folder.txt", nullptr, notRegular},
        {"script", "packed.txt", nullptr, ""},
    };
    for (const sCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        fs::remove(temp / "debug.txt");
        cFile file;
        EXPECT_EQ(OpenFile(file, c.folder, c.name), c.bytes != nullptr);
        if (c.bytes)
        {
            EXPECT_EQ(ReadAll(file, 100), c.bytes);
        }
        EXPECT_NE(Log().find(c.reason), std::string::npos) << Log();
        EXPECT_EQ(Log().find("secret"), std::string::npos);
    }
}
