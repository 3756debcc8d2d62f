// Page rollback: ten pages read and three stepped back restore each page exactly as it was;
// global flags stay; reading on keeps the pages stepped back from until a new choice; the R key
// and a wheel turn down at the backlog's newest lines step back while text is read.
#include "screens/Rollback.h"

#include "ScreensFixture.h"
#include "app/SystemHooks.h"
#include "screens/Screens.h"
#include "sound/Sound.h"
#include "stage/Stage.h"
#include "tools/synth/OggEncode.h"

#include <gtest/gtest.h>

#include <map>

namespace
{

using tLines = std::vector<std::string>;
using tBody = std::vector<uint8_t>;

// Takes the state in the same layout as a save slot's body, so two moments can be compared byte by
// byte.
tBody Capture()
{
    tBody body(kSlotBodyBytes);
    CaptureGameBody(body.data());
    return body;
}

class cRollback : public cScreensFixture
{
  protected:
    void SetUp() override
    {
        cScreensFixture::SetUp();
        InstallScreenHooks();
        mRollback::Install();
    }
    void At(uint32_t ms, const mPlatform::sEvent& ev) { backend.InjectAt(ms, ev); }
    void KeyAt(uint32_t ms, int32_t key)
    {
        mPlatform::sEvent ev;
        ev.type = mPlatform::eEventType::KeyDown;
        ev.key = key;
        At(ms, ev);
        ev.type = mPlatform::eEventType::KeyUp;
        At(ms, ev);
    }
    // Reads the scenario to lastLine, then takes `back` steps back and `forward` steps
    // forward, each when the page the step went to is shown again. Returns each line shown
    // from the first step on, with the pages that can be stepped back and forward to there.
    tLines StepThrough(const std::string& lastLine, int back, int forward)
    {
        tLines seen;
        bool reachedEnd = false;
        gOnScreensLine = [&](const std::string& line)
        {
            if (!reachedEnd)
            {
                if (line != lastLine) return;
                reachedEnd = true;
            }
            else
                seen.push_back(line + " " + std::to_string(mRollback::PagesBack()) + "/" +
                               std::to_string(mRollback::PagesForward()));
            while (back > 0)
            {
                --back;
                if (mRollback::StepBack()) return;
            }
            if (forward > 0)
            {
                --forward;
                EXPECT_TRUE(mRollback::StepForward()) << "after " << line;
                return;
            }
            gInput.quit = true;
        };
        EXPECT_TRUE(RunClicking());
        for (int runs = 0; gApp.restartRequested && runs < 100; ++runs)
        {
            ClearInput();
            RunClicking();
        }
        gOnScreensLine = nullptr;
        return seen;
    }
    void CloseAt(uint32_t ms)
    {
        mPlatform::sEvent ev;
        ev.type = mPlatform::eEventType::CloseRequest;
        At(ms, ev);
    }
};

// One colour for each of the ten pages, while the styles cycle with k % 3, so neighbouring pages
// differ in picture, colour and style. Page 1 gives layer 2 RED with "evening", page 2 gives layer
// 3 BLUE with "normal".
const char* const kColours[] = {"RED",   "BLUE",   "GREEN",  "PINK",   "GRAY",
                                "BROWN", "YELLOW", "ORANGE", "PURPLE", "WHITE"};
const char* const kStyles[] = {"night", "evening", "normal"};

} // namespace

// The first run reads ten pages and steps back from the last; the second reads on from page 7.
// Each page's state is captured in both runs and compared.
TEST_F(cRollback, TenPagesForwardAndThreeBackRestoreEachPageExactly)
{
    temp.Write("data/flags.txt", "L0=page\r\nG0=seen\r\n");
    ASSERT_TRUE(LoadVariableDefinitions("flags.txt"));
    std::vector<std::string> lines;
    for (int k = 1; k <= 10; ++k)
    {
        lines.push_back("?page = " + std::to_string(k));
        lines.push_back("?seen = seen + 1");
        lines.push_back(std::string(".img ") + std::to_string(k % 3 + 1) + " " + kColours[k - 1]);
        lines.push_back(std::string(".filter ") + kStyles[k % 3]);
        lines.push_back(".chapter Chapter" + std::to_string(k));
        lines.push_back("Page " + std::to_string(k));
    }
    Script("start.txt", lines);
    // The line handler below captures nothing, so what it fills must be static. Static data
    // survives a repeated run of the test, hence the clearing before use.
    static std::map<std::string, tBody> first;
    static std::map<std::string, tBody> replayed;
    static int32_t forwardAtPage8;
    first.clear();
    replayed.clear();
    forwardAtPage8 = -1;
    gOnScreensLine = [](const std::string& line)
    {
        // A line seen for the first time belongs to the forward reading; seen again, it is a
        // replay after the rollback.
        if (!first.count(line))
        {
            first[line] = Capture();
            if (line == "Page 10")
            {
                // Page 10 minus three steps is page 7.
                for (int i = 0; i < 3; ++i)
                    EXPECT_TRUE(mRollback::StepBack());
            }
            return;
        }
        if (!replayed.count(line)) replayed[line] = Capture();
        if (line == "Page 8") forwardAtPage8 = mRollback::PagesForward();
    };
    ASSERT_TRUE(RunClicking());
    EXPECT_TRUE(gApp.restartRequested);
    // Standing on page 7, pages 1 to 6 lie behind and 8 to 10 ahead.
    EXPECT_EQ(mRollback::PagesBack(), 6);
    EXPECT_EQ(mRollback::PagesForward(), 3);
    // Global flags are the game's memory: not stepped back.
    EXPECT_EQ(GetVariable("seen"), 10);
    EXPECT_EQ(GetVariable("page"), 7);

    ClearRecordedTextLines();
    ASSERT_TRUE(RunClicking());
    // The restored page is shown again itself, not skipped, so the replay starts with page 7.
    EXPECT_EQ(RecordedTextLines(), (tLines{"Page 7", "Page 8", "Page 9", "Page 10"}));
    for (const char* page : {"Page 7", "Page 8", "Page 9"})
    {
        SCOPED_TRACE(page);
        ASSERT_TRUE(replayed.count(page));
        const tBody& a = first[page];
        // The comparison ends where the backlog begins; the backlog's own bytes are not part of
        // this check.
        const tBody& b = replayed[page];
        // Script, sound, stage (layers, tint, window style) and local variables as they were.
        EXPECT_TRUE(std::equal(a.begin(), a.begin() + kBodyBacklog, b.begin()));
    }
    EXPECT_EQ(forwardAtPage8, 2) << "reading on keeps the pages stepped back from";
    // Page 7 resumes at its text line, after its own increment, so only pages 8, 9 and 10 count
    // again: 10 + 3 = 13.
    EXPECT_EQ(GetVariable("seen"), 13);
}

TEST_F(cRollback, ChoiceAfterSteppingBackForgetsTheForwardPages)
{
    Script("start.txt", {"A", "B", "C"});
    gOnScreensLine = [](const std::string& line)
    {
        // Holds when C is first reached with A and B behind it. Two steps reach A, a third is
        // refused, and one step forward leaves B current with only C ahead.
        if (line == "C" && mRollback::PagesForward() == 0 && mRollback::PagesBack() == 2)
        {
            EXPECT_TRUE(mRollback::StepBack());
            EXPECT_TRUE(mRollback::StepBack());
            EXPECT_FALSE(mRollback::StepBack()) << "nothing before the first page";
            EXPECT_TRUE(mRollback::StepForward());
            EXPECT_EQ(mRollback::PagesForward(), 1);
            // The choice drops C from the forward pages but keeps the page behind, which is why
            // one page back remains at the end.
            gSystemHooks.choiceMade();
            EXPECT_EQ(mRollback::PagesForward(), 0);
            EXPECT_FALSE(mRollback::StepForward());
        }
    };
    ASSERT_TRUE(RunClicking());
    EXPECT_EQ(mRollback::PagesBack(), 1);
}

// The clicks reach B and C, R returns to B, the next click reads C again and the close request
// ends the run.
TEST_F(cRollback, KeyRStepsBackAPageWhileTextIsRead)
{
    Script("start.txt", {"A", "B", "C"});
    const uint32_t t = backend.GetTicks();
    ClickAt(t + 500);
    ClickAt(t + 1000);
    KeyAt(t + 1500, 'R');
    ClickAt(t + 2000);
    CloseAt(t + 2600);
    EXPECT_TRUE(RunScenario());
    ClearInput();
    // A requested restart is carried out here by running the scenario again, with leftover input
    // cleared first so that it cannot act on the new run.
    if (gApp.restartRequested) RunScenario();
    EXPECT_EQ(RecordedTextLines(), (tLines{"A", "B", "C", "B", "C"}));
}

TEST_F(cRollback, WheelDownAtTheBacklogsNewestLinesStepsBack)
{
    Script("start.txt", {"A", "B", "C"});
    const uint32_t t = backend.GetTicks();
    ClickAt(t + 500);
    ClickAt(t + 1000);
    WheelAt(t + 1500, 1);  // opens the backlog
    // The same wheel turn would scroll while newer lines exist; it becomes a page back only at the
    // newest end.
    WheelAt(t + 1800, -1); // nothing newer to scroll to: the page before
    ClickAt(t + 2300);
    CloseAt(t + 2900);
    EXPECT_TRUE(RunScenario());
    ClearInput();
    if (gApp.restartRequested) RunScenario();
    EXPECT_EQ(RecordedTextLines(), (tLines{"A", "B", "C", "B", "C"}));
}

// With 60 pages read, the history holds only the last 50 before the current one, so the 51st step
// back fails.
TEST_F(cRollback, FiftyPagesBackAtMost)
{
    temp.Write("data/flags.txt", "L0=page\r\n");
    ASSERT_TRUE(LoadVariableDefinitions("flags.txt"));
    std::vector<std::string> lines;
    for (int k = 1; k <= 60; ++k)
    {
        lines.push_back("?page = " + std::to_string(k));
        lines.push_back("Page " + std::to_string(k));
    }
    Script("start.txt", lines);
    gOnScreensLine = [](const std::string& line)
    {
        // Acts only with a full history at page 60, so the steps are taken from the newest page
        // and the limit itself is tested.
        if (line != "Page 60" || mRollback::PagesBack() != mRollback::kPagesBack) return;
        for (int i = 0; i < mRollback::kPagesBack; ++i)
            EXPECT_TRUE(mRollback::StepBack());
        EXPECT_FALSE(mRollback::StepBack());
    };
    ASSERT_TRUE(RunSkipping());
    EXPECT_EQ(GetVariable("page"), 10) << "page 10 is 50 pages before page 60";
    EXPECT_EQ(mRollback::PagesForward(), 50);
}

TEST_F(cRollback, RollbackKeysWorkOnlyWhileTextIsRead)
{
    // An action left in gInput is cleared to 0 by these two sets, so a rollback cannot start from
    // a choice or a screen; the reading set lets it through.
    for (eAccelSet set : {AccelChoosing, AccelScreen})
    {
        gInput.action = ActionPageBack;
        ApplyBindings(set);
        EXPECT_EQ(gInput.action, 0) << "a choice, a screen, a movie or the quiz";
    }
    gInput.action = ActionPageForward;
    ApplyBindings(AccelReading);
    EXPECT_EQ(gInput.action, ActionPageForward);
}

// Steps back from the last page one page at a time, each step taken when the page it went to
// is shown again, then forward to the end: every page comes back in order, whatever layers
// were shown and cleared on the way.
struct sStepCase
{
    const char* what;
    tLines script;
};

class cRollbackSteps : public cRollback, public ::testing::WithParamInterface<sStepCase>
{
};

TEST_P(cRollbackSteps, ReachEveryPageBackAndForward)
{
    WriteSolid("bg.png", 800, 600, 10, 20, 30);
    WriteSolid("ch.png", 200, 400, 200, 100, 50);
    WriteSolid("ch_long_name_for_the_tail.png", 100, 300, 50, 100, 200);
    Script("start.txt", GetParam().script);
    // Six steps back from the last of five pages: two of them find nothing before.
    EXPECT_EQ(StepThrough("Page4", 6, 4), (tLines{"Page3 3/1", "Page2 2/2", "Page1 1/3", "Page0 0/4",
                                                  "Page1 1/3", "Page2 2/2", "Page3 3/1", "Page4 4/0"}));
}

INSTANTIATE_TEST_SUITE_P(
    Layers, cRollbackSteps,
    ::testing::Values(
        sStepCase{"cleared",
                  {".img 0 bg.png", "Page0", "Page1", ".img 3 ch.png", "Page2", ".img 3", "Page3", "Page4"}},
        sStepCase{"shown", {".img 0 bg.png", "Page0", "Page1", ".img 3 ch.png", "Page2", "Page3", "Page4"}},
        sStepCase{"renamed",
                  {".img 3 ch_long_name_for_the_tail.png", "Page0", "Page1", ".img 3 ch.png", "Page2",
                   "Page3", "Page4"}},
        sStepCase{"none", {".img 0 bg.png", "Page0", "Page1", "Page2", "Page3", "Page4"}}),
    [](const ::testing::TestParamInfo<sStepCase>& info) { return std::string(info.param.what); });

// A load and a return to the title begin a history of their own: no step reaches the game
// played before them.
TEST_F(cRollback, HistoryEndsAtALoadAndAtATitleReturn)
{
    Script("start.txt", {"P1", "P2", "P3", "P4"});
    tLines events;
    std::map<std::string, int> shown;
    gOnScreensLine = [&](const std::string& line)
    {
        const int n = ++shown[line];
        events.push_back(line + " " + std::to_string(mRollback::PagesBack()));
        const std::string at = line + "#" + std::to_string(n);
        if (at == "P2#1")
        {
            EXPECT_TRUE(SaveToSlot(1));
        }
        if (at == "P4#1")
        {
            EXPECT_TRUE(LoadFromSlot(1));
        }
        if (at == "P2#2")
        {
            EXPECT_FALSE(mRollback::StepBack()) << "the pages before the load";
        }
        if (at == "P4#2") RequestRestart();
        if (at == "P1#2")
        {
            EXPECT_FALSE(mRollback::StepBack()) << "the game left at the title";
        }
        if (line == "P2" && n == 3) gInput.quit = true;
    };
    ASSERT_TRUE(RunClicking());
    for (int runs = 0; gApp.restartRequested && runs < 5; ++runs)
    {
        ClearInput();
        RunClicking();
    }
    EXPECT_EQ(events, (tLines{"P1 0", "P2 1", "P3 2", "P4 3", "P2 0", "P3 1", "P4 2", "P1 0", "P2 1"}));
}

// The novel pages of a scene that enters the novel modes without a page break, leaves them
// after one, and comes back to the boxes: each page the reader saw is one step.
TEST_F(cRollback, EveryNovelPageIsAStep)
{
    Script("start.txt",
           {"A0", ".mode novel", "N1", "N2", ".", ".mode novel2", "V1", "V2", ".", ".mode adv", "A1"});
    EXPECT_EQ(StepThrough("A1", 4, 3), (tLines{"V1 2/1", "N1 1/2", "A0 0/3", "N1 1/2", "V1 2/1", "A1 3/0"}));
}

// Page down and Down on the backlog's bottom row (which cursor navigation turns into a Page
// down) only scroll: at the newest lines they leave the page as it is.
TEST_F(cRollback, BacklogKeysAtTheNewestLinesDoNotStepBack)
{
    Script("start.txt", {"A", "B", "C"});
    for (int32_t key : {int32_t(mPlatform::KeyPageDown), int32_t(mPlatform::KeyDown)})
    {
        SCOPED_TRACE(key);
        ClearRecordedTextLines();
        ClearInput();
        const uint32_t t = backend.GetTicks();
        ClickAt(t + 500);
        ClickAt(t + 1000);
        WheelAt(t + 1500, 1); // opens the backlog
        for (uint32_t k = 0; k < 7; ++k)
            KeyAt(t + 1700 + 100 * k, key);
        KeyAt(t + 2600, mPlatform::KeyEscape); // leaves it
        ClickAt(t + 3000);
        EXPECT_TRUE(RunScenario());
        EXPECT_FALSE(gApp.restartRequested);
        EXPECT_EQ(RecordedTextLines(), (tLines{"A", "B", "C"}));
        mRollback::Clear();
    }
}

// A voiced line shown again by a load or by a step back plays its voice again, and its
// backlog row keeps the voice.
TEST_F(cRollback, ReplayedVoicedLinePlaysItsVoiceAgain)
{
    SetBgmThreadEnabled(false);
    ASSERT_TRUE(StartSound());
    const std::vector<uint8_t> ogg =
        mSynth::EncodeOgg(std::vector<int16_t>(2 * 44100 * 2, 1000), 2, 44100, {});
    temp.Write("data/voice/ch1/v01.ogg", std::string(ogg.begin(), ogg.end()));
    Script("start.txt", {".voice \\ch1", ".voice v01.ogg", "Aki:Hello", "Next"});
    for (const bool load : {true, false})
    {
        SCOPED_TRACE(load ? "load" : "step back");
        tLines heard;
        bool restore = false;
        gOnScreensLine = [&](const std::string& line)
        {
            mLogBox::cLogNode last;
            mLogBox::Get(1, last);
            heard.push_back(line + (IsVoicePlaying() ? " voiced" : "") + ", before it " + last.voice);
            restore = heard.size() == 2;
            if (heard.size() == 4) gInput.quit = true;
        };
        // The reader clicks through; while "Next" waits, the game is loaded or stepped back.
        uint64_t frames = 0;
        bool saved = false;
        backend.probe = [&](const uint8_t*, uint32_t now)
        {
            if (heard.size() == 1 && load && !saved) saved = SaveToSlot(1);
            if (restore)
            {
                restore = false;
                StopVoice();
                const bool restored = load ? LoadFromSlot(1) : mRollback::StepBack();
                EXPECT_TRUE(restored);
            }
            if (++frames % 4 == 0) ClickAt(now + 1);
        };
        RequestRestart();
        gInput.readMode = ReadNormal;
        for (int runs = 0; runs < 3 && !gInput.quit; ++runs)
        {
            ClearInput();
            RunScenario();
        }
        backend.probe = nullptr;
        EXPECT_EQ(heard, (tLines{"Aki:Hello voiced, before it ", "Next, before it ch1\\v01.ogg",
                                 "Aki:Hello voiced, before it ", "Next, before it ch1\\v01.ogg"}));
        gInput.quit = false;
        StopVoice();
    }
    ShutdownSound();
}
