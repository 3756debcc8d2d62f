// Self-voicing and the clipboard as the text window, the choices and the screens use them,
// against a stand-in speech service on a Unix socket.
#include "spots/SpotsFixture.h"

#include "app/ReaderAids.h"
#include "platform/Speech.h"
#include "sound/Sound.h"
#include "support/SpeechStandIn.h"
#include "screens/BacklogScreen.h"
#include "text/Backlog.h"
#include "text/Choice.h"
#include "tools/synth/OggEncode.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace
{

// UTF-8 of 「, 」 and 。.
const std::string kOpen = "\xE3\x80\x8C", kClose = "\xE3\x80\x8D", kStop = "\xE3\x80\x82";
// こんにちは in Shift-JIS and in UTF-8.
const char* const kHelloSjis = "\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD";
const std::string kHello = "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF";

class cReadingAids : public cSpotsFixture
{
  protected:
    void SetUp() override
    {
        cSpotsFixture::SetUp();
        ASSERT_TRUE(service.Listening());
        setenv("SPEECHD_ADDRESS", service.Address().c_str(), 1);
        // The virtual clock runs far ahead of the speaking thread: every request is handed
        // over before the game goes on, as a real service would hear it at play speed.
        mPlatform::SetSpeechInStep(true);
        gConfig.options = kOptionSelfVoicing;
    }
    void TearDown() override
    {
        ShutdownReaderAids();
        mPlatform::SetSpeechInStep(false);
        unsetenv("SPEECHD_ADDRESS");
        gConfig.options = 0;
        cSpotsFixture::TearDown();
    }

    // What the service heard once everything queued has reached it.
    std::vector<std::string> Record()
    {
        EXPECT_TRUE(mPlatform::FlushSpeech(5000));
        return service.Record();
    }
    std::vector<std::string> Spoken()
    {
        EXPECT_TRUE(mPlatform::FlushSpeech(5000));
        return service.Spoken();
    }
    // The spoken texts and the cancels, in order ("SAY text" or "CANCEL").
    std::vector<std::string> SaysAndCancels()
    {
        std::vector<std::string> out;
        for (const std::string& line : Record())
            if (line.rfind("SAY ", 0) == 0)
                out.push_back(line);
            else if (line.rfind("CANCEL", 0) == 0)
                out.push_back("CANCEL");
        return out;
    }

    void ChoiceOf(const std::vector<std::string>& items)
    {
        WriteFrames("sys_select_item.png", 440, 30, {{64, 64, 64}, {0, 96, 0}, {0, 0, 96}});
        InitChoiceGraphics();
        BeginChoice("");
        for (size_t n = 0; n < items.size(); ++n)
            ASSERT_TRUE(AddChoiceItem(int32_t(n + 1), items[n].c_str()));
    }
    void MoveAt(uint32_t atMs, int32_t x, int32_t y)
    {
        mPlatform::sEvent ev;
        ev.type = mPlatform::eEventType::MouseMove;
        ev.x = x;
        ev.y = y;
        backend.InjectAt(atMs, ev);
    }

    // Automatic advance at auto speed 9 (700 ms after the line is out), the text typed at once.
    uint32_t AutoAdvance()
    {
        gConfig.textSpeed = 10;
        gConfig.autoSpeed = 9;
        gInput.readMode = ReadAuto;
        return AutoAdvanceLimitMs();
    }
    // Shows a line and gives how long it stayed (virtual time).
    uint32_t ShownFor(const char* line)
    {
        const uint32_t start = Now();
        ShowTextLine(line);
        return Now() - start;
    }

    cSpeechStandIn service{temp / "speechd.sock"};
};

} // namespace

TEST_F(cReadingAids, LinesAreReadWithoutMarkupTheSpeakerFirstAndAdvancingCancels)
{
    gConfig.textSpeed = 10;
    ClickAt(Now() + 3000);
    ClickAt(Now() + 6000);
    ShowTextLine((std::string("Kei:[") + kHelloSjis + "]/wor@ld").c_str());
    ShowTextLine("narration");

    EXPECT_EQ(SaysAndCancels(), (std::vector<std::string>{"SAY Kei" + kOpen + kHello + "world" + kClose,
                                                          "CANCEL", "SAY narration", "CANCEL"}));
    const std::vector<std::string> lines = Record();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "SET SELF LANGUAGE ja"), lines.end());
    // The rate follows the text speed: 10 is the fastest the setting offers.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "SET SELF RATE 50"), lines.end());
    EXPECT_EQ(SpeechRateFor(0), -50);
    EXPECT_EQ(SpeechRateFor(5), 0);
    EXPECT_EQ(SpeechRateFor(99), 50);
}

TEST_F(cReadingAids, ALineWhoseVoiceIsHeardIsNotRead)
{
    ASSERT_TRUE(StartSound());
    const std::vector<uint8_t> ogg = mSynth::EncodeOgg(mSynth::Tone(300, 8000, 22050, 1, 22050), 1, 22050);
    temp.Write("data/voice/kei.ogg", std::string(ogg.begin(), ogg.end()));
    ASSERT_TRUE(PlayVoice("kei.ogg"));
    ClickAt(Now() + 500);
    ShowTextLine("Kei:voiced");
    ClickAt(Now() + 500);
    ShowTextLine("Kei:silent");
    ShutdownSound();
    EXPECT_EQ(Spoken(), std::vector<std::string>{"Kei" + kOpen + "silent" + kClose});
}

TEST_F(cReadingAids, SkippedLinesAndSystemModeLinesAreNotRead)
{
    gInput.readMode = ReadSkip;
    ShowTextLine("skipped");
    gInput.readMode = ReadNormal;
    SetWindowMode(kWindowSystem);
    ShowTextLine("system");
    EXPECT_TRUE(Spoken().empty());
}

TEST_F(cReadingAids, AChoiceReadsItsItemsThenTheItemThatTakesTheFocus)
{
    ChoiceOf({"one", "two", "three"});
    PointAt(700, 10);
    MoveAt(Now() + 100, 300, 160 + 30 + 15); // over "two"
    MoveAt(Now() + 200, 300, 160 + 30 + 20); // still over "two": not read again
    MoveAt(Now() + 300, 700, 10);            // over nothing
    MoveAt(Now() + 400, 300, 160 + 15);      // over "one"
    ClickAtPoint(Now() + 500, 300, 160 + 15);
    EXPECT_EQ(WaitChoice(), 1);
    EXPECT_EQ(SaysAndCancels(),
              (std::vector<std::string>{"SAY one" + kStop + "two" + kStop + "three", "CANCEL", "SAY two",
                                        "CANCEL", "SAY one", "CANCEL"}));
}

TEST_F(cReadingAids, CursorKeysMoveTheFocusAndItIsRead)
{
    ChoiceOf({"one", "two"});
    PointAt(300, 160 + 15);
    KeyAt(Now() + 100, mPlatform::KeyDown);
    ClickAtPoint(Now() + 300, 300, 160 + 30 + 15);
    EXPECT_EQ(WaitChoice(), 2);
    // The item under the pointer when the list appeared is not read on its own.
    EXPECT_EQ(Spoken(), (std::vector<std::string>{"one" + kStop + "two", "two"}));
}

TEST_F(cReadingAids, TheBacklogReadsTheRowUnderTheFocus)
{
    mLogBox::Clear();
    mLogBox::AddLine("Kei", "older");
    mLogBox::AddLine("", "newest");
    WriteFrames("sys_log_item.png", 440, 80, {{64, 64, 64}, {0, 96, 0}, {0, 0, 96}});
    // Rows from the bottom: id 1 (newest) at y 360, id 2 at y 280.
    PointAt(700, 590);
    MoveAt(Now() + 100, 300, 400);
    MoveAt(Now() + 200, 300, 320);
    mPlatform::sEvent cancel;
    cancel.type = mPlatform::eEventType::MouseUp;
    cancel.button = mPlatform::MouseRight;
    backend.InjectAt(Now() + 300, cancel);
    mLogBox::Run();
    EXPECT_EQ(Spoken(), (std::vector<std::string>{"newest", "Kei" + kOpen + "older" + kClose}));
}

TEST_F(cReadingAids, WithoutAServiceTheGamePlaysOnAndTheLogSaysSoOnce)
{
    ShutdownReaderAids();
    setenv("SPEECHD_ADDRESS", ("unix_socket:" + (temp / "nobody.sock")).c_str(), 1);
    ClickAt(Now() + 500);
    ClickAt(Now() + 1500);
    ClickAt(Now() + 2500);
    ShowTextLine("one");
    ASSERT_TRUE(mPlatform::FlushSpeech(5000));
    ShowTextLine("two");
    ShowTextLine("three");
    EXPECT_EQ(RecordedTextLines().size(), 3u);
    EXPECT_EQ(mPlatform::SpeechState(), mPlatform::eSpeechState::Unavailable);
    const std::string log = Log();
    const size_t first = log.find("self-voicing: no speech service");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("self-voicing", first + 1), std::string::npos);
}

TEST_F(cReadingAids, ShownLinesGoToTheClipboardAsNameAndQuotedText)
{
    gConfig.options = kOptionClipboard;
    struct sCase
    {
        std::string line, clipboard;
    } cases[] = {
        {std::string("Kei:") + kHelloSjis + "@/[!]", "Kei" + kOpen + kHello + "!" + kClose},
        {std::string("narration ") + kHelloSjis, "narration " + kHello},
    };
    for (const sCase& c : cases)
    {
        ClickAt(Now() + 1000); // after the typing
        ShowTextLine(c.line.c_str());
        EXPECT_EQ(backend.clipboardText, c.clipboard) << c.line;
    }
    // Choices are not copied.
    const int before = backend.clipboardSets;
    ChoiceOf({"one", "two"});
    PointAt(300, 160 + 15);
    ClickAtPoint(Now() + 100, 300, 160 + 15);
    EXPECT_EQ(WaitChoice(), 1);
    EXPECT_EQ(backend.clipboardSets, before);
    // The clipboard alone does not speak.
    EXPECT_EQ(mPlatform::SpeechState(), mPlatform::eSpeechState::Unused);
}

TEST_F(cReadingAids, WithBothBitsClearNothingIsReadOrCopied)
{
    gConfig.options = 0;
    ClickAt(Now() + 200);
    ShowTextLine("Kei:line");
    ChoiceOf({"one", "two"});
    PointAt(300, 160 + 15);
    KeyAt(Now() + 100, mPlatform::KeyDown);
    ClickAtPoint(Now() + 300, 300, 160 + 30 + 15);
    EXPECT_EQ(WaitChoice(), 2);
    EXPECT_EQ(mPlatform::SpeechState(), mPlatform::eSpeechState::Unused);
    EXPECT_EQ(backend.clipboardSets, 0);
    EXPECT_TRUE(service.Record().empty());
}

TEST_F(cReadingAids, VTogglesSelfVoicingWhileTextIsReadAndKeepsItInTheFile)
{
    gConfig.options = 0;
    KeyAt(Now() + 200, 'V');
    ClickAt(Now() + 400);
    ShowTextLine("first");
    EXPECT_TRUE(OptionOn(kOptionSelfVoicing));
    std::string stored = temp.Read("save/confdata.000");
    ASSERT_EQ(stored.size(), 56u);
    ScrambleBlock(stored.data(), 56);
    EXPECT_EQ(uint8_t(stored[55]), kOptionSelfVoicing);
    ClickAt(Now() + 400);
    ShowTextLine("second");
    EXPECT_EQ(Spoken(), std::vector<std::string>{"second"});
}

TEST_F(cReadingAids, AutomaticAdvanceWaitsForTheLineToBeReadOutThenItsUsualDelay)
{
    const uint32_t delay = AutoAdvance();
    // The service ends the speech 3 s into the line, well inside the line's time limit; the
    // test waits until the notice has reached the game before the next frame.
    const uint32_t endAt = Now() + 3000;
    bool ended = false;
    backend.probe = [&](const uint8_t*, uint32_t now)
    {
        if (ended || int32_t(now - endAt) < 0) return;
        ended = true;
        service.EndSpeaking();
        for (int n = 0; n < 500 && mPlatform::SpeechInProgress(); ++n)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    ShowTextLine("Kei:line");
    const uint32_t advancedAt = Now();
    ASSERT_TRUE(ended);
    EXPECT_FALSE(mPlatform::SpeechInProgress());
    EXPECT_GE(advancedAt - endAt, delay);
    EXPECT_LT(advancedAt - endAt, delay + 300);
    EXPECT_EQ(SaysAndCancels(), (std::vector<std::string>{"SAY Kei" + kOpen + "line" + kClose, "CANCEL"}));
}

TEST_F(cReadingAids, WithoutAnEndNoticeTheLineCountsAsReadAfterItsTimeLimit)
{
    const uint32_t delay = AutoAdvance();
    // The limit grows with the characters read, not with their bytes.
    EXPECT_EQ(ReadingTimeLimitMs(kHello), ReadingTimeLimitMs("abcde"));
    EXPECT_GT(ReadingTimeLimitMs("abcdef"), ReadingTimeLimitMs("abcde"));
    const uint32_t limit = ReadingTimeLimitMs("narration");
    const uint32_t shown = ShownFor("narration");
    EXPECT_FALSE(mPlatform::SpeechInProgress()); // the advance cancelled it
    EXPECT_GE(shown, limit + delay);
    EXPECT_LT(shown, limit + delay + 300);
    EXPECT_EQ(service.EndsSent(), 0);
}

TEST_F(cReadingAids, WhileALineIsReadInAutomaticModeClicksActAtOnceAndAdvancingCancels)
{
    AutoAdvance();
    // The first click ends automatic advance, as ever; the second advances.
    ClickAt(Now() + 1500);
    ClickAt(Now() + 2500);
    const uint32_t shown = ShownFor("narration");
    EXPECT_EQ(gInput.readMode, ReadNormal);
    EXPECT_GE(shown, 2500u);
    EXPECT_LT(shown, 2500u + 300);
    EXPECT_EQ(SaysAndCancels(), (std::vector<std::string>{"SAY narration", "CANCEL"}));
    EXPECT_FALSE(mPlatform::SpeechInProgress());
}

TEST_F(cReadingAids, WithSelfVoicingOffOrNoServiceAutomaticAdvanceKeepsItsUsualDelay)
{
    const uint32_t delay = AutoAdvance();
    // The same line with both bits clear gives the delay as it always was.
    gConfig.options = 0;
    const uint32_t before = ShownFor("narration");
    EXPECT_GE(before, delay);
    EXPECT_LT(before, delay + 300);
    EXPECT_TRUE(service.Record().empty());

    struct sCase
    {
        const char* what;
        uint8_t options;
        bool service;
    } cases[] = {
        {"clipboard alone", kOptionClipboard, true},
        {"self-voicing without a service", kOptionSelfVoicing, false},
    };
    for (const sCase& c : cases)
    {
        ShutdownReaderAids();
        if (!c.service) setenv("SPEECHD_ADDRESS", ("unix_socket:" + (temp / "nobody.sock")).c_str(), 1);
        gConfig.options = c.options;
        EXPECT_EQ(ShownFor("narration"), before) << c.what;
    }
    EXPECT_TRUE(service.Record().empty());
}
