// Headless play: the events file, the moment a screenshot shows, and the real program playing
// the bundled demo twice to the same pictures and transcript.
#include "program/HeadlessPlay.h"
#include "gfx/PngDecode.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace
{

struct sBadEvents
{
    const char* text;
    const char* error;
};

} // namespace

TEST(PlayEvents, ReadsEveryVerbInTimeOrder)
{
    const std::string text = "# a maker's play\n"
                             "\n"
                             "3000 shot title.png\r\n"
                             "1500 click\n"
                             "1500 click 10 20\n"
                             "  2000\tkey Shift+Right\n"
                             "2100 wheel -1\n"
                             "2200 move 799 599\n"
                             "2300 rclick\n"
                             "2400 ctrl on\n"
                             "2500 key f5\n"
                             "9000 quit";
    std::vector<sPlayEvent> events;
    std::string error;
    ASSERT_TRUE(ParsePlayEvents(text, events, error)) << error;
    ASSERT_EQ(events.size(), 10u);
    EXPECT_EQ(events[0].verb, ePlayVerb::Click);
    EXPECT_FALSE(events[0].hasPoint);
    EXPECT_EQ(events[1].sourceLine, 5) << "events of one moment keep their order in the file";
    EXPECT_TRUE(events[1].hasPoint);
    EXPECT_EQ(events[1].x, 10);
    EXPECT_EQ(events[1].y, 20);
    EXPECT_EQ(events[2].verb, ePlayVerb::Key);
    EXPECT_EQ(events[2].key, mPlatform::KeyRight);
    EXPECT_EQ(events[2].mods, uint32_t(mPlatform::ModShift));
    EXPECT_EQ(events[3].value, -1);
    EXPECT_EQ(events[4].verb, ePlayVerb::Move);
    EXPECT_EQ(events[5].verb, ePlayVerb::RightClick);
    EXPECT_EQ(events[6].value, 1);
    EXPECT_EQ(events[7].key, mPlatform::KeyF1 + 4);
    EXPECT_EQ(events[8].verb, ePlayVerb::Shot);
    EXPECT_EQ(events[8].name, "title.png");
    EXPECT_EQ(events[9].verb, ePlayVerb::Quit);
    EXPECT_EQ(events[9].at, 9000u);
}

TEST(PlayEvents, BadLinesAreNamed)
{
    const sBadEvents cases[] = {
        {"soon click\n", "line 1: the time \"soon\" is not a number of milliseconds"},
        {"# x\n-5 click\n", "line 2: the time \"-5\" is not a number of milliseconds"},
        {"10\n", "line 1: an event is missing after the time"},
        {"10 jump\n", "line 1: unknown event \"jump\""},
        {"10 click 800 0\n", "line 1: click takes no position or an x from 0 to 799 and a y from 0 to 599"},
        {"10 move 5\n", "line 1: move takes an x from 0 to 799 and a y from 0 to 599"},
        {"10 key Hyper+A\n", "line 1: unknown modifier \"Hyper\" (Shift, Ctrl or Alt)"},
        {"10 key F13\n", "line 1: unknown key \"F13\""},
        {"10 wheel 0\n", "line 1: wheel takes a number of steps other than 0"},
        {"10 wheel -174899000\n", "line 1: wheel takes at most 1000 steps either way"},
        {"10 ctrl maybe\n", "line 1: ctrl takes on or off"},
        {"10 shot ../x.png\n", "line 1: shot takes one file name ending in .png, without folders"},
        {"10 shot x.bmp\n", "line 1: shot takes one file name ending in .png, without folders"},
        {"10 quit now\n", "line 1: quit takes nothing"},
    };
    for (const sBadEvents& c : cases)
    {
        std::vector<sPlayEvent> events;
        std::string error;
        EXPECT_FALSE(ParsePlayEvents(c.text, events, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(PlayEvents, NumbersAreDigitsWithAnOptionalSignAndNothingElse)
{
    using namespace std::string_literals;
    const std::pair<std::string, std::string> bad[] = {
        {"\0 quit\n"s, "line 1: the time \"\\x00\" is not a number of milliseconds"},
        {"12\0junk click\n"s, "line 1: the time \"12\\x00junk\" is not a number of milliseconds"},
        {"\f500 quit\n", "line 1: the time \"\\x0C500\" is not a number of milliseconds"},
        {"\v5 quit\n", "line 1: the time \"\\x0B5\" is not a number of milliseconds"},
        {"+ quit\n", "line 1: the time \"+\" is not a number of milliseconds"},
        {"5x quit\n", "line 1: the time \"5x\" is not a number of milliseconds"},
        {"4294967297 quit\n", "line 1: the time \"4294967297\" is not a number of milliseconds"},
        {"1 quit\n2 wheel 1\0\n"s, "line 2: wheel takes a number of steps other than 0"},
        {"1 quit\n2 move 10 +\n", "line 2: move takes an x from 0 to 799 and a y from 0 to 599"},
        // A lone CR ends a line as LF and CR LF do, so the line named is the one shown.
        {"1 quit\r2 quit\r\n3 quit\n4 jump\n", "line 4: unknown event \"jump\""},
        {"1 quit\r\r3 jump\r", "line 3: unknown event \"jump\""},
        {"1 quit\n\t2 key A\x01\n", "line 2: unknown key \"A\\x01\""},
    };
    for (const auto& [text, error] : bad)
    {
        std::vector<sPlayEvent> events;
        std::string got;
        EXPECT_FALSE(ParsePlayEvents(text, events, got)) << text;
        EXPECT_EQ(got, error) << text;
    }
    std::vector<sPlayEvent> events;
    std::string error;
    ASSERT_TRUE(ParsePlayEvents("+10 wheel -3\r-0 move +5 007\r2147483647 quit", events, error)) << error;
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].at, 0u);
    EXPECT_EQ(events[0].x, 5);
    EXPECT_EQ(events[0].y, 7);
    EXPECT_EQ(events[0].sourceLine, 2);
    EXPECT_EQ(events[1].value, -3);
    EXPECT_EQ(events[2].at, 2147483647u);
}

// A shot at t shows the last frame presented at or before t, also after play has ended.
TEST(PlayBackend, ShotShowsTheFrameOnScreenAtItsMoment)
{
    cTempDir temp;
    std::vector<sPlayEvent> events;
    std::string error;
    ASSERT_TRUE(ParsePlayEvents("16 shot at16.png\n40 shot at40.png\n1000 shot late.png\n", events, error));
    cPlayBackend play(events, temp.Path());
    uint8_t frame[4 * 3 * 2] = {};
    for (uint8_t shade : {10, 20, 30})
    {
        std::fill(std::begin(frame), std::end(frame), shade);
        play.PresentFrame(frame, 4, 2, 12); // presented at 0, 16 and 32
        play.Advance(16);
    }
    EXPECT_TRUE(play.Finish());
    const auto shade = [&](const char* name)
    {
        mPngTest::sDecoded d = mPngTest::DecodeWithLoader(temp.Read(name));
        return d.ok && d.width == 4 && d.height == 2 ? int(d.pixels[0]) : -1;
    };
    EXPECT_EQ(shade("at16.png"), 20);
    EXPECT_EQ(shade("at40.png"), 30);
    EXPECT_EQ(shade("late.png"), 30);
}

TEST(PlayBackend, TranscriptIsUtf8)
{
    cPlayBackend play({}, "");
    play.AddShownLine("Aoi:\x82\xB1\x82\xF1"); // こん
    play.AddShownLine("A\x80"
                      "B"); // not Shift-JIS
    EXPECT_EQ(play.Transcript(), (std::vector<std::string>{"Aoi:こん", "A\\x80B"}));
}

TEST(PlayBackend, ShotBeforeAnyFrameIsAFailure)
{
    cTempDir temp;
    std::vector<sPlayEvent> events;
    std::string error;
    ASSERT_TRUE(ParsePlayEvents("0 shot first.png\n", events, error));
    cPlayBackend play(events, temp.Path());
    EXPECT_FALSE(play.Finish());
    ASSERT_EQ(play.Failures().size(), 1u);
    EXPECT_FALSE(temp.Exists("first.png"));
}

// wheel N reaches the program as N steps, one a pump, so that no step is lost in the one
// pending action a pump leaves.
TEST(PlayBackend, WheelTurnsOneStepAPump)
{
    std::vector<sPlayEvent> events;
    std::string error;
    ASSERT_TRUE(ParsePlayEvents("100 wheel -3\n100 key Return\n200 wheel 1\n", events, error)) << error;
    cPlayBackend play(events, "");
    play.Advance(300);
    std::vector<std::vector<int32_t>> pumps; // per pump: wheel steps, and 0 for another event
    for (int pump = 0; pump < 10; ++pump)
    {
        std::vector<int32_t> got;
        mPlatform::sEvent ev;
        while (play.PollEvent(ev))
            if (ev.type != mPlatform::eEventType::KeyUp)
                got.push_back(ev.type == mPlatform::eEventType::MouseWheel ? ev.wheel : 0);
        if (!got.empty()) pumps.push_back(got);
    }
    EXPECT_EQ(pumps, (std::vector<std::vector<int32_t>>{{-1}, {-1}, {-1}, {0, 1}}));
}

// The random sources start from the play: the same events give the same seed at the same
// moment, whatever the wall clock says; other events give another.
TEST(PlayBackend, RandomSeedComesFromThePlay)
{
    std::vector<sPlayEvent> a, b;
    std::string error;
    ASSERT_TRUE(ParsePlayEvents("100 key Down\n500 click 10 20\n", a, error));
    ASSERT_TRUE(ParsePlayEvents("100 key Down\n500 click 10 21\n", b, error));
    cPlayBackend one(a, ""), two(a, ""), other(b, "");
    for (cPlayBackend* p : {&one, &two, &other})
        p->Advance(250);
    EXPECT_EQ(one.RandomSeed(), two.RandomSeed());
    EXPECT_NE(one.RandomSeed(), other.RandomSeed());
}

#if defined(KESTRUNE_BIN) && defined(KESTRUNE_BUILD_DIR)
namespace
{

// The demo from its start: the title, a few clicks and keys through its first pages.
const char* const kDemoEvents = "500 shot title.png\n"
                                "1500 click\n"
                                "3000 click\n"
                                "3500 shot page.png\n"
                                "4000 key Return\n"
                                "6000 click\n"
                                "8000 shot later.png\n"
                                "9000 quit\n";

int Play(const cTempDir& temp, const std::string& shots, const std::string& events = kDemoEvents)
{
    temp.Write("events.txt", events);
    const std::string cmd = "cd '" + temp.Path() +
                            "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" KESTRUNE_BIN
                            "' --headless --play events.txt --shots '" +
                            shots + "' '" KESTRUNE_BUILD_DIR "' >'" + shots + ".out' 2>'" + shots + ".err'";
    const int status = std::system(cmd.c_str());
    return status == -1 ? -1 : WEXITSTATUS(status);
}

} // namespace

TEST(HeadlessPlayRun, DemoPlaysToTheSamePicturesTwice)
{
    cTempDir temp;
    // Nothing is written into the game's folder.
    const std::filesystem::path saves = KESTRUNE_BUILD_DIR "/save";
    const bool hadSaves = std::filesystem::exists(saves);
    ASSERT_EQ(Play(temp, temp / "one"), 0) << temp.Read("one.err");
    ASSERT_EQ(Play(temp, temp / "two"), 0) << temp.Read("two.err");
    for (const char* file : {"title.png", "page.png", "later.png", "transcript.txt"})
    {
        SCOPED_TRACE(file);
        const std::string first = temp.Read(std::string("one/") + file);
        EXPECT_FALSE(first.empty());
        EXPECT_EQ(first, temp.Read(std::string("two/") + file));
    }
    mPngTest::sDecoded page = mPngTest::DecodeWithLoader(temp.Read("one/page.png"));
    EXPECT_TRUE(page.ok);
    EXPECT_EQ(page.width, 800);
    EXPECT_EQ(page.height, 600);
    EXPECT_NE(temp.Read("one/title.png"), temp.Read("one/page.png"));
    // The transcript is the shown lines in UTF-8, on standard output and beside the shots.
    const std::string transcript = temp.Read("one/transcript.txt");
    EXPECT_EQ(transcript.rfind("ようこそ、Kestrune のデモへ。\n", 0), 0u) << transcript;
    EXPECT_EQ(temp.Read("one.out"), transcript);
    // Play starts from an empty save folder each time: the demo greets a first start again.
    EXPECT_NE(transcript.find("このデモを起動するのは初めてですね。"), std::string::npos);
    EXPECT_EQ(std::filesystem::exists(saves), hadSaves);
}

// F12 during play saves the frame on screen when it is pressed (the last one shown before it)
// into the shot folder; the notice it shows afterwards is in the frames shown, never in the
// picture saved.
TEST(HeadlessPlayRun, ScreenshotKeySavesTheFrameOnScreen)
{
    cTempDir temp;
    ASSERT_EQ(
        Play(temp, temp / "shots", "3500 key F12\n3499 shot page.png\n3700 shot notice.png\n5000 quit\n"), 0)
        << temp.Read("shots.err");
    std::string saved;
    for (const auto& e : std::filesystem::directory_iterator(temp / "shots"))
        if (e.path().filename().string().rfind("build-", 0) == 0) saved = e.path().filename().string();
    ASSERT_FALSE(saved.empty()) << "no <game>-<date>-<time>.png in the shot folder";
    const mPngTest::sDecoded key = mPngTest::DecodeWithLoader(temp.Read("shots/" + saved));
    const mPngTest::sDecoded page = mPngTest::DecodeWithLoader(temp.Read("shots/page.png"));
    const mPngTest::sDecoded notice = mPngTest::DecodeWithLoader(temp.Read("shots/notice.png"));
    ASSERT_TRUE(key.ok && page.ok && notice.ok);
    EXPECT_EQ(key.width, 800);
    EXPECT_EQ(key.pixels, page.pixels);
    EXPECT_NE(notice.pixels, page.pixels);
}

// The whole demo, its choices and its quiz included, twice: the quiz draws its questions from
// the play's seed, so both runs show the same frames and the same lines.
TEST(HeadlessPlayRun, DemoThroughTheQuizRepeatsBitForBit)
{
    cTempDir temp;
    const std::string events = temp.Read(KESTRUNE_SOURCE_DIR "/tests/data/demo_play.events");
    ASSERT_FALSE(events.empty());
    ASSERT_EQ(Play(temp, temp / "one", events), 0) << temp.Read("one.err");
    ASSERT_EQ(Play(temp, temp / "two", events), 0) << temp.Read("two.err");
    EXPECT_NE(temp.Read("one/transcript.txt").find("クイズ"), std::string::npos);
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(temp / "one"))
    {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        EXPECT_EQ(temp.Read("one/" + name), temp.Read("two/" + name));
        ++files;
    }
    EXPECT_GE(files, 6u); // five shots and the transcript
}

TEST(HeadlessPlayRun, BadEventsFileStopsBeforeTheGame)
{
    cTempDir temp;
    EXPECT_EQ(Play(temp, temp / "shots", "100 click\n200 dance\n"), 2);
    EXPECT_NE(temp.Read("shots.err").find("events.txt: line 2: unknown event \"dance\""), std::string::npos)
        << temp.Read("shots.err");
    EXPECT_FALSE(std::filesystem::exists(temp / "shots/transcript.txt"));
}
#endif
