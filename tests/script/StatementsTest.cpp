/*
 * Runs small scripts through the engine and compares the lines they show, and the entries they
 * leave in the log, with what the branch, jump and choice commands must produce. A test writes
 * start.txt with Script, queues mouse picks if the script offers a choice, calls RunScenario, then
 * reads Shown and Log. RunScenario returns true even where a script breaks off on an error, so
 * failures are looked for in the log by file and line. Tests that compare Shown more than once
 * clear the recorded lines between runs.
 */
#include "script/Statements.h"

#include "ScriptFixture.h"

using cStatements = cScriptFixture;
using tLines = std::vector<std::string>;

namespace
{

// One script and the lines it must show, in order; what only names the case in a failure message.
struct sFlowCase
{
    const char* what;
    tLines script;
    tLines shown;
};

} // namespace

TEST_F(cStatements, IfElseTakesTheRightPart)
{
    ASSERT_TRUE(Define("L0=T\rL1=Z\r"));
    // Only slot 0 gets a value, so T is true while Z reads 0 and is false.
    gVariables.locals.values[0] = 1;
    // A part is either one line or a brace block, and braces are counted: in the nested case the
    // first "}" closes only b's block, so c is still skipped. A bare .IF counts as false.
    const sFlowCase cases[] = {
        {"true, one line", {".IF T", "then", ".ELSE", "else", "end"}, {"then", "end"}},
        {"false, one line", {".IF Z", "then", ".ELSE", "else", "end"}, {"else", "end"}},
        {"no condition", {".IF", "then", ".ELSE", "else", "end"}, {"else", "end"}},
        {"keyword with (", {".IF(Z)", "then", "end"}, {"end"}},
        {"two dots", {"..IF Z", "then", "end"}, {"end"}},
        {"lower case else", {".if Z", "then", ".else", "else"}, {"else"}},
        {"false, nested block",
         {".IF Z", "{", "a", "{", "b", "}", "c", "}", ".ELSE", "{", "else", "}", "end"},
         {"else", "end"}},
        {"true, block, else block skipped",
         {".IF T", "{", "a", "}", ".ELSE", "{", "b", "{", "c", "}", "}", "end"},
         {"a", "end"}},
        // Not the exact else marker after a false condition: the line runs as ELSE and
        // skips what follows it.
        {"else with text", {".IF Z", "then", ".ELSE x", "else", "end"}, {"end"}},
        {"two-dot else", {".IF Z", "then", "..ELSE", "else", "end"}, {"end"}},
    };
    for (const sFlowCase& c : cases)
    {
        ClearRecordedTextLines();
        Script("start.txt", c.script);
        EXPECT_TRUE(RunScenario());
        EXPECT_EQ(Shown(), c.shown) << c.what;
    }
    // The odd forms above, such as a bare .IF or .ELSE with text after it, have to run without
    // this entry in the log.
    EXPECT_EQ(Log().find("\x83G\x83\x89\x81["), std::string::npos) << Log();
}

TEST_F(cStatements, IfRunningPastTheEndFails)
{
    Script("start.txt", {"a", ".IF 0", "last"});
    EXPECT_TRUE(RunScenario());
    EXPECT_EQ(Shown(), (tLines{"a"}));
    EXPECT_NE(Log().find(ErrorEntry("start.txt", 3)), std::string::npos) << Log();

    // A skipped block that never closes runs to the end of the file in the same way.
    Script("start.txt", {".IF 0", "{", "never closed"});
    EXPECT_TRUE(RunScenario());
    EXPECT_NE(Log().find(ErrorEntry("start.txt", 3)), std::string::npos) << Log();

    // Here the condition is true, so .ELSE is the part that runs; it tries to skip a following
    // part and there is none.
    Script("start.txt", {"x", ".IF 1", ".ELSE"});
    EXPECT_TRUE(RunScenario());
    EXPECT_NE(Log().find(ErrorEntry("start.txt", 3)), std::string::npos) << Log();
}

TEST_F(cStatements, ExpressionErrorsDoNotFailTheIf)
{
    // A logged failure does not by itself decide the branch: 1/0 is logged and its part runs, 0)
    // is logged and its part is skipped. The unclosed group in 0+(1 still gives 1.
    Script("start.txt", {".IF 1/0", "then", ".IF 0+(1", "open group", ".IF 0)", "stray", "end"});
    EXPECT_TRUE(RunScenario());
    EXPECT_EQ(Shown(), (tLines{"then", "open group", "end"}));
    const std::string log = Log();
    EXPECT_NE(log.find(ExpressionFailed("1/0")), std::string::npos) << log;
    EXPECT_NE(log.find(ExpressionFailed("0)")), std::string::npos) << log;
    EXPECT_EQ(log.find("\x83G\x83\x89\x81["), std::string::npos) << log;
}

TEST_F(cStatements, GotoFindsTheFirstExactLabel)
{
    // In the backwards case the run jumps down to #b, shows "at b", then jumps up to #a. The .EXIT
    // lines keep a run from falling through into the next label's text, which would hide a wrong
    // jump.
    const sFlowCase cases[] = {
        {"with #", {".GOTO #start", "skipped", "#start", "here"}, {"here"}},
        {"without #", {".GOTO start", "skipped", "#start", "here"}, {"here"}},
        {"case matters", {".GOTO start", "#Start", "wrong", "#start", "right"}, {"right"}},
        {"first of two", {".GOTO x", "#x", "one", ".EXIT", "#x", "two"}, {"one"}},
        {"backwards", {".GOTO b", "#a", "at a", ".EXIT", "#b", "at b", ".GOTO a"}, {"at b", "at a"}},
        {"digit ends the keyword", {".GOTO1", "#1", "one"}, {"one"}},
        {"whole rest must match", {".GOTO ab", "#abc", "wrong", "#ab", "right"}, {"right"}},
    };
    for (const sFlowCase& c : cases)
    {
        ClearRecordedTextLines();
        Script("start.txt", c.script);
        EXPECT_TRUE(RunScenario());
        EXPECT_EQ(Shown(), c.shown) << c.what;
    }
}

TEST_F(cStatements, GotoUsesTheLabelsOfTheFileNowLoaded)
{
    // LOAD and CALL give the new file its own labels; a label that is only a prefix of a
    // longer label line does not match it.
    const std::string longLabel(1200, 'k');
    Script("start.txt",
           {".GOTO " + longLabel.substr(0, 900), "not a prefix", "#" + longLabel, ".CALL sub.txt",
            ".GOTO here", "#here", "back", ".LOAD next.txt", "#there", "not reached"});
    Script("sub.txt", {".GOTO here", "skipped in sub", "#here", "in sub"});
    // LOAD does not come back, so "not reached" in start.txt stays unseen. The part under #here
    // ends in .EXIT to expose a jump to the wrong label.
    Script("next.txt", {".GOTO there", "#here", "wrong file", ".EXIT", "#there", "next"});
    EXPECT_TRUE(RunScenario());
    EXPECT_EQ(Shown(), (tLines{"not a prefix", "in sub", "back", "next"}));
}

TEST_F(cStatements, GotoToAMissingLabelReportsAndGoesOn)
{
    Script("start.txt", {"a", ".GOTO nowhere", "b"});
    EXPECT_TRUE(RunScenario());
    EXPECT_EQ(Shown(), (tLines{"a", "b"}));
    EXPECT_NE(Log().find(ErrorEntry("start.txt", 2)), std::string::npos) << Log();
}

TEST_F(cStatements, LoopsWithLabelsIfAndGoto)
{
    ASSERT_TRUE(Define("L4=i\r"));
    // Each pass adds 1 and i-5 stays nonzero up to i = 4, so .GOTO runs; at i = 5 the condition is
    // 0, the jump is skipped and "done" is shown.
    Script("start.txt", {"?i=0", "#loop", "?i = i+1", ".IF(i-5)", ".GOTO loop", "done"});
    EXPECT_TRUE(RunScenario());
    EXPECT_EQ(GetVariable("i"), 5);
    EXPECT_EQ(Shown(), (tLines{"done"}));
}

TEST_F(cStatements, PageBreakMarksTheReplayPoint)
{
    Script("start.txt", {"a", "..", "b", "."});
    EXPECT_TRUE(RunScenario());
    EXPECT_EQ(ClearTextCount(), 3); // the fresh start and two page breaks
}

TEST_F(cStatements, SelectNumbersItemLinesAndCaseBranches)
{
    ASSERT_TRUE(Define("F1=F1\r"));
    WriteChoiceButton();
    // The comment and the empty line between the items take no number, so B is item 2 and belongs
    // to .CASE 2.
    const tLines script = {".SELECT", "A",       ";comment", "",        "B F1", ".CASE 1",
                           "chose A", ".CASE 2", "chose B",  ".ENDSEL", "end"};
    Script("start.txt", script);
    // B's condition is 0: A is the only button, and it carries the number 1.
    PickRow(1); // nothing there: no pick
    PickRow(0);
    EXPECT_TRUE(RunScenario());
    EXPECT_EQ(Shown(), (tLines{"chose A", "end"}));

    // With the flag set, B's condition holds and it takes the second row.
    gVariables.fileFlags.values[1] = 1;
    ClearRecordedTextLines();
    nextPickAt = backend.GetTicks() + 100;
    PickRow(1);
    EXPECT_TRUE(RunScenario());
    EXPECT_EQ(Shown(), (tLines{"chose B", "end"}));
}

TEST_F(cStatements, CaseListsStopAtTheFirstNonNumber)
{
    // The first list ends at x, so its 3 does not count and a pick of 3 falls through to the later
    // .case 3. Once a case has run, the next one is skipped up to .ENDSEL, which keeps "three" out
    // after "hit".
    const tLines script = {".SELECT", "a",       "b",     "c",       ".CASE 1 2 x 3",
                           "hit",     ".case 3", "three", ".ENDSEL", "end"};
    Script("start.txt", script);
    const std::pair<int, tLines> cases[] = {
        {1, {"hit", "end"}},
        {2, {"hit", "end"}},
        {3, {"three", "end"}},
        {0, {}}, // back to the title: no pick, the run is abandoned
    };
    WriteChoiceButton();
    for (const auto& [pick, shown] : cases)
    {
        ClearRecordedTextLines();
        nextPickAt = backend.GetTicks() + 100;
        // Rows count from 0 and picks from 1, so pick 0 asks for row -1, which no item has.
        PickRow(pick - 1);
        EXPECT_TRUE(RunScenario());
        EXPECT_EQ(Shown(), shown) << "pick " << pick;
    }
}

TEST_F(cStatements, CaseNumbersBeyondThirtyTwoBitsMatchNothing)
{
    // 4294967297 and 4294967296 + 2 would wrap onto 1 and 2.
    const tLines script = {".SELECT", "a",       "b",   ".CASE 4294967297 18446744073709551618",
                           "wrapped", ".CASE 2", "two", ".ENDSEL",
                           "end"};
    // The second number is 2^64 + 2, so it would come out as 2 in 64-bit arithmetic as well. Pick
    // 1 therefore finds no case and shows only "end", while pick 2 passes the first .CASE and
    // reaches the second.
    Script("start.txt", script);
    WriteChoiceButton();
    const std::pair<int, tLines> cases[] = {{1, {"end"}}, {2, {"two", "end"}}};
    for (const auto& [pick, shown] : cases)
    {
        ClearRecordedTextLines();
        nextPickAt = backend.GetTicks() + 100;
        PickRow(pick - 1);
        EXPECT_TRUE(RunScenario());
        EXPECT_EQ(Shown(), shown) << "pick " << pick;
    }
}

TEST_F(cStatements, CaseSkipsBlocksWholeAndStopsAtEndsel)
{
    // The nested SELECT sits in a block, so skipping the outer CASE 1 body passes it whole.
    const tLines script = {".SELECT", "x",       "y", ".CASE 1", "{",         ".SELECT", "p",  ".CASE 1",
                           "inner",   ".ENDSEL", "}", ".CASE 2", "outer two", ".ENDSEL", "end"};
    Script("start.txt", script);
    WriteChoiceButton();
    PickRow(1);
    EXPECT_TRUE(RunScenario());
    EXPECT_EQ(Shown(), (tLines{"outer two", "end"}));

    ClearRecordedTextLines();
    nextPickAt = backend.GetTicks() + 100;
    // The first pick answers the outer choice, the second the inner one. The inner .CASE uses up
    // the pending choice, so the outer .CASE 2 skips to its .ENDSEL.
    PickRow(0);
    PickRow(0);
    EXPECT_TRUE(RunScenario());
    EXPECT_EQ(Shown(), (tLines{"inner", "end"}));

    // No SELECT before: nothing is pending, so the CASE skips to the ENDSEL.
    ClearRecordedTextLines();
    Script("start.txt", {".CASE 0", "never", ".ENDSEL", "end"});
    EXPECT_TRUE(RunScenario());
    EXPECT_EQ(Shown(), (tLines{"end"}));
    EXPECT_EQ(Log().find("\x83G\x83\x89\x81["), std::string::npos) << Log();
}

TEST_F(cStatements, ChoicesCutShortByTheFileEndFail)
{
    // The file ends while items are still being collected, so the error comes before anything can
    // be picked.
    Script("start.txt", {"q", ".SELECT", "a", "b"});
    EXPECT_TRUE(RunScenario());
    EXPECT_NE(Log().find(ErrorEntry("start.txt", 4)), std::string::npos) << Log();

    Script("start.txt", {".SELECT", "a", ".CASE 2", "x", "{", "open"});
    WriteChoiceButton();
    nextPickAt = backend.GetTicks() + 100;
    PickRow(0);
    EXPECT_TRUE(RunScenario());
    EXPECT_NE(Log().find(ErrorEntry("start.txt", 6)), std::string::npos) << Log();
}

TEST_F(cStatements, SelectSwitchesToAdvUnlessSystem)
{
    Script("start.txt",
           {".mode novel", ".SELECT", "a", ".CASE 1", ".ENDSEL", ".mode system", ".SELECT", "a", ".CASE 1"});
    static std::vector<uint8_t> modes;
    modes.clear();
    EXPECT_TRUE(RunScenario());
    EXPECT_EQ(GetWindowMode(), kWindowSystem);
    // Only the mode left at the end of a run can be checked, so the switch away from novel needs a
    // script that stops after its first choice.
    Script("start.txt", {".mode novel", ".SELECT", "a", ".CASE 1", ".ENDSEL"});
    EXPECT_TRUE(RunScenario());
    EXPECT_EQ(GetWindowMode(), kWindowAdv);
}

TEST_F(cStatements, ChoiceIsSavedWithItsContext)
{
    Script("start.txt", {".SELECT", "a", "b", ".CASE 1", "one", ".CASE 2", "two", "two more", ".ENDSEL"});
    // Static, so that the lambda below can write to it without a capture.
    static sScriptState saved;
    memset(&saved, 0, sizeof(saved));
    // The state is taken while "two" is being shown, inside the body of .CASE 2 and before "two
    // more".
    gOnTextLine = [](const std::string& line)
    {
        if (line == "two") SaveScriptState(saved);
    };
    WriteChoiceButton();
    PickRow(1);
    EXPECT_TRUE(RunScenario());
    // The chosen number is kept after the case has matched; only the pending mark is cleared.
    EXPECT_EQ(saved.contexts[0].selectValue, 2);
    EXPECT_EQ(saved.contexts[0].selectPending, 0);

    // The hook must go first, or showing "two" again would overwrite the saved state. The loaded
    // run resumes at that line without a new pick.
    gOnTextLine = nullptr;
    ClearRecordedTextLines();
    LoadScriptState(saved);
    EXPECT_TRUE(RunScenario());
    EXPECT_EQ(Shown(), (tLines{"two", "two more"}));
}

TEST_F(cStatements, SelectOnAMapTurnsItemLinesIntoIconsWithGaps)
{
    ASSERT_TRUE(Define("F1=F1\rF2=F2\r"));
    mPngTest::sPngPlan icon;
    icon.width = 40;
    icon.height = 40;
    icon.samples.assign(size_t(40) * 40 * 3, 0x80);
    temp.Write("data/img/icon.png", mPngTest::Build(icon));
    temp.Write("data/map/town.txt",
               "ICON:i 1 icon.png\r\nPLACE:a 100 100\r\nPLACE:b 200 100\r\nPLACE:c 300 100\r\n");
    // The second option is hidden by F1 = 0, the third is unavailable (F2 = 0) but can be chosen.
    Script("start.txt", {".SELECT town.txt", "i a", "i b F1", "i c 1 F2", ".CASE 1", "went a", ".CASE 2",
                         "went b", ".CASE 3", "went c", ".ENDSEL"});
    // One event object is queued several times with fields changed in between, so y stays 120
    // throughout. The first click, at 140, hits the gap and must choose nothing; the second, at
    // 340, is 20 right of and 20 below place c.
    mPlatform::sEvent ev;
    ev.type = mPlatform::eEventType::MouseMove;
    ev.x = 220; // where option 2 would be: nothing there
    ev.y = 120;
    backend.InjectAt(100, ev);
    ev.type = mPlatform::eEventType::MouseDown;
    ev.button = mPlatform::MouseLeft;
    backend.InjectAt(140, ev);
    ev.type = mPlatform::eEventType::MouseUp;
    backend.InjectAt(140, ev);
    ev.type = mPlatform::eEventType::MouseMove;
    ev.x = 320;
    backend.InjectAt(300, ev);
    ev.type = mPlatform::eEventType::MouseDown;
    backend.InjectAt(340, ev);
    ev.type = mPlatform::eEventType::MouseUp;
    backend.InjectAt(340, ev);
    EXPECT_TRUE(RunScenario());
    // The hidden option keeps its number, so c is still 3 although only two icons are shown.
    EXPECT_EQ(Shown(), (tLines{"went c"}));
}
