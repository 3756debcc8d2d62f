/*
 * Plays small script files through the interpreter and checks which text lines get shown, what the
 * log reports and what a saved state holds. A test writes its files into the temporary data
 * folder, calls RunScenario and compares the lines recorded by then. Tests of saving take the
 * state from inside gOnTextLine, while a line is being shown and the contexts are still alive.
 * They then drop the hook, clear the recorded lines, hand the record to LoadScriptState and run
 * again. Recorded lines pile up over runs, so a test that wants the second run alone has to clear
 * them first.
 */
#include "script/Script.h"

#include "ScriptFixture.h"
#include "support/ArchiveWriter.h"

#include <algorithm>
#include <cstring>

using cInterpreter = cScriptFixture;
using tLines = std::vector<std::string>;

TEST_F(cInterpreter, RunsTextLinesAndPassesOverTheRest)
{
    // Eight lines go in and three come out. The blanks around "third" are trimmed, while "Name:"
    // stays part of the recorded line.
    Script("start.txt", {"; a comment", "#label", "", "{", "first", "}", "Name:second", "  third  "});
    EXPECT_TRUE(RunScenario());
    EXPECT_EQ(Shown(), (tLines{"first", "Name:second", "third"}));
    EXPECT_EQ(gRootScript.name[0], '\0'); // ended and reset
    EXPECT_EQ(ClearTextCount(), 1);       // the fresh start clears the window
}

TEST_F(cInterpreter, FreshStartNeedsStartTxt)
{
    EXPECT_FALSE(RunScenario());
    // An empty start.txt counts as a failed start just like a missing one, so both runs return
    // false.
    temp.Write("data/script/start.txt", "");
    EXPECT_FALSE(RunScenario());
    EXPECT_TRUE(Shown().empty());
}

TEST_F(cInterpreter, FailedLineIsReportedWithItsNumberAndSkipped)
{
    Script("start.txt", {"one", ".nosuchcommand", ".IMG 1 a", "?noequals", "?x=1", "two"});
    EXPECT_TRUE(RunScenario());
    EXPECT_EQ(Shown(), (tLines{"one", "two"}));
    const std::string log = Log();
    EXPECT_NE(log.find(ErrorEntry("start.txt", 2)), std::string::npos) << log;
    EXPECT_NE(log.find(ErrorEntry("start.txt", 3)), std::string::npos) << log;
    EXPECT_NE(log.find(ErrorEntry("start.txt", 4)), std::string::npos) << log;
    // An unknown name is only logged; the line does not fail.
    EXPECT_NE(log.find(UndefinedWrite("x")), std::string::npos) << log;
    EXPECT_EQ(log.find(ErrorEntry("start.txt", 5)), std::string::npos) << log;
}

TEST_F(cInterpreter, ScriptNamesAreLowerCased)
{
    // The GOTO has no label to find and fails on purpose: its report makes the stored name
    // visible, "sub.txt" although the CALL wrote "SUB.TXT".
    Script("sub.txt", {"in sub", ".GOTO nowhere"});
    Script("start.txt", {".CALL SUB.TXT"});
    EXPECT_TRUE(RunScenario());
    EXPECT_EQ(Shown(), (tLines{"in sub"}));
    EXPECT_NE(Log().find(ErrorEntry("sub.txt", 2)), std::string::npos);
}

TEST_F(cInterpreter, LongLinesAreCutTo999Bytes)
{
    // The 501 bytes past the limit are dropped and do not come back as a second line, hence
    // exactly one recorded line. The overlong "?" line shows nothing; the run just has to get past
    // it.
    Script("start.txt", {std::string(1500, 'x'), "?" + std::string(1200, 'y')});
    EXPECT_TRUE(RunScenario());
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0], std::string(999, 'x'));
}

TEST_F(cInterpreter, CallReturnsToTheLineAfterIt)
{
    Script("sub.txt", {"sub one", "sub last"});
    Script("start.txt", {"before", ".CALL sub.txt", "after", ".CALL missing.txt", "end"});
    EXPECT_TRUE(RunScenario());
    EXPECT_EQ(Shown(), (tLines{"before", "sub one", "sub last", "after", "end"}));
    EXPECT_NE(Log().find(ErrorEntry("start.txt", 4)), std::string::npos) << Log();
    EXPECT_EQ(gRootScript.child, nullptr);
}

TEST_F(cInterpreter, ExitEndsOnlyTheCurrentFile)
{
    Script("sub.txt", {"sub", ".EXIT", "never"});
    // The lower-case ".exit" has to work like ".EXIT". The one in sub.txt returns to "back", the
    // one in the root file ends the run.
    Script("start.txt", {".CALL sub.txt", "back", ".exit", "never either"});
    EXPECT_TRUE(RunScenario());
    EXPECT_EQ(Shown(), (tLines{"sub", "back"}));
    // The main loop then starts the scenario afresh.
    EXPECT_TRUE(RunScenario());
    EXPECT_EQ(Shown(), (tLines{"sub", "back", "sub", "back"}));
}

TEST_F(cInterpreter, LoadReplacesTheFile)
{
    Script("next.txt", {"next"});
    Script("start.txt", {"first", ".LOAD next.txt", "never"});
    EXPECT_TRUE(RunScenario());
    EXPECT_EQ(Shown(), (tLines{"first", "next"}));

    // A failed LOAD leaves the context empty: the file ends; the report has no name.
    ClearRecordedTextLines();
    // The old file is already given up when the new one cannot be read, so "never" stays unseen
    // here too.
    Script("start.txt", {"first", ".LOAD gone.txt", "never"});
    EXPECT_TRUE(RunScenario());
    EXPECT_EQ(Shown(), (tLines{"first"}));
    EXPECT_NE(Log().find(ErrorEntry("", 0)), std::string::npos);
}

TEST_F(cInterpreter, QuitEndsEverythingWithoutAReport)
{
    Script("sub.txt", {"sub", ".QUIT", "never"});
    Script("start.txt", {".CALL sub.txt", "never either"});
    EXPECT_TRUE(RunScenario());
    EXPECT_EQ(Shown(), (tLines{"sub"}));
    EXPECT_TRUE(gInput.quit);
    // These bytes are the fixed beginning of what ErrorEntry builds, so a report for whatever file
    // or line would be found.
    EXPECT_EQ(Log().find("\x83G\x83\x89\x81["), std::string::npos) << Log();
}

TEST_F(cInterpreter, SelfCallingFileStopsAtTheDepthLimit)
{
    Script("self.txt", {".CALL self.txt", "unwound"});
    Script("start.txt", {".CALL self.txt", "root end"});
    EXPECT_TRUE(RunScenario());
    const tLines shown = Shown();
    // Each self.txt context shows "unwound" once as the chain returns, kMaxCallDepth of them, and
    // "root end" adds one. The deepest context shows it too, because its failed CALL is merely
    // skipped.
    ASSERT_EQ(shown.size(), static_cast<size_t>(kMaxCallDepth) + 1);
    EXPECT_EQ(shown.back(), "root end");
    // Only the CALL that would pass the limit fails.
    const std::string log = Log();
    const std::string entry = ErrorEntry("self.txt", 1);
    ASSERT_NE(log.find(entry), std::string::npos);
    // Searching again from one byte past the first match finds nothing, so the entry occurs
    // exactly once.
    EXPECT_EQ(log.find(entry, log.find(entry) + 1), std::string::npos);

    // The limit is per chain: the next CALL works again.
    ClearRecordedTextLines();
    Script("start.txt", {".CALL self.txt", ".CALL plain.txt"});
    Script("plain.txt", {"plain"});
    EXPECT_TRUE(RunScenario());
    EXPECT_EQ(Shown().back(), "plain");
}

TEST_F(cInterpreter, RestartAbandonsEveryContext)
{
    Script("sub.txt", {"s1", "s2", "s3"});
    Script("start.txt", {"a", ".CALL sub.txt", "after"});
    gOnTextLine = [](const std::string& line)
    {
        if (line == "s2")
        {
            // With the restore record emptied, the restart begins at the first line of start.txt
            // and not at a saved position.
            ClearRestoreRecord();
            gApp.restartRequested = true;
        }
    };
    EXPECT_TRUE(RunScenario());
    EXPECT_EQ(Shown(), (tLines{"a", "s1", "s2"}));
    EXPECT_EQ(gRootScript.child, nullptr);
    EXPECT_STREQ(gRootScript.name, "start.txt"); // left for the next run to rebuild

    // Left in place, the hook would ask for another restart at "s2" and the second run would stop
    // there as well.
    gOnTextLine = nullptr;
    ClearRecordedTextLines();
    EXPECT_TRUE(RunScenario());
    EXPECT_FALSE(gApp.restartRequested);
    EXPECT_EQ(Shown(), (tLines{"a", "s1", "s2", "s3", "after"}));
}

TEST_F(cInterpreter, GameSavedInsideACallResumesThere)
{
    Script("sub.txt", {"s1", "s2", "s3"});
    Script("start.txt", {".chapter Title Sub", "a", ".CALL sub.txt", "after"});
    // Static, so that the hook can reach it without a capture; cleared by hand because it outlives
    // one pass when the test is repeated.
    static sScriptState saved;
    memset(&saved, 0, sizeof(saved));
    gOnTextLine = [](const std::string& line)
    {
        if (line == "s2") SaveScriptState(saved);
    };
    EXPECT_TRUE(RunScenario());

    EXPECT_STREQ(saved.chapterTitle, "Title");
    EXPECT_STREQ(saved.chapterSubtitle, "Sub");
    EXPECT_EQ(saved.windowMode, kWindowAdv);
    EXPECT_STREQ(saved.contexts[0].name, "start.txt");
    // Resume lines count from 0, unlike the line numbers in reports: ".chapter" is 0, "a" 1, the
    // CALL 2 and "after" 3.
    EXPECT_EQ(saved.contexts[0].resumeLine, 3); // after the CALL line
    EXPECT_STREQ(saved.contexts[1].name, "sub.txt");
    EXPECT_EQ(saved.contexts[1].resumeLine, 1); // the text line itself
    // An empty name marks the end of the saved chain.
    EXPECT_EQ(saved.contexts[2].name[0], '\0');

    gOnTextLine = nullptr;
    ClearRecordedTextLines();
    // Wipes the title, so that finding "Title" again after the run proves it came from the record.
    SetChapter("", "");
    LoadScriptState(saved);
    // Loading only asks for a restart; the contexts are rebuilt from the record by the next
    // RunScenario.
    EXPECT_TRUE(gApp.restartRequested);
    EXPECT_TRUE(RunScenario());
    EXPECT_EQ(Shown(), (tLines{"s2", "s3", "after"}));
    EXPECT_STREQ(gScript.chapterTitle, "Title");
    // The record is consumed: the next run starts fresh.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&gScript.restoreRecord);
    EXPECT_TRUE(std::all_of(bytes, bytes + sizeof(sScriptState), [](uint8_t b) { return b == 0; }));
}

TEST_F(cInterpreter, NovelPageIsReplayedFromItsPageBreak)
{
    Script("start.txt", {".mode novel", "p0", ".", "?A=1", "p1", "p2", "end"});
    static sScriptState saved;
    memset(&saved, 0, sizeof(saved));
    gOnTextLine = [](const std::string& line)
    {
        if (line == "p2") SaveScriptState(saved);
    };
    EXPECT_TRUE(RunScenario());
    EXPECT_EQ(saved.windowMode, kWindowNovel);
    EXPECT_EQ(saved.contexts[0].resumeLine, 3);

    gOnTextLine = nullptr;
    ClearRecordedTextLines();
    // The replay starts behind the ".mode" line, so novel mode can return only from the record.
    SetWindowMode(kWindowAdv);
    LoadScriptState(saved);
    EXPECT_TRUE(RunScenario());
    EXPECT_EQ(Shown(), (tLines{"p1", "p2", "end"}));
    EXPECT_EQ(GetWindowMode(), kWindowNovel);
}

// A novel page entered without a page break replays from its own first line, not from the
// box line before it.
TEST_F(cInterpreter, NovelPageWithoutPageBreakReplaysFromItsFirstLine)
{
    Script("start.txt", {"a0", ".mode novel", "n1", "n2", "end"});
    static sScriptState saved;
    memset(&saved, 0, sizeof(saved));
    gOnTextLine = [](const std::string& line)
    {
        if (line == "n2") SaveScriptState(saved);
    };
    EXPECT_TRUE(RunScenario());
    // Counted from 0, "a0" is 0, ".mode novel" 1 and "n1" 2.
    EXPECT_EQ(saved.contexts[0].resumeLine, 2);

    gOnTextLine = nullptr;
    ClearRecordedTextLines();
    SetWindowMode(kWindowAdv);
    LoadScriptState(saved);
    EXPECT_TRUE(RunScenario());
    EXPECT_EQ(Shown(), (tLines{"n1", "n2", "end"}));
}

TEST_F(cInterpreter, DualModeKeepsTheFirstLineAsPageStart)
{
    Script("start.txt", {".mode dual", "one", "two", "three"});
    static std::vector<std::pair<int32_t, uint8_t>> seen;
    seen.clear();
    gOnTextLine = [](const std::string&)
    {
        // A throwaway record at each text line lets the page start and the window mode be followed
        // step by step.
        sScriptState s = {};
        SaveScriptState(s);
        seen.push_back({s.contexts[0].resumeLine, s.windowMode});
    };
    EXPECT_TRUE(RunScenario());
    // "two" continues the page of "one"; "three" (back in adv) starts a page.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], (std::pair<int32_t, uint8_t>{1, kWindowDual}));
    EXPECT_EQ(seen[1], (std::pair<int32_t, uint8_t>{1, kWindowDual}));
    EXPECT_EQ(seen[2], (std::pair<int32_t, uint8_t>{3, kWindowAdv}));
}

TEST_F(cInterpreter, DeepSaveKeepsTheSixteenOutermostContexts)
{
    for (int k = 1; k <= 20; ++k)
    {
        // Built with append: GCC 12 warns falsely (-Wrestrict) on literal + temporary at -O3.
        std::string next = "deep";
        // Files c1 to c19 each call the next one, and c20 shows "deep" instead. With start.txt
        // that makes 21 open contexts at the moment of saving.
        if (k < 20) next = std::string(".CALL c").append(std::to_string(k + 1)).append(".txt");
        const std::string name = std::string("c").append(std::to_string(k)).append(".txt");
        Script(name, {next, std::string("back ").append(std::to_string(k))});
    }
    Script("start.txt", {".CALL c1.txt", "root end"});
    static sScriptState saved;
    memset(&saved, 0, sizeof(saved));
    gOnTextLine = [](const std::string& line)
    {
        if (line == "deep") SaveScriptState(saved);
    };
    EXPECT_TRUE(RunScenario());
    // One "deep", twenty "back" lines and "root end".
    EXPECT_EQ(Shown().size(), 22u);
    // Slot 0 holds start.txt, so slot 15 is c15.txt, and c16 to c20 are not kept.
    EXPECT_STREQ(saved.contexts[15].name, "c15.txt");

    gOnTextLine = nullptr;
    ClearRecordedTextLines();
    LoadScriptState(saved);
    EXPECT_TRUE(RunScenario());
    // c15 resumes behind its CALL, so the replay opens with "back 15" and counts down to "back 1";
    // "deep" and "back 16" to "back 20" are lost.
    tLines expected;
    for (int k = 15; k >= 1; --k)
        expected.push_back("back " + std::to_string(k));
    expected.push_back("root end");
    EXPECT_EQ(Shown(), expected);
}

TEST_F(cInterpreter, DamagedRestoreRecordsEndQuietly)
{
    Script("start.txt", {"s0", "s1", ".CALL sub.txt", "after"});
    Script("sub.txt", {"sub0"});

    // A caller whose saved callee no longer exists continues after its CALL line.
    sScriptState record = {};
    strcpy(record.contexts[0].name, "start.txt");
    record.contexts[0].resumeLine = 3;
    strcpy(record.contexts[1].name, "gone.txt");
    LoadScriptState(record);
    EXPECT_TRUE(RunScenario());
    EXPECT_EQ(Shown(), (tLines{"after"}));

    // Unterminated strings, lines out of range and an unknown window mode: a resume line the
    // file does not have starts the context at its beginning.
    ClearRecordedTextLines();
    // Fills the strings without a terminator, so this must come before the fields set below, which
    // give back one usable file name.
    memset(&record, 'a', sizeof(record));
    strcpy(record.contexts[0].name, "start.txt");
    record.contexts[0].resumeLine = INT32_MAX;
    record.contexts[1].resumeLine = -5;
    record.windowMode = 200;
    LoadScriptState(record);
    EXPECT_TRUE(RunScenario());
    // "sub0" comes from the CALL in start.txt being run again, not from the record, whose second
    // context names no existing file.
    EXPECT_EQ(Shown(), (tLines{"s0", "s1", "sub0", "after"}));
    // The title is cut to 99 characters to leave room for its terminator.
    EXPECT_EQ(strlen(gScript.chapterTitle), 99u);
    EXPECT_EQ(GetWindowMode(), kWindowAdv);
}

TEST_F(cInterpreter, RunsAGameFromAnArchive)
{
    cArchiveWriter pack(1);
    pack.Add("flags.txt", "G0=runs\r\n", 0x21);
    // The CALL writes "Next.TXT" while the archive entry is "next.txt", so lower-casing has to
    // work for packed files too.
    pack.Add("script\\start.txt", "?runs = runs + 1\r\n.CALL Next.TXT\r\nend\r\n", 0x5A);
    pack.Add("script\\next.txt", "next\r\n", 0x11);
    temp.Write("data/game.dat", pack.Build());
    // The archives must be scanned before the definitions are loaded, since flags.txt exists only
    // inside game.dat.
    ASSERT_TRUE(ScanArchives());
    ASSERT_TRUE(LoadVariableDefinitions("flags.txt"));
    EXPECT_TRUE(RunScenario());
    EXPECT_EQ(Shown(), (tLines{"next", "end"}));

    // The G value lives on in its flag file.
    ResetVariables();
    // The values in memory were just reset, so the 1 read below, from 0 + 1 in the script, must
    // come from disk.
    ASSERT_TRUE(LoadVariableDefinitions("flags.txt"));
    EXPECT_EQ(GetVariable("runs"), 1);
    EXPECT_EQ(Log(), "");
}
