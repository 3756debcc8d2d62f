// The makers' lint: small games with one fault each, the exact report line it gives, and the
// bundled demo, which has none.
#include "res/Archive.h"
#include "script/ExecPath.h"
#include "script/Lint.h"
#include "support/ArchiveWriter.h"
#include "support/GameFolder.h"

#include <gtest/gtest.h>

#include <map>

namespace
{

struct sLintCase
{
    const char* name;
    std::string start;                             // script/start.txt
    std::vector<std::string> expected;             // the whole report
    std::map<std::string, std::string> files = {}; // more loose files under data/
};

class LintTest : public cGameFolderTest
{
  protected:
    void TearDown() override
    {
        SetProgramFolder(nullptr);
        cGameFolderTest::TearDown();
    }
    // A game with the variables x (L), g (G) and f.png (F), a picture, a sound of each kind
    // and a voice in the folder "v", then the case's own files.
    std::vector<std::string> Lint(const std::string& start,
                                  const std::map<std::string, std::string>& files = {})
    {
        temp.Write("data/flags.txt", "L0=x\r\nG1=g\r\nF2=f.png\r\n");
        temp.Write("data/script/start.txt", start);
        for (const char* file : {"img/a.png", "bgm/m.ogg", "se/s.ogg", "env/e.ogg", "voice/v/hello.ogg"})
            temp.Write(std::string("data/") + file, "x");
        for (const auto& [path, bytes] : files)
            temp.Write("data/" + path, bytes);
        SetProgramFolder(temp.Path().c_str());
        std::vector<std::string> report;
        code = LintGame(report);
        return report;
    }
    int code = -1;
};

const std::string kLong(999, 'a');

// Sections 1 and 2 share 60 statements; section 1 has 41 more of its own, section 2 only 10.
std::string OverlongDefinition()
{
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "add.x: x 1\r\n";
    text += "#1\r\n";
    for (int i = 0; i < 41; ++i)
        text += "sub.y: y 1\r\n";
    text += "#2\r\n";
    for (int i = 0; i < 10; ++i)
        text += "x: 5\r\n";
    return text;
}

} // namespace

TEST_F(LintTest, EachFaultGivesItsLine)
{
    const std::string s = "script/start.txt:";
    const sLintCase cases[] = {
        {"clean", "#top\r\n.img 1 a.png\r\n.img 0 black\r\n.GOTO top\r\n?x = x + g + f.png\r\n", {}},
        {"missing label",
         ".GOTO nowhere\r\n",
         {s + "1: error: GOTO target \"#nowhere\" has no label line in this file"}},
        {"labels match letter case",
         "#Top\r\n.GOTO #top\r\n",
         {s + "2: error: GOTO target \"#top\" has no label line in this file"}},
        {"missing CALL target",
         "A\r\n.CALL other.txt\r\n",
         {s + "2: error: CALL target \"other.txt\" is not in the folder \"script\""}},
        {"missing LOAD target",
         ".LOAD other.txt\r\n",
         {s + "1: error: LOAD target \"other.txt\" is not in the folder \"script\""}},
        {"existing CALL target", ".CALL Other.txt\r\n", {}, {{"script/other.txt", "A\r\n"}}},
        {"IF at the end",
         "A\r\n.IF(x)\r\n",
         {s + "2: error: IF block does not close before the end of the file"}},
        {"ELSE part missing",
         ".IF(x)\r\nA\r\n.ELSE\r\n",
         {s + "3: error: ELSE block does not close before the end of the file"}},
        {"unclosed block",
         ".IF(x)\r\n{\r\nA\r\n",
         {s + "1: error: IF block does not close before the end of the file",
          s + "2: error: block opened by \"{\" does not close before the end of the file"}},
        {"stray bracket", "A\r\n}\r\n", {s + "2: error: \"}\" closes no block"}},
        {"SELECT without CASE",
         ".SELECT\r\nA\r\nB\r\n",
         {s + "1: error: SELECT has no .CASE line before the end of the file"}},
        {"SELECT without ENDSEL",
         ".SELECT\r\nA\r\n.CASE 1\r\nB\r\n",
         {s + "1: error: SELECT block does not end with .ENDSEL before the end of the file"}},
        {"CASE without numbers",
         ".SELECT\r\nA\r\n.CASE x\r\n.ENDSEL\r\n",
         {s + "3: warning: CASE lists no numbers, so it never matches"}},
        {"undefined in IF",
         ".IF(x+yy)\r\nA\r\nB\r\n",
         {s + "1: error: variable \"yy\" is not defined in flags.txt"}},
        {"undefined in a choice",
         ".SELECT\r\nA !nope\r\n.CASE 1\r\n.ENDSEL\r\n",
         {s + "2: error: variable \"nope\" is not defined in flags.txt"}},
        {"undefined assigned", "?y = 1\r\n", {s + "1: error: variable \"y\" is not defined in flags.txt"}},
        {"file flag assigned",
         "?f.png = 1\r\n",
         {s + "1: error: variable \"f.png\" is a file flag (F); scripts cannot assign it"}},
        {"assignment without =",
         "?x 1\r\n",
         {s + "1: error: assignment needs a name of at most 250 bytes, \"=\" and an expression"}},
        {"unknown command", ".sparkle\r\n", {s + "1: error: unknown command \"sparkle\""}},
        {"command in capitals",
         ".IMG 1 a.png\r\n",
         {s + "1: error: unknown command \"IMG\" (command names match letter case exactly)"}},
        {"missing picture",
         ".img 1 b.png#2\r\n",
         {s + "1: error: picture \"b.png\" is not in the folder \"img\""}},
        {"missing definition",
         ".img 1 face.img\r\n",
         {s + "1: error: animation definition \"face.img\" is not in the folder \"anime\""}},
        {"missing fadeout picture",
         ".fadeout sky.png 800\r\n",
         {s + "1: error: picture \"sky.png\" is not in the folder \"img\""}},
        {"missing mask",
         ".wipe mask.png 500\r\n",
         {s + "1: error: mask picture \"mask.png\" is not in the folder \"img\""}},
        {"missing music",
         ".bgm n.ogg\r\n.bgm fade\r\n.bgm\r\n",
         {s + "1: error: music \"n.ogg\" is not in the folder \"bgm\""}},
        {"missing effect",
         ".se n.ogg\r\n",
         {s + "1: error: sound effect \"n.ogg\" is not in the folder \"se\""}},
        {"missing environment sound",
         ".env n.ogg\r\n",
         {s + "1: error: environment sound \"n.ogg\" is not in the folder \"env\""}},
        {"voice in its folder",
         ".voice \\v\r\n.voice hello.ogg\r\n.voice bye.ogg\r\n",
         {s + "3: error: voice \"bye.ogg\" is not in the folder \"voice/v\""}},
        {"missing map",
         ".SELECT town\r\nA\r\n.CASE 1\r\n.ENDSEL\r\n",
         {s + "1: error: map definition \"town\" is not in the folder \"map\""}},
        {"missing quiz",
         ".custom a 1 2\r\n",
         {s + "1: error: quiz file \"quiz_001.txt\" is not in the folder \"quiz\""}},
        {"missing movie",
         ".movie intro.avi\r\n",
         {s + "1: error: movie \"intro.avi\" is not in the program's folder"}},
        {"movie outside",
         ".movie ..\\intro.avi\r\n",
         {s + "1: error: movie \"..\\intro.avi\" is not a name inside the program's folder"}},
        {"long line",
         kLong + "\r\n",
         {s + "1: error: line is 999 bytes long; lines over 998 bytes are cut when read"}},
        {"not Shift-JIS",
         "A\r\n\x82\x20\r\n",
         {s + "2: warning: byte 0x82 at column 1 is not valid Shift-JIS"}},
        {"LF line ends",
         "A\nB\n",
         {s + "1: error: line ends are LF only; lines end only at CR (CR LF), so the text after it runs into "
              "this "
              "line"}},
        {"definition with a bad statement",
         ".img 1 face.img\r\n",
         {"anime/face.img:3: error: unknown operation \"spin.x\"; the line is ignored"},
         {{"anime/face.img", "; a face\r\nBase=a.png\r\nspin.x: 1 2\r\nmove.x: 100\r\n"}}},
        {"definition naming a missing picture",
         ".img 1 face.img#2\r\n",
         {"anime/face.img:3: error: picture \"gone.png\" is not in the folder \"img\""},
         {{"anime/face.img", "Base=a.png\r\n#2\r\nImg3=gone.png\r\n"}}},
        {"definition over 100 statements",
         ".img 1 face.img#1\r\n.img 2 face.img#2\r\n",
         {"anime/face.img:102: error: section 1 has more than 100 statement lines; the definition stops "
          "loading here"},
         {{"anime/face.img", OverlongDefinition()}}},
        {"flags without a last CR",
         "A\r\n",
         {"flags.txt:2: error: text after the last CR is never read; end the line with CR LF"},
         {{"flags.txt", "L0=x\r\nG1=g"}}},
    };
    for (const sLintCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(temp / "data");
        const std::vector<std::string> first = Lint(c.start, c.files);
        EXPECT_EQ(first, c.expected);
        EXPECT_EQ(code, c.expected.empty() || first.back().find(": error: ") == std::string::npos ? 0 : 1);
        ClearArchiveIndex();
        EXPECT_EQ(Lint(c.start, c.files), first) << "a second run gives the same lines";
        ClearArchiveIndex();
    }
}

// The lint reads what the program reads: an archive's entry before the loose file, the
// higher priority before the lower, and every script, reached or not, in name order.
TEST_F(LintTest, ReadsTheGameAsTheProgramDoes)
{
    cArchiveWriter low(1), high(2);
    low.Add("script\\start.txt", ".GOTO low\r\n");
    high.Add("script\\start.txt", ".GOTO high\r\n", 0x5A);
    high.Add("Script\\B.txt", ".sparkle\r\n");
    temp.Write("data/a.dat", high.Build());
    temp.Write("data/b.dat", low.Build());
    const std::vector<std::string> report = Lint("A\r\n", {{"script/a.txt", ".bogus\r\n"}});
    const std::vector<std::string> expected = {
        "script/a.txt:1: error: unknown command \"bogus\"",
        "script/b.txt:1: error: unknown command \"sparkle\"",
        "script/start.txt:1: error: GOTO target \"#high\" has no label line in this file",
    };
    EXPECT_EQ(report, expected);
    EXPECT_EQ(code, 1);
}

TEST_F(LintTest, GameWithoutStartOrFlags)
{
    SetProgramFolder(temp.Path().c_str());
    temp.Write("data/script/other.txt", "A\r\n");
    std::vector<std::string> report;
    EXPECT_EQ(LintGame(report), 1);
    const std::vector<std::string> expected = {
        "flags.txt:1: error: flags.txt is missing or empty: no variable is defined",
        "script/start.txt:1: error: the game has no script/start.txt, where it begins",
    };
    EXPECT_EQ(report, expected);
}

#ifdef KESTRUNE_BUILD_DIR
TEST_F(LintTest, BundledDemoLintsClean)
{
    SetDataFolder(KESTRUNE_BUILD_DIR "/data");
    SetProgramFolder(KESTRUNE_BUILD_DIR);
    std::vector<std::string> report;
    EXPECT_EQ(LintGame(report), 0);
    EXPECT_EQ(report, std::vector<std::string>{});
}
#endif
