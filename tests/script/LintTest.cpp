// The makers' lint: small games with one fault each, the exact report line it gives, and the
// bundled demo, which has none.
#include "res/Archive.h"
#include "script/ExecPath.h"
#include "script/Lint.h"
#include "support/ArchiveWriter.h"
#include "support/GameFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace
{

// One small game and the report it must give. The two maps at the end have defaults, so that a row
// without extra files can stop after its expected lines.
struct sLintCase
{
    const char* name;
    std::string start;                             // script/start.txt
    std::vector<std::string> expected;             // the whole report
    std::map<std::string, std::string> files = {}; // more loose files under data/
    std::vector<std::string> removed = {};         // files of the game taken away again
};

// Every system picture the program draws with.
std::vector<std::string> SystemPictures()
{
    // The list is 43 names: 14 written out, 7 parts of the backlog and 11 parts for each of the
    // save and load screens. A picture missing here would show up as an extra report line in cases
    // that have nothing to do with it.
    std::vector<std::string> names = {"sys_msgbox_base.png", "sys_msgbox_01.png",     "sys_msgbox_02.png",
                                      "sys_state_auto.png",  "sys_state_skip.png",    "sys_select_item.png",
                                      "sys_select_top.png",  "sys_select_bottom.png", "sys_qbox.png",
                                      "sys_qsel_item.png",   "quiz_gage_0.png",       "quiz_gage_1.png",
                                      "quiz_icon_ans.png",   "quiz_icon_sel.png"};
    for (const char* part : {"top", "bottom", "bar", "handle", "item", "icon_up", "icon_down"})
        names.push_back(std::string("sys_log_") + part + ".png");
    for (const char* mode : {"save", "load"})
        for (const char* part : {"base", "quick_t", "quick_b", "normal_t", "normal_b", "bar", "handle",
                                 "quick_sel", "normal_sel", "icon_up", "icon_down"})
            names.push_back(std::string("sys_") + mode + "_" + part + ".png");
    return names;
}

class LintTest : public cGameFolderTest
{
  protected:
    // The program folder is a global setting that points into the temporary folder, so it is reset
    // before the base class takes its own setup down.
    void TearDown() override
    {
        SetProgramFolder(nullptr);
        cGameFolderTest::TearDown();
    }
    // A game with the variables x (L), g (G) and f.png (F), a picture, a sound of each kind
    // and a voice in the folder "v", then the case's own files.
    // Every system picture is there too, so a case sees only its own fault.
    std::vector<std::string> Lint(const std::string& start,
                                  const std::map<std::string, std::string>& files = {},
                                  const std::vector<std::string>& removed = {})
    {
        // The names are chosen to be awkward on purpose for the reader of a case: "f.png" is a
        // variable here, a read-only file flag, and not a picture on the disk.
        temp.Write("data/flags.txt", "L0=x\r\nG1=g\r\nF2=f.png\r\n");
        temp.Write("data/script/start.txt", start);
        // A single byte is enough content, because the lint asks whether these files are there and
        // the cases expect no complaint about what they hold.
        for (const char* file : {"img/a.png", "bgm/m.ogg", "se/s.ogg", "env/e.ogg", "voice/v/hello.ogg"})
            temp.Write(std::string("data/") + file, "x");
        for (const std::string& picture : SystemPictures())
            temp.Write("data/img/" + picture, "x");
        // The case's files come after the defaults and may replace them, as the rows with their
        // own flags.txt do. The removals come last, so they can take away a default file.
        for (const auto& [path, bytes] : files)
            temp.Write("data/" + path, bytes);
        for (const std::string& path : removed)
            std::filesystem::remove(temp / ("data/" + path));
        // The program folder is the parent of data/. Movies and exec targets are looked up there,
        // not under data/.
        SetProgramFolder(temp.Path().c_str());
        std::vector<std::string> report;
        code = LintGame(report);
        return report;
    }
    // Holds the exit code of the latest Lint call; -1 means that no run has happened yet.
    int code = -1;
};

// 999 bytes is one more than the 998 that a line may have before it is cut.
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
    // Report lines begin with the file and a line number that counts from 1; each row adds the
    // number and the message.
    const std::string s = "script/start.txt:";
    // The whole report is compared, so each row also shows that nothing else is reported. Several
    // rows place a good form beside the faulty one: "bgm fade" and a bare "bgm" name no file,
    // "hello.ogg" is found once "\\v" has chosen the voice folder, and "Other.txt" finds other.txt
    // because file names ignore letter case, unlike labels and commands.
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
        // Files of the previous row would otherwise still be there and could hide a missing file
        // or add lines of their own.
        std::filesystem::remove_all(temp / "data");
        const std::vector<std::string> first = Lint(c.start, c.files, c.removed);
        EXPECT_EQ(first, c.expected);
        // The || is evaluated before the ?:, so the code must be 0 for a clean report or one that
        // ends with a warning, and 1 otherwise. Looking at the last line is enough in this table,
        // because no row has a warning after an error.
        EXPECT_EQ(code, c.expected.empty() || first.back().find(": error: ") == std::string::npos ? 0 : 1);
        // Cleared between the runs, so that the second one does not lean on an archive index built
        // for the first.
        ClearArchiveIndex();
        // The same files are written again and the lint starts over, so a list or a "reported
        // once" mark left from the first run would show as a difference.
        EXPECT_EQ(Lint(c.start, c.files, c.removed), first) << "a second run gives the same lines";
        ClearArchiveIndex();
    }
}

// What breaks only as the game runs: expressions, labels, faces, the system pictures a feature
// needs, maps, the quiz, choices nested without brackets, UTF-8 text.
TEST_F(LintTest, FaultsThatShowOnlyAsTheGameRuns)
{
    // Faults are reported in the file that holds them, so a row can expect lines from the script
    // first and then from the map or quiz file it uses.
    const std::string s = "script/start.txt:";
    const std::string q = "quiz/quiz_001.txt:";
    const std::string m = "map/town.txt:";
    // The byte order mark that tells the reader a file is UTF-8. The two rows at the end start
    // with it; the other texts are read as Shift-JIS.
    const std::string mark = "\xEF\xBB\xBF";
    const sLintCase cases[] = {
        {"expression that does not parse",
         ".IF(x +* 2)\r\nA\r\nB\r\n?x = 1+2)\r\n?x = !!x\r\n?x = (1+2\r\n",
         {s + "1: error: expression \"(x +* 2)\" does not parse; it counts only as far as it reads",
          s + "4: error: expression \"1+2)\" does not parse; it counts only as far as it reads",
          s + "5: error: expression \"!!x\" does not parse; it counts only as far as it reads"}},
        {"division by zero", "?x = x/0\r\n?x = x/10\r\n", {s + "1: error: expression \"x/0\" divides by 0"}},
        {"condition of a choice item",
         ".SELECT\r\nA x&\r\nB x&&g\r\n.CASE 1\r\n.ENDSEL\r\n",
         {s + "3: error: expression \"x&&g\" does not parse; it counts only as far as it reads"}},
        {"label defined twice",
         "#a\r\nA\r\n#a\r\n#A\r\n.GOTO a\r\n",
         {s + "3: warning: label \"#a\" is defined again (first on line 1); GOTO always goes to the first"}},
        {"speaker without a face",
         "Aoi:hi\r\nAoi:again\r\nRen:hello\r\n:no name\r\n.mode novel\r\nKai:on the page\r\n",
         {s +
          "1: warning: speaker \"Aoi\" has no face picture \"face_Aoi.png\" in the folder \"img\"; the box "
          "shows an empty white face"},
         {{"img/face_ren.png", "x"}}},
        {"choice items are no speakers' lines",
         ".mode novel\r\n.SELECT\r\nGo:now\r\n.CASE 1\r\n.ENDSEL\r\nKai:after the choice\r\n",
         {s +
          "6: warning: speaker \"Kai\" has no face picture \"face_Kai.png\" in the folder \"img\"; the box "
          "shows an empty white face"}},
        {"message window pictures",
         "A\r\nB\r\n",
         {s + "1: error: missing in the folder \"img\" for the message window: \"sys_msgbox_01.png\", "
              "\"sys_state_skip.png\""},
         {},
         {"img/sys_msgbox_01.png", "img/sys_state_skip.png"}},
        {"backlog and save pictures",
         ".mode system\r\nhidden\r\n.mode adv\r\nA\r\n",
         {s + "4: error: missing in the folder \"img\" for the backlog: \"sys_log_item.png\"",
          s + "4: error: missing in the folder \"img\" for the save and load screens: \"sys_load_base.png\""},
         {},
         {"img/sys_log_item.png", "img/sys_load_base.png"}},
        {"upper boxes",
         "A\r\n.mode dual\r\nB\r\nC\r\n",
         {s + "2: error: missing in the folder \"img\" for the upper message boxes (modes dual and multi): "
              "\"sys_msgbox_02.png\""},
         {},
         {"img/sys_msgbox_02.png"}},
        {"choice list pictures",
         ".SELECT\r\nA\r\n.CASE 1\r\n.ENDSEL\r\n.SELECT\r\nB\r\n.CASE 1\r\n.ENDSEL\r\n",
         {s + "1: error: missing in the folder \"img\" for the choice list: \"sys_select_item.png\""},
         {},
         {"img/sys_select_item.png"}},
        {"choice nested without brackets",
         ".SELECT\r\nA\r\nB\r\n.CASE 1\r\n.SELECT\r\nC\r\n.CASE 1\r\n.ENDSEL\r\n.CASE 2\r\n{\r\n..select\r\n"
         "D\r\n.CASE 1\r\n.ENDSEL\r\n}\r\n.ENDSEL\r\n",
         {s + "5: error: SELECT inside a CASE body must be put in { } so that the outer CASE lines skip it "
              "whole; "
              "without them the wrong body runs"}},
        {"map contents",
         ".SELECT town.txt\r\nstar park\r\nmoon park\r\nstar lake x)\r\nstar park 1 g\r\n.CASE "
         "1\r\n.ENDSEL\r\n",
         {s + "3: error: map item uses the icon \"moon\", which map/town.txt does not define; the item is "
              "not shown",
          s + "4: error: map item uses the place \"lake\", which map/town.txt does not define; the item is "
              "not shown",
          s + "4: error: expression \"x)\" does not parse; it counts only as far as it reads",
          m + "1: error: caption picture \"open.png\" is not in the folder \"img\"",
          m + "3: warning: icon \"star\" is defined again; the first definition counts",
          m + "4: error: caption picture \"cap.png\" is not in the folder \"img\"",
          m + "5: error: icon \"blank\" has no frames; it is never drawn or hit",
          m + "6: error: icon picture \"gone.png\" is not in the folder \"img\""},
         {{"map/town.txt", "ICON:star 4 star.png open.png\r\nPLACE:park 10 20 *\r\nICON:star 2 other.png\r\n"
                           "place:shop 1 2 cap.png\r\nicon:blank 0 star.png\r\nIcon:moon2 4 gone.png\r\n"},
          {"img/star.png", "x"}}},
        {"quiz file and pictures",
         ".custom a 1 2\r\n",
         {s + "1: error: the quiz stores its outcome in the variable \"QUIZ\", which flags.txt does not "
              "define (L "
              "or G)",
          s + "1: error: this quiz needs \"face_a_2.png\", \"bg_01.png\" in the folder \"img\"",
          q + "5: error: question has no wrong answer; the quiz skips it",
          q + "8: error: question needs \"Q:\" and, on the line right after it, \"A:\" and the right answer; "
              "the "
              "quiz skips it and the line after it",
          q + "13: warning: this question follows the answers before it directly, so it is read as a wrong "
              "answer; "
              "leave an empty line before it"},
         {{"quiz/quiz_001.txt",
           "Q:first\r\nA:right\r\n1:wrong\r\n\r\nQ:no answers\r\nA:right\r\n\r\nQ:lost\r\n"
           "B:x\r\nQ:second\r\nA:r\r\n1:w\r\nQ:glued\r\nA:r\r\n"},
          {"img/face_a_1.png", "x"},
          {"img/face_a_3.png", "x"},
          {"img/face_a_4.png", "x"}}},
        {"quiz without a question",
         ".custom a 1 2\r\n",
         {q + "1: error: question has no wrong answer; the quiz skips it",
          q + "1: error: the quiz file holds no question the quiz can ask"},
         {{"flags.txt", "L0=x\r\nG1=g\r\nL7=QUIZ\r\n"},
          {"quiz/quiz_001.txt", "Q:x\r\nA:y\r\n"},
          {"img/face_a_1.png", "x"},
          {"img/face_a_2.png", "x"},
          {"img/face_a_3.png", "x"},
          {"img/face_a_4.png", "x"},
          {"img/bg_01.png", "x"}}},
        {"exec targets",
         ".exec readme.txt\r\n.exec https://example.org/\r\n.exec setup.sh\r\n.exec ..\\up.txt\r\n"
         ".exec gone.html\r\n",
         {s + "3: error: exec target \"setup.sh\" would be refused: only http(s) addresses and plain "
              "documents "
              "(text, HTML, PDF, pictures) are opened",
          s + "4: error: exec target \"..\\up.txt\" would be refused: it lies outside the game's folder or "
              "names another scheme",
          s + "5: error: exec target \"gone.html\" is not in the game's folder"}},
        {"rain over the cap",
         ".img 1 wet.img\r\n",
         {"anime/wet.img:2: error: rain count 4001 is over the cap of 4000 streaks a frame; every streak "
          "costs 160 "
          "pixel writes a frame",
          "anime/wet.img:5: error: rain count 2147483647 is over the cap of 4000 streaks a frame; every "
          "streak "
          "costs 160 pixel writes a frame"},
         {{"anime/wet.img",
           "Base=a.png\r\nrain: 4001 2\r\nrain: 4000 0\r\nrain: R 0\r\nRAIN: 2147483647\r\n"}}},
        {"UTF-8 with any line end", mark + ".GOTO x\n#x\r\nA\rB\n", {}},
        {"UTF-8 character without a Shift-JIS form",
         mark + "A\nB\xE2\x98\x83\n",
         {s + "2: warning: a character here has no Shift-JIS form; it is read as \"\xEF\xBC\x9F\""}},
    };
    temp.Write("readme.txt", "x"); // beside the game's data, where exec looks
    for (const sLintCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Only data/ is removed, so the readme.txt written above stays beside it for the exec row.
        std::filesystem::remove_all(temp / "data");
        const std::vector<std::string> report = Lint(c.start, c.files, c.removed);
        EXPECT_EQ(report, c.expected);
        // The code depends on whether there is an error anywhere, not on the last line: the row on
        // quiz files ends with a warning but must still return 1. A row with warnings alone
        // returns 0.
        const bool anyError =
            std::any_of(c.expected.begin(), c.expected.end(),
                        [](const std::string& line) { return line.find(": error: ") != std::string::npos; });
        EXPECT_EQ(code, anyError ? 1 : 0);
        // The next row replaces the whole data folder, so an index from this one must not be
        // carried over.
        ClearArchiveIndex();
    }
}

// The lint reads what the program reads: an archive's entry before the loose file, the
// higher priority before the lower, and every script, reached or not, in name order.
TEST_F(LintTest, ReadsTheGameAsTheProgramDoes)
{
    // The number given to the writer is the archive's priority; the entry in the archive with 2
    // must win over the one with 1.
    cArchiveWriter low(1), high(2);
    // Each copy of start.txt jumps to a label of its own that does not exist, so the label named
    // in the report tells which copy was read.
    low.Add("script\\start.txt", ".GOTO low\r\n");
    high.Add("script\\start.txt", ".GOTO high\r\n", 0x5A);
    // Written with capitals and a backslash, but reported as script/b.txt: entry names are
    // compared and shown in lower case with slashes.
    high.Add("Script\\B.txt", ".sparkle\r\n");
    temp.Write("data/a.dat", high.Build());
    temp.Write("data/b.dat", low.Build());
    // The loose start.txt written here is the clean line "A". If it were read instead of the
    // archive's entry, the report would have no line for start.txt.
    const std::vector<std::string> report = Lint("A\r\n", {{"script/a.txt", ".bogus\r\n"}});
    // Loose and archived scripts are sorted together: a.txt is loose, b.txt and start.txt come
    // from the archive. Nothing in start.txt leads to a.txt or b.txt, and both are checked all the
    // same.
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
    // The Lint helper is not used, because it would write the flags.txt and start.txt whose
    // absence is tested here.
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
// Built only when the build folder is given. The macro must be a string literal, because it is
// joined to "/data" at compile time.
TEST_F(LintTest, BundledDemoLintsClean)
{
    // Both folders are set: game files are read from data, while movies and exec targets are
    // looked for beside it.
    SetDataFolder(KESTRUNE_BUILD_DIR "/data");
    SetProgramFolder(KESTRUNE_BUILD_DIR);
    std::vector<std::string> report;
    EXPECT_EQ(LintGame(report), 0);
    // The code of 0 would still allow warnings; the empty report rules those out too.
    EXPECT_EQ(report, std::vector<std::string>{});
}
#endif
