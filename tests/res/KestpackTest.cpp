// Runs the real kestpack binary.
#include "res/ResFixture.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>

namespace
{
// Each test puts its input below temp, runs the tool as a child process through Run, then judges
// it by exit status, printed text and the files on disk. Some tests also open the packed files
// through the resource code, so what create writes is checked against the game's reader and not
// only against the tool's own extract.
class Kestpack : public cResFixture
{
  protected:
    // Runs kestpack with args; stdout goes to *out, stderr to errors. Returns the exit status.
    int Run(const std::string& args, std::string* out = nullptr)
    {
        // The line goes through the shell that popen starts, so args is split at spaces and the
        // paths put into it must hold none. The redirection empties stderr.txt at each run, which
        // leaves errors with the messages of the latest run alone.
        std::string command = std::string(KESTPACK_BIN) + " " + args + " 2>" + (temp / "stderr.txt");
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return -1;
        std::string text;
        char buf[4096];
        // The pipe is drained to its end before pclose, because closing it early could end a child
        // that still has output to write.
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;)
            text.append(buf, n);
        int status = pclose(pipe);
        if (out) *out = text;
        // Read after pclose, when the child has ended and its messages are complete.
        errors = temp.Read("stderr.txt");
        // Real exit statuses run from 0 to 255, so -1 for a failed start or an end by signal
        // cannot pass for the 0 or 1 the tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string errors;
};

// Holds each byte value once, in order, so NUL, CR, LF and the values above 0x7F all have to
// survive packing. The counter is an int because an unsigned char would wrap before it reached
// 256.
std::string AllBytes()
{
    std::string s;
    for (int i = 0; i < 256; ++i)
        s += static_cast<char>(i);
    return s;
}

// A folder named in UTF-8 is packed under the Shift-JIS names the scripts use; a name that
// is no UTF-8 keeps its bytes.
TEST_F(Kestpack, CreateStoresUtf8NamesInShiftJis)
{
    temp.Write("src/img/背景.png", "bg");
    temp.Write("src/voice/アイ/一.ogg", "voice");
    // 0x95 cannot begin a UTF-8 character, so this name counts as already converted. Its second
    // byte, 0x5C, is also the ASCII backslash and must not be taken for a folder separator.
    temp.Write("src/se/\x95\x5C.ogg", "sjis"); // 表, already Shift-JIS
    // create does not make the archive's folder, so it has to be there first.
    std::filesystem::create_directories(temp / "data");
    ASSERT_EQ(Run("create " + (temp / "data/game.dat") + " " + (temp / "src")), 0) << errors;
    std::string listing;
    ASSERT_EQ(Run("list " + (temp / "data/game.dat"), &listing), 0) << errors;
    EXPECT_NE(listing.find("img\\\x94\x77\x8C\x69.png\t"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("背景"), std::string::npos) << listing;
    // src lies outside the data folder, so the files opened below can come only from game.dat.
    ASSERT_TRUE(ScanArchives());
    const struct
    {
        const char* folder;
        const char* name;
        const char* data;
    } cases[] = {
        {"img", "\x94\x77\x8C\x69.png", "bg"},                // 背景
        {"voice", "\x83\x41\x83\x43\\\x88\xEA.ogg", "voice"}, // アイ\一
        {"se", "\x95\x5C.ogg", "sjis"},
    };
    for (const auto& c : cases)
    {
        cFile file;
        ASSERT_TRUE(OpenFile(file, c.folder, c.name)) << c.data;
        EXPECT_EQ(ReadAll(file, 100), c.data);
    }
}

TEST_F(Kestpack, CreateListExtractRoundTrip)
{
    temp.Write("src/info.txt", "product\r\n");
    temp.Write("src/script/start.txt", "start\r\n");
    // The capital A must be kept in the listing and on disk, while the lookups below have to find
    // the entry in other letter cases.
    temp.Write("src/img/sub/All.png", AllBytes());
    temp.Write("src/img/empty.png", "");
    const std::string archive = temp / "data/game.dat";
    std::filesystem::create_directories(temp / "data");

    ASSERT_EQ(Run("create " + archive + " " + (temp / "src") + " --priority 3 --key 0x5A"), 0) << errors;

    // The archive is what the game reads: names and data scrambled, found through the index.
    std::string bytes = temp.Read("data/game.dat");
    // "start" occurs both in a packed name and in that file's content, so this one search covers
    // the scrambling of each.
    EXPECT_EQ(bytes.find("start"), std::string::npos);
    EXPECT_EQ(bytes.find("info.txt"), std::string::npos);
    ASSERT_TRUE(ScanArchives());
    cFile file;
    ASSERT_TRUE(OpenFile(file, "IMG", "SUB\\ALL.PNG"));
    EXPECT_EQ(file.key, 0x5A);
    EXPECT_EQ(FindEntry("img\\sub\\all.png")->priority, 3u);
    // The 256 bytes arrive in reads of 100, 100 and 56, so unscrambling has to carry on correctly
    // from one read to the next.
    EXPECT_EQ(ReadAll(file, 100), AllBytes());
    // A null folder looks the name up at the top level of the archive.
    ASSERT_TRUE(OpenFile(file, nullptr, "info.txt"));
    EXPECT_EQ(ReadAll(file, 100), "product\r\n");

    // Listed under a header of labels, in sorted order with names as packed; offsets follow
    // the table.
    std::string listing;
    ASSERT_EQ(Run("list " + archive, &listing), 0) << errors;
    // The bracketed figures are the lengths of the four packed names, 52 bytes together, which
    // puts tableEnd at 112. The empty file takes no room, so All.png starts at 112 as well;
    // info.txt follows at 112 + 256 = 368 and start.txt, after its 9 bytes, at 377.
    const size_t tableEnd = 20 + 4 * 10 + (13 + 15 + 8 + 16);
    std::ostringstream expected;
    expected << "name\tsize\toffset\tkey\n"
             << "img\\empty.png\t0\t" << tableEnd << "\t0x5A\n"
             << "img\\sub\\All.png\t256\t" << tableEnd << "\t0x5A\n"
             << "info.txt\t9\t" << tableEnd + 256 << "\t0x5A\n"
             << "script\\start.txt\t7\t" << tableEnd + 265 << "\t0x5A\n";
    EXPECT_EQ(listing, expected.str());

    ASSERT_EQ(Run("extract " + archive + " " + (temp / "out")), 0) << errors;
    EXPECT_EQ(temp.Read("out/img/sub/All.png"), AllBytes());
    EXPECT_EQ(temp.Read("out/script/start.txt"), "start\r\n");
    EXPECT_EQ(temp.Read("out/info.txt"), "product\r\n");
    // An entry of size 0 must still make a file, so its presence is what counts here.
    EXPECT_TRUE(temp.Exists("out/img/empty.png"));

    // Packing the same folder again gives the same bytes.
    ASSERT_EQ(Run("create " + (temp / "again.dat") + " " + (temp / "src") + " --priority 3 --key 90"), 0)
        << errors;
    // Key 90 is 0x5A in decimal, so equal bytes also show that both ways of writing the number are
    // read alike.
    EXPECT_EQ(temp.Read("again.dat"), bytes);
}

TEST_F(Kestpack, ExtractRefusesNamesThatLeaveTheFolder)
{
    // The archive is built by hand because create takes its names from real files, which could not
    // be called "..".
    cArchiveWriter pack(1);
    pack.Add("..\\escape.txt", "x", 3)
        .Add("/abs.txt", "x")
        .Add("c:\\drive.txt", "x")
        .Add("a\\..\\..\\up.txt", "x");
    pack.Add("fine\\kept.txt", "kept", 0x11);
    temp.Write("evil.dat", pack.Build());

    // The output folder sits one level down so that a climbing name would land inside temp, where
    // it can be seen: "..\escape.txt" would become deep/escape.txt. Refused names make the status
    // 1 but do not stop the entries after them.
    EXPECT_EQ(Run("extract " + (temp / "evil.dat") + " " + (temp / "deep/out")), 1);
    EXPECT_EQ(temp.Read("deep/out/fine/kept.txt"), "kept");
    EXPECT_FALSE(temp.Exists("deep/escape.txt"));
    EXPECT_FALSE(temp.Exists("up.txt"));
    // The drive name must not be cut down to its last part and written under that either.
    EXPECT_FALSE(temp.Exists("deep/out/drive.txt"));
    EXPECT_NE(errors.find("..\\escape.txt"), std::string::npos);
    EXPECT_NE(errors.find("/abs.txt"), std::string::npos);
}

TEST_F(Kestpack, DamagedArchiveIsReportedAndUsableEntriesStillCome)
{
    cArchiveWriter pack(1);
    pack.Add("a.txt", "first").Add("b.txt", "beyond").Add("c.txt", "third");
    // Entry 1 is b.txt, whose claimed size now reaches far past the end of the archive; entry 2,
    // c.txt, loses its name.
    pack.Entry(1).size = 100000;
    pack.Entry(2).nameLength = 0;
    temp.Write("bad.dat", pack.Build());

    std::string listing;
    EXPECT_EQ(Run("list " + (temp / "bad.dat"), &listing), 1);
    // The header line is 21 characters and "a.txt" with its tab 6, hence 27. The intact entry is
    // listed although the status is 1.
    EXPECT_EQ(listing.substr(0, 27), "name\tsize\toffset\tkey\na.txt\t");
    EXPECT_EQ(Run("extract " + (temp / "bad.dat") + " " + (temp / "out")), 1);
    EXPECT_EQ(temp.Read("out/a.txt"), "first");
    EXPECT_FALSE(temp.Exists("out/b.txt"));

    temp.Write("junk.dat", "not an archive at all");
    EXPECT_EQ(Run("list " + (temp / "junk.dat")), 1);
    EXPECT_NE(errors, "");
}

TEST_F(Kestpack, UsageAndInputErrorsExitWithOne)
{
    temp.Write("src/x.txt", "x");
    temp.Write("long/" + std::string(200, 'd') + "/" + std::string(60, 'f'), "x");
    const std::string src = temp / "src";
    const std::string out = temp / "o.dat";
    // Each line has one thing wrong or more: no command or an unknown one, missing operands, an
    // unknown option, a missing input, or a number out of range, without digits, with a sign or
    // with trailing letters. In the "long" folder each path part is short enough for the file
    // system, but joined they give 200 + 1 + 60 = 261 bytes.
    const std::string cases[] = {
        "",
        "pack " + out + " " + src,
        "create " + out,
        "create " + out + " " + src + " --key 256",
        "create " + out + " " + src + " --key 0x",
        "create " + out + " " + src + " --key -1",
        "create " + out + " " + src + " --priority 12abc",
        "create " + out + " " + src + " --priority",
        "create " + out + " " + src + " --level 3",
        "create " + out + " " + (temp / "missing"),
        "create " + out + " " + (temp / "long"), // an entry name over 255 bytes
        "list",
        "list " + (temp / "missing.dat"),
        "extract " + (temp / "missing.dat"),
    };
    for (const std::string& args : cases)
    {
        EXPECT_EQ(Run(args), 1) << args;
        EXPECT_NE(errors, "") << args;
    }
    // No failed create may leave an archive behind, not even an empty one.
    EXPECT_FALSE(temp.Exists("o.dat"));
    // The highest accepted values, with the same out and src as above, show that the earlier
    // refusals came from the options and not from the paths.
    EXPECT_EQ(Run("create " + out + " " + src + " --key 255 --priority 0xFFFFFFFF"), 0) << errors;
}
TEST_F(Kestpack, ExtractNeverWritesThroughALink)
{
    // The first entry meets a link among its folders; the other two meet a link and a FIFO exactly
    // where the file belongs. The first is refused, the others are written.
    cArchiveWriter pack(1);
    pack.Add("img\\bg.png", "picture").Add("victim.txt", "replaced").Add("fifo.txt", "data");
    temp.Write("links.dat", pack.Build());
    temp.Write("outside/bg.png", "player's own");
    temp.Write("outside/victim.txt", "player's own");
    std::filesystem::create_directories(temp / "out");
    // A folder link and a file link already in the output folder, and a FIFO.
    std::filesystem::create_directory_symlink(temp / "outside", temp / "out/img");
    std::filesystem::create_symlink(temp / "outside/victim.txt", temp / "out/victim.txt");
    // Opening a FIFO for writing waits for a reader, so a tool that wrote into it would hang here.
    ASSERT_EQ(mkfifo((temp / "out/fifo.txt").c_str(), 0600), 0);

    // The status is 1 on account of img\bg.png alone; the other two entries still come out.
    EXPECT_EQ(Run("extract " + (temp / "links.dat") + " " + (temp / "out")), 1);
    EXPECT_EQ(temp.Read("outside/bg.png"), "player's own");
    EXPECT_EQ(temp.Read("outside/victim.txt"), "player's own");
    EXPECT_NE(errors.find("img\\bg.png: a symbolic link lies on its way"), std::string::npos) << errors;
    // A link or FIFO in a file's place is replaced by the file itself, never followed.
    EXPECT_FALSE(std::filesystem::is_symlink(temp / "out/victim.txt"));
    EXPECT_EQ(temp.Read("out/victim.txt"), "replaced");
    EXPECT_EQ(temp.Read("out/fifo.txt"), "data");
}

TEST_F(Kestpack, CreateNeedsTheArchivesFolderAndListShowsControlBytes)
{
    // ESC ] 0 ; up to BEL is the sequence that sets a terminal's window title, so printing this
    // name raw would act on the user's terminal.
    temp.Write("src/a\x1b]0;pwned\x07.txt", "x");
    EXPECT_EQ(Run("create " + (temp / "no/such/game.dat") + " " + (temp / "src")), 1);
    EXPECT_NE(errors.find("does not exist"), std::string::npos) << errors;
    // Not even the first missing level of the path is made.
    EXPECT_FALSE(temp.Exists("no"));

    ASSERT_EQ(Run("create " + (temp / "game.dat") + " " + (temp / "src")), 0) << errors;
    std::string listing;
    ASSERT_EQ(Run("list " + (temp / "game.dat"), &listing), 0) << errors;
    const std::string row = listing.substr(listing.find('\n') + 1); // past the header line
    // The name ends at the first tab, and each control byte must appear as four printable
    // characters, ESC as \x1B.
    EXPECT_EQ(row.substr(0, row.find('\t')), "a\\x1B]0;pwned\\x07.txt");
}

// Packed from the game folder instead of its data folder, every name would start with
// "data\": a warning says so, and the archive is still made as asked. A data folder that
// holds a folder of that name among its scripts is not warned about.
TEST_F(Kestpack, GameFolderGivenForItsDataFolderIsWarnedAbout)
{
    temp.Write("game/data/script/start.txt", "x");
    ASSERT_EQ(Run("create " + (temp / "one.dat") + " " + (temp / "game")), 0) << errors;
    // The status stays 0, so the warning text is the only sign that the wrong folder was given.
    EXPECT_NE(errors.find("no folder script"), std::string::npos) << errors;
    std::string listing;
    ASSERT_EQ(Run("list " + (temp / "one.dat"), &listing), 0) << errors;
    EXPECT_NE(listing.find("data\\script\\start.txt\t"), std::string::npos) << listing;

    temp.Write("game/data/data/old.txt", "y");
    ASSERT_EQ(Run("create " + (temp / "two.dat") + " " + (temp / "game/data")), 0) << errors;
    EXPECT_EQ(errors, "");
}

TEST_F(Kestpack, HelpAndVersionGoToStandardOutput)
{
    std::string out;
    for (const char* args : {"--help", "-h"})
    {
        EXPECT_EQ(Run(args, &out), 0) << args;
        // rfind with position 0 matches only at the very start, so this means "begins with".
        EXPECT_EQ(out.rfind("usage: kestpack create OUT.dat DIR", 0), 0u) << out;
        EXPECT_NE(out.find("kestpack(1)"), std::string::npos) << out;
        EXPECT_EQ(errors, "");
    }
    EXPECT_EQ(Run("--version", &out), 0);
    EXPECT_EQ(out.rfind("kestpack ", 0), 0u);
    EXPECT_EQ(out.back(), '\n');
    EXPECT_EQ(Run("--help extra", &out), 1);
    // Run replaces out even when nothing was printed, so the help text of the earlier runs cannot
    // linger here.
    EXPECT_EQ(out, "");
}
} // namespace

TEST_F(Kestpack, CreateLeavesOutLinksThatLeadOutOfItsFolder)
{
    temp.Write("secret.txt", "the player's password");
    temp.Write("src/a.txt", "inside");
    std::filesystem::create_directories(temp / "src/img");
    // Relative targets are resolved from the link's own folder, src/img: "../a.txt" is src/a.txt
    // and stays inside, while "../../secret.txt" climbs out of src.
    std::filesystem::create_symlink("../a.txt", temp / "src/img/inside.png");
    std::filesystem::create_symlink("../../secret.txt", temp / "src/img/leak.png");
    std::filesystem::create_symlink(temp / "secret.txt", temp / "src/abs.txt");

    // Leaving a link out is only warned about, unlike extract's refusals, which make the status 1.
    ASSERT_EQ(Run("create " + (temp / "game.dat") + " " + (temp / "src")), 0) << errors;
    EXPECT_EQ(temp.Read("game.dat").find("password"), std::string::npos);
    EXPECT_NE(errors.find("img\\leak.png: leads out of"), std::string::npos) << errors;
    EXPECT_NE(errors.find("abs.txt: leads out of"), std::string::npos) << errors;
    std::string listing;
    ASSERT_EQ(Run("list " + (temp / "game.dat"), &listing), 0) << errors;
    // The inner link is packed under its own name, not under that of its target.
    EXPECT_NE(listing.find("img\\inside.png"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("leak.png"), std::string::npos) << listing;
}
