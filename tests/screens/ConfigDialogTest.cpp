/*
 * Drives the configuration dialog through its own calls, with no real window or sound. A test sets
 * gConfig and the sound state, calls Build, which takes its values from them, then feeds the
 * dialog changes, button presses or timer ticks. What the dialog pushes to its controls lands in a
 * fake host, what it asks of the sound channels lands in one global record, and what it saves is
 * read back from the settings file. The fixture points the global backend and sound hooks at its
 * fakes and puts them back afterwards, so tests do not affect each other.
 */
#include "screens/ConfigDialog.h"

#include "platform/headless/Headless.h"
#include "res/Config.h"
#include "res/SaveFolder.h"
#include "support/GameFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{

// The open dialog as a test sees it: what the dialog changed.
class cFakeHost : public mPlatform::cDialogHost
{
  public:
    void SetValue(int32_t id, int32_t value) override { values[id] = value; }
    // The parameter hides the map of the same name, so the map has to be reached through this.
    void SetEnabled(int32_t id, bool enabled) override { this->enabled[id] = enabled; }
    void SetText(int32_t id, const std::string& text) override { texts[id] = text; }
    // Looking up an id with [] that the dialog never set adds it as 0, false or an empty text, in
    // all three maps.
    std::map<int32_t, int32_t> values;
    std::map<int32_t, bool> enabled;
    std::map<int32_t, std::string> texts;
};

// Sound channels that record what the dialog asks of them.
struct sFakeSound
{
    // Calls in the order they came, as text such as "channel 3 on 80"; tests look at the last one
    // or count back from the end.
    std::vector<std::string> calls;
    // Names that saveNames hands to the dialog as the current pieces. playBgm does not change
    // them, so a test sets bgm itself before Build.
    std::string bgm, env;
    // Answers bgmPlaying; playBgm and stopBgm switch it, so the dialog sees the effect of its own
    // calls.
    bool bgmOn = false;
};
// The hooks below capture nothing, so they reach their record through this global.
sFakeSound gSound;

// Starts from an empty record each time, so calls of an earlier test cannot satisfy a later one.
void InstallFakeSound()
{
    gSound = sFakeSound{};
    gConfigSound.available = [] { return true; };
    gConfigSound.setChannel = [](int32_t channel, bool on, int32_t volume)
    {
        gSound.calls.push_back("channel " + std::to_string(channel) + (on ? " on " : " off ") +
                               std::to_string(volume));
    };
    gConfigSound.bgmPlaying = [] { return gSound.bgmOn; };
    gConfigSound.envPlaying = [] { return false; };
    gConfigSound.playBgm = [](const char* name, bool)
    {
        gSound.calls.push_back(std::string("play bgm ") + name);
        gSound.bgmOn = true;
        return true;
    };
    gConfigSound.stopBgm = []
    {
        gSound.calls.push_back("stop bgm");
        gSound.bgmOn = false;
    };
    // Fills the block as setNames reads it: the env name at offset 0, the bgm name at 260. The
    // names are copied without their end mark, so the block has to be zeroed first, and an env
    // name must stay shorter than 260 bytes.
    gConfigSound.saveNames = [](uint8_t* block)
    {
        std::memset(block, 0, 784);
        std::memcpy(block, gSound.env.c_str(), gSound.env.size());
        std::memcpy(block + 260, gSound.bgm.c_str(), gSound.bgm.size());
    };
    // Records only the bgm name; with no current piece the entry is "names bgm " and nothing after
    // it.
    gConfigSound.setNames = [](const uint8_t* block)
    { gSound.calls.push_back(std::string("names bgm ") + reinterpret_cast<const char*>(block + 260)); };
}

// Gives each test a game folder, a headless main window and recording sound hooks.
class cConfigDialogTest : public cGameFolderTest
{
  protected:
    void SetUp() override
    {
        cGameFolderTest::SetUp();
        mPlatform::SetBackend(&backend);
        backend.CreateMainWindow("test", 800, 600);
        InstallFakeSound();
    }
    // Undoes SetUp in reverse order. The backend is a member of this fixture, so the global
    // pointer to it must be cleared before the fixture is destroyed.
    void TearDown() override
    {
        gConfigSound = kChannelConfigSound;
        mPlatform::SetBackend(nullptr);
        cGameFolderTest::TearDown();
    }
    // Returns the settings as the file holds them, not as gConfig does, so a test can tell a saved
    // value from one that is only in force. ScrambleBlock turns the bytes back into plain ones.
    sConfig Stored() const
    {
        sConfig block{};
        const std::string bytes = temp.Read("save/confdata.000");
        std::string plain = bytes;
        ScrambleBlock(plain.data(), uint32_t(plain.size()));
        // A file shorter than the struct leaves the remaining fields zero, and a longer one is
        // cut, so the copy never runs past either buffer.
        std::memcpy(&block, plain.data(), std::min(plain.size(), sizeof block));
        return block;
    }

    mPlatform::cHeadlessBackend backend;
    cFakeHost host;
};

} // namespace

// The month is found by its first three letters in either case, so "Augustus" gives 08 while "Au"
// is too short and gives "?". The day is taken over as written: "01" stays "01" and "9" is not
// padded.
TEST(ConfigDialogDate, BuildDateBecomesYearMonthDay)
{
    EXPECT_EQ(BuildDateText("Aug 25 2003"), "2003/08/25");
    EXPECT_EQ(BuildDateText("dec 01 1999"), "1999/12/01");
    EXPECT_EQ(BuildDateText("Augustus 9 2010"), "2010/08/9");
    EXPECT_EQ(BuildDateText("Foo 25 2003"), "?");
    EXPECT_EQ(BuildDateText("Au 25 2003"), "?");
    EXPECT_EQ(BuildDateText(""), "?");
}

TEST_F(cConfigDialogTest, SliderIsHeardAtOnceAndCancelRestoresTheStoredVolume)
{
    cConfigDialog dialog;
    dialog.Build();
    EXPECT_EQ(dialog.Value(kIdBgmVolume), 50);
    dialog.OnValueChanged(host, kIdBgmVolume, 80);
    // The change reaches the channel before OK or Cancel is pressed.
    EXPECT_EQ(gSound.calls.back(), "channel 3 on 80");
    dialog.OnCancelKey(host);
    EXPECT_EQ(dialog.result, 2);
    dialog.Close();
    // After Close both the setting and the channel are back at 50, although the slider stood at
    // 80, and no settings file has been written.
    EXPECT_EQ(gConfig.bgmVolume, 50);
    EXPECT_EQ(gSound.calls.back(), "channel 3 on 50");
    EXPECT_FALSE(temp.Exists("save/confdata.000"));
}

TEST_F(cConfigDialogTest, ResetThenCancelKeepsTheDefaultsInForceAndInTheFile)
{
    // Both values differ from the defaults, 5 and 50, so the reset shows up in the checks. They
    // are set before Build because the dialog picks them up there.
    gConfig.textSpeed = 9;
    gConfig.bgmVolume = 10;
    cConfigDialog dialog;
    dialog.Build();
    dialog.OnCommand(host, kIdReset);
    EXPECT_EQ(host.values[kIdTextSpeed], 5);
    EXPECT_EQ(host.values[kIdBgmVolume], 50);
    // Cancel after a reset does not bring back the 9 and the 10: gConfig and the file both hold
    // the defaults.
    dialog.OnCommand(host, kIdCancel);
    dialog.Close();
    EXPECT_EQ(gConfig.textSpeed, 5);
    EXPECT_EQ(Stored().textSpeed, 5);
    EXPECT_EQ(Stored().bgmVolume, 50);
}

TEST_F(cConfigDialogTest, OkWritesTheSettingsAndTheBindings)
{
    gConfig.rightButtonAction = 2; // not offered by its list: the first entry shows
    cConfigDialog dialog;
    dialog.Build();
    // For a list, Value is the position of the chosen entry, not the stored action. Position 0 of
    // the right button list stores 10, position 0 of the space list stores 2, and position 3 of a
    // function key list stores 12.
    EXPECT_EQ(dialog.Value(kIdRightButton), 0);
    EXPECT_EQ(dialog.Value(kIdSpace), 0);
    dialog.OnValueChanged(host, kIdTextSpeed, 9);
    dialog.OnValueChanged(host, kIdFunctionKey + 2, 3); // F3: backlog
    dialog.OnCommand(host, kIdOk);
    EXPECT_EQ(dialog.result, 1);
    EXPECT_EQ(Stored().textSpeed, 9);
    EXPECT_EQ(Stored().rightButtonAction, 10);
    EXPECT_EQ(Stored().functionKeyActions[2], 12);
    EXPECT_EQ(Stored().spaceAction, 2);
}

TEST_F(cConfigDialogTest, SkipOnlyReadTextIsTheFourthOptionAndWorks)
{
    cConfigDialog dialog;
    const mPlatform::sDialogSpec spec = dialog.Build();
    EXPECT_TRUE(dialog.Enabled(kIdSkipReadOnly));
    EXPECT_EQ(dialog.Value(kIdSkipReadOnly), 0);
    // Stays false when no control has this id, so a missing box fails the test as a wrong label
    // does.
    bool found = false;
    for (const mPlatform::sDialogControl& c : spec.controls)
        if (c.id == kIdSkipReadOnly) found = c.text == "既読のみスキップ";
    EXPECT_TRUE(found);
    dialog.OnValueChanged(host, kIdSkipReadOnly, 1);
    dialog.OnCommand(host, kIdOk);
    EXPECT_EQ(Stored().skipReadOnly, 1);
}

TEST_F(cConfigDialogTest, ReadingAidsAreCheckBoxesBelowTheOptionsAndStoreByte55)
{
    struct sCase
    {
        uint8_t stored;
        int32_t voicing, clipboard; // ticked by the reader before OK
        // The options byte expected after OK. In the second case the clipboard bit is cleared and
        // the voicing bit set, so each box has to change its own bit alone.
        uint8_t want;
    } cases[] = {
        {0, 0, 0, 0},
        {kOptionClipboard, 1, 0, kOptionSelfVoicing},
        {kOptionSelfVoicing | kOptionClipboard, 1, 1, kOptionSelfVoicing | kOptionClipboard},
        {0x80 | kOptionSelfVoicing, 0, 1, 0x80 | kOptionClipboard}, // a bit the dialog does not show stays
    };
    for (const sCase& c : cases)
    {
        // gConfig is global, so each case starts again from the defaults and only the options byte
        // differs.
        DefaultConfig();
        gConfig.options = c.stored;
        cConfigDialog dialog;
        const mPlatform::sDialogSpec spec = dialog.Build();
        std::map<int32_t, std::string> texts;
        for (const mPlatform::sDialogControl& control : spec.controls)
            texts[control.id] = control.text;
        EXPECT_EQ(texts[kIdSelfVoicing], "読み上げ");
        EXPECT_EQ(texts[kIdClipboardLines], "テキストをクリップボードへ");
        EXPECT_TRUE(dialog.Enabled(kIdSelfVoicing));
        EXPECT_TRUE(dialog.Enabled(kIdClipboardLines));
        EXPECT_EQ(dialog.Value(kIdSelfVoicing), (c.stored & kOptionSelfVoicing) ? 1 : 0);
        EXPECT_EQ(dialog.Value(kIdClipboardLines), (c.stored & kOptionClipboard) ? 1 : 0);
        dialog.OnValueChanged(host, kIdSelfVoicing, c.voicing);
        dialog.OnValueChanged(host, kIdClipboardLines, c.clipboard);
        dialog.OnCommand(host, kIdOk);
        // OK has to change both the settings in force and the file. The cast makes a failure print
        // the byte as a number instead of a character.
        EXPECT_EQ(gConfig.options, c.want) << int(c.stored);
        EXPECT_EQ(Stored().options, c.want) << int(c.stored);
    }
    // Cancel leaves them as they were.
    DefaultConfig();
    cConfigDialog dialog;
    dialog.Build();
    dialog.OnValueChanged(host, kIdSelfVoicing, 1);
    dialog.OnCommand(host, kIdCancel);
    dialog.Close();
    // The tick was made in the dialog but must not reach gConfig without OK.
    EXPECT_EQ(gConfig.options, 0);
}

// Every control lies inside its page (below a tab row of up to 30 pixels) and the buttons
// below the tab control inside the window; on the basic page, whose options group grew, every
// control lies inside its group box and no two controls or group boxes overlap.
TEST_F(cConfigDialogTest, NothingOnTheBasicPageOverlapsAndEveryPageFitsItsTab)
{
    cConfigDialog dialog;
    const mPlatform::sDialogSpec spec = dialog.Build();
    constexpr int32_t kTabRow = 30;
    struct sBox
    {
        int32_t x0, y0, x1, y1;
        // Edges that only touch do not count: a box ending at x 100 and one starting at x 100 do
        // not overlap.
        bool Overlaps(const sBox& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
        bool Inside(const sBox& o) const { return x0 >= o.x0 && y0 >= o.y0 && x1 <= o.x1 && y1 <= o.y1; }
    };
    const auto boxOf = [](const mPlatform::sDialogControl& c) {
        return sBox{c.x, c.y, c.x + c.width, c.y + c.height};
    };
    // Controls on a page are placed from the page's own corner, so this box starts at 0, 0, while
    // the tab and window boxes use window coordinates.
    const sBox page{0, 0, spec.tabWidth, spec.tabHeight - kTabRow};
    const sBox tab{spec.tabX, spec.tabY, spec.tabX + spec.tabWidth, spec.tabY + spec.tabHeight};
    const sBox window{0, 0, spec.clientWidth, spec.clientHeight};
    for (const mPlatform::sDialogControl& c : spec.controls)
    {
        const sBox b = boxOf(c);
        const std::string name = c.text + " (" + std::to_string(c.id) + ")";
        // A negative page marks a control outside the tabs, such as the OK button. It is measured
        // against the window, and the page checks below do not apply to it.
        if (c.page < 0)
        {
            EXPECT_TRUE(b.Inside(window)) << name;
            EXPECT_FALSE(b.Overlaps(tab)) << name;
            continue;
        }
        EXPECT_TRUE(b.Inside(page)) << name << " reaches " << b.y1 << " of " << page.y1;
        // Other pages are checked only for fitting their tab here; the comparison in pairs is for
        // page 0.
        if (c.page != 0) continue;
        for (const mPlatform::sDialogControl& o : spec.controls)
        {
            if (&o == &c || o.page != c.page) continue;
            const sBox ob = boxOf(o);
            const bool cGroup = c.kind == mPlatform::eDialogControl::Group;
            const bool oGroup = o.kind == mPlatform::eDialogControl::Group;
            // Two groups must stay apart, a control that meets a group must lie wholly inside it,
            // and two plain controls must stay apart. When c is the group and o the control, no
            // branch applies, because that pair is checked when the two change places.
            if (cGroup && oGroup)
            {
                EXPECT_FALSE(b.Overlaps(ob)) << name << " and " << o.text;
            }
            else if (oGroup && b.Overlaps(ob))
            {
                EXPECT_TRUE(b.Inside(ob)) << name << " sticks out of " << o.text;
            }
            else if (!cGroup && !oGroup)
            {
                EXPECT_FALSE(b.Overlaps(ob)) << name << " and " << o.text;
            }
        }
    }
}

TEST_F(cConfigDialogTest, MusicTestPlaysDefaultWhenNothingPlaysAndStopsAfterwards)
{
    cConfigDialog dialog;
    dialog.Build();
    // The caption names what a press will do: play when nothing is playing at Build, stop when
    // something is.
    EXPECT_EQ(dialog.Text(kIdBgmTest), "再生");
    dialog.OnCommand(host, kIdBgmTest);
    EXPECT_EQ(gSound.calls.back(), "play bgm default.ogg");
    EXPECT_EQ(host.texts[kIdBgmTest], "停止");
    dialog.OnCommand(host, kIdCancel);
    dialog.Close();
    // No music was current at opening: the channel is set again with no name.
    EXPECT_EQ(gSound.calls[gSound.calls.size() - 5], "names bgm ");
    // Closing sets the names first and then makes four more calls, of which this is the last. A
    // change in the number of calls made on closing moves the index counted from the end.
    EXPECT_EQ(gSound.calls.back(), "channel 3 on 50");
}

TEST_F(cConfigDialogTest, MusicTestReplacesThePlayingPieceUntilTheDialogCloses)
{
    gSound.bgm = "theme.ogg";
    gSound.bgmOn = true;
    cConfigDialog dialog;
    dialog.Build();
    EXPECT_EQ(dialog.Text(kIdBgmTest), "停止");
    dialog.OnCommand(host, kIdBgmTest);
    EXPECT_EQ(gSound.calls.back(), "stop bgm");
    // The second press starts the piece that was current at opening, not default.ogg, which is
    // used only when there was no name.
    dialog.OnCommand(host, kIdBgmTest);
    EXPECT_EQ(gSound.calls.back(), "play bgm theme.ogg");
    dialog.OnCommand(host, kIdCancel);
    dialog.Close();
    EXPECT_EQ(gSound.calls[gSound.calls.size() - 5], "names bgm theme.ogg");
}

TEST_F(cConfigDialogTest, PadRowsFollowTheButtonsOfTheConnectedPad)
{
    // The pad has to be present before Build, which enables as many rows as it has buttons: with 4
    // buttons, rows 0 to 3 are on and 4 to 7 off.
    backend.joystickPresent = true;
    backend.joystick.buttonCount = 4;
    cConfigDialog dialog;
    dialog.Build();
    EXPECT_TRUE(dialog.Enabled(kIdPadGroup));
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(dialog.Enabled(kIdPadButton + k), k < 4) << k;
    EXPECT_EQ(dialog.Text(kIdSystemValue + 5), "接続済み （4 ボタン）");

    backend.joystickPresent = false;
    // Unplugging is noticed on the timer. The dialog then updates both its own state and the open
    // controls, so the test asks each of them.
    dialog.OnTimer(host);
    EXPECT_FALSE(host.enabled[kIdPadGroup]);
    EXPECT_FALSE(dialog.Enabled(kIdPadButton));
    EXPECT_EQ(host.texts[kIdSystemValue + 5], "");
}

TEST_F(cConfigDialogTest, WithoutSoundTheGroupIsOffAndTheStoredValuesStay)
{
    // Replaces the fakes from SetUp with empty hooks, which the dialog takes as no sound; TearDown
    // puts the usual ones back.
    gConfigSound = sConfigSoundHooks{};
    cConfigDialog dialog;
    dialog.Build();
    EXPECT_FALSE(dialog.Enabled(kIdSoundGroup));
    EXPECT_EQ(dialog.Value(kIdBgmOn), 0);
    EXPECT_EQ(dialog.Value(kIdBgmVolume), 0);
    EXPECT_NE(dialog.Text(kIdSystemValue + 6).find("音声が出力できません [DirectSound]"), std::string::npos);
    // The volume shows 0 while the group is off, yet OK must keep the stored 50 rather than save
    // what is shown.
    dialog.OnCommand(host, kIdOk);
    EXPECT_EQ(Stored().bgmVolume, 50);
}

TEST_F(cConfigDialogTest, FixedRowsAndTheVersionPage)
{
    cConfigDialog dialog;
    const mPlatform::sDialogSpec spec = dialog.Build();
    EXPECT_EQ(spec.title, "コンフィグ");
    EXPECT_EQ(spec.tabs.size(), 4u);
    EXPECT_EQ(spec.clientWidth, 490);
    EXPECT_FALSE(dialog.Enabled(kIdBgmOn + kRowVoice));
    EXPECT_FALSE(dialog.Enabled(kIdBgmVolume + kRowEnv));
    EXPECT_FALSE(dialog.Enabled(kIdKeepVoice));
    EXPECT_FALSE(dialog.Enabled(kIdTitle));
    EXPECT_EQ(dialog.Text(kIdVersionValue + 4), "Kestrune");
    EXPECT_EQ(dialog.Text(kIdVersionValue + 6), "2003/08/25");
    // The eighth pad row: 24 x 7 + 4 x 1 below the first, inside the group at y 116.
    for (const mPlatform::sDialogControl& c : spec.controls)
    {
        if (c.id == kIdPadButton + 7)
        {
            // The group starts at 116 and its first row 22 below that, at 138; seven rows further,
            // 172 more, gives 310.
            EXPECT_EQ(c.y, 116 + 22 + 172);
        }
    }
}

// The headless backend cannot show the dialog. The action still returns true and writes no
// settings.
TEST_F(cConfigDialogTest, WithoutAToolkitTheActionDoesNothing)
{
    EXPECT_TRUE(RunConfigDialog());
    EXPECT_FALSE(temp.Exists("save/confdata.000"));
}

// Values from the file that the controls cannot show are shown at the end of their range, and
// "OK" stores what the controls show, not what the file held.
TEST_F(cConfigDialogTest, OkStoresWhatTheControlsShowForValuesOutOfRange)
{
    const struct
    {
        // A pointer to the member lets one table set and check different fields of sConfig.
        int32_t sConfig::*field;
        int32_t id, stored, shown;
    } kCases[] = {
        {&sConfig::textSpeed, kIdTextSpeed, 1000, 10}, {&sConfig::autoSpeed, kIdAutoSpeed, -3, 0},
        {&sConfig::bgmVolume, kIdBgmVolume, -5, 0},    {&sConfig::seVolume, kIdBgmVolume + kRowSe, 250, 100},
        {&sConfig::bgmVolume, kIdBgmVolume, 100, 100},
    };
    for (const auto& c : kCases)
    {
        // Adds the stored value to any failure message, since all the cases run through the same
        // lines.
        SCOPED_TRACE(c.stored);
        DefaultConfig();
        gConfig.*c.field = c.stored;
        cConfigDialog dialog;
        dialog.Build();
        // Out of range values are clamped: a text speed of 1000 shows as 10, an auto speed of -3
        // as 0 and a volume of 250 as 100, while 100 is the end of its range and stays.
        EXPECT_EQ(dialog.Value(c.id), c.shown);
        dialog.OnCommand(host, kIdOk);
        EXPECT_EQ(Stored().*c.field, c.shown);
    }
    // A switch byte other than 0 and 1 is a ticked box, stored as 1.
    DefaultConfig();
    gConfig.skipReadOnly = 7;
    gConfig.bgmOn = 9;
    cConfigDialog dialog;
    dialog.Build();
    // The box shows 1 for the stored 9, and after OK the file holds 1.
    EXPECT_EQ(dialog.Value(kIdBgmOn), 1);
    dialog.OnCommand(host, kIdOk);
    EXPECT_EQ(Stored().bgmOn, 1);
}

// Every group and control lies inside its page, below the toolkit's row of tabs (30 pixels),
// no two groups overlap, and no two controls that take input overlap (labels may reach under
// the list beside them, as the "F1" labels do).
TEST_F(cConfigDialogTest, EveryControlFitsItsPageAndNoneOverlap)
{
    constexpr int32_t kTabRow = 30;
    cConfigDialog dialog;
    const mPlatform::sDialogSpec spec = dialog.Build();
    const int32_t pageHeight = spec.tabHeight - kTabRow;
    auto overlap = [](const mPlatform::sDialogControl& a, const mPlatform::sDialogControl& b)
    { return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height; };
    auto isLabel = [](const mPlatform::sDialogControl& c)
    { return c.kind == mPlatform::eDialogControl::Label || c.kind == mPlatform::eDialogControl::LabelRight; };
    for (const mPlatform::sDialogControl& c : spec.controls)
    {
        if (c.page < 0)
        {
            EXPECT_GE(c.y, spec.tabY + spec.tabHeight) << c.text << ": the buttons lie below the pages";
            EXPECT_LE(c.y + c.height, spec.clientHeight) << c.text;
            continue;
        }
        EXPECT_LE(c.x + c.width, spec.tabWidth) << c.text;
        EXPECT_LE(c.y + c.height, pageHeight) << c.text << " is cut at the page's bottom";
        for (const mPlatform::sDialogControl& d : spec.controls)
        {
            // Controls are compared by address, so each pair is tested once and none with itself.
            // This relies on spec.controls keeping them side by side in memory.
            if (&d <= &c || d.page != c.page) continue;
            const bool groups =
                c.kind == mPlatform::eDialogControl::Group && d.kind == mPlatform::eDialogControl::Group;
            const bool inputs = c.kind != mPlatform::eDialogControl::Group &&
                                d.kind != mPlatform::eDialogControl::Group && !isLabel(c) && !isLabel(d);
            // A control over its group box is expected, and labels may reach under their
            // neighbours, so only two groups or two input controls are compared.
            if (!groups && !inputs) continue;
            EXPECT_FALSE(overlap(c, d)) << c.text << " and " << d.text << " overlap";
        }
    }
}
