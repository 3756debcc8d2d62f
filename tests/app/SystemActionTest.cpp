// The system action dispatcher and the popup menu.
#include "app/InputFixture.h"
#include "app/Popup.h"
#include "res/SaveFolder.h"

#include <algorithm>
#include <iterator>

using namespace mPlatform;

namespace
{

// The tests inject keys and clicks into a fake backend, pump them into `gInput.action`, then pass
// that pending action to `HandleSystemAction`. They check three things: whether the call tells the
// caller to end its wait, which hook in `gSystemHooks` ran, and whether the action was cleared.
// The hooks are lambdas without captures, so they count in globals that have to be zeroed before
// use. Popup tests set the menu's answer in advance and read back the items the backend was last
// given.
int gLoadScreens = 0;
int gHiddenSteps = 0;

} // namespace

class SystemAction : public cInputFixture
{
  protected:
    // The base fixture goes first because the backend and input state come from it. A failed
    // assertion here also keeps the test body from running.
    void SetUp() override
    {
        cInputFixture::SetUp();
        gLoadScreens = 0;
        gHiddenSteps = 0;
        gSystemHooks.runLoadScreen = []
        {
            ++gLoadScreens;
            return true;
        };
        gSystemHooks.updateStageWithoutWindow = [] { ++gHiddenSteps; };
        ASSERT_TRUE(OpenDisplayDriver());
    }
    // Press and release share one tick and are queued for later, so they can arrive while a call
    // under test is still waiting.
    void MouseDownAt(uint32_t at)
    {
        backend.InjectAt(at, Mouse(eEventType::MouseDown, MouseLeft));
        backend.InjectAt(at, Mouse(eEventType::MouseUp, MouseLeft));
    }
    // A right click during text: the popup menu with the default binding.
    bool RightClickAndChoose(int32_t item)
    {
        // The answer has to be in place before the click that leads to the menu. 0 stands for
        // closing it without a choice.
        backend.popupChoice = item;
        Click(MouseRight);
        Pump();
        return HandleSystemAction(AccelReading);
    }
};

TEST_F(SystemAction, TabHidesTheWindowAndTheNextClickOnlyShowsIt)
{
    Key(KeyTab);
    EXPECT_EQ(Pump(), ActionHideWindow);
    EXPECT_EQ(gInput.readMode, ReadHidden);
    // `HandleSystemAction` stays in its own loop while the window is hidden, so the click that
    // brings the window back must be queued before the call.
    MouseDownAt(backend.GetTicks() + 50);
    EXPECT_FALSE(HandleSystemAction(AccelReading));
    EXPECT_GT(gHiddenSteps, 0);  // the stage was shown alone meanwhile
    EXPECT_EQ(gInput.action, 0); // the click is consumed: the text does not advance
    EXPECT_EQ(gInput.readMode, ReadNormal);
}

TEST_F(SystemAction, TitleRestartsAndEndsTheWait)
{
    Key(KeyHome, ModShift);
    Pump();
    EXPECT_TRUE(HandleSystemAction(AccelReading));
    EXPECT_TRUE(gApp.restartRequested);
    EXPECT_EQ(gInput.action, 0);
}

TEST_F(SystemAction, ScreensWithoutTheirSubsystemDoNothing)
{
    // This also removes the load hook that `SetUp` installed, so `KeyEnd` has nothing to call
    // either. The action must still be cleared, or the same key would stay pending for the caller.
    gSystemHooks = sSystemHooks{};
    for (int32_t key :
         {int32_t(KeyEscape), int32_t(KeyInsert), int32_t(KeyHome), int32_t(KeyEnd), int32_t(KeyBackspace)})
    {
        Key(key);
        Pump();
        EXPECT_FALSE(HandleSystemAction(AccelReading)) << key;
        EXPECT_EQ(gInput.action, 0);
    }
}

TEST_F(SystemAction, IgnoredInTheSystemWindowMode)
{
    gSystemHooks.messageWindowMode = [] { return int32_t(7); };
    Key(KeyEnd);
    Pump();
    EXPECT_FALSE(HandleSystemAction(AccelReading));
    EXPECT_EQ(gLoadScreens, 0);
    EXPECT_EQ(gInput.action, ActionLoadScreen); // left for the caller
}

TEST_F(SystemAction, PickingLoadInTheMenuActsAsTheEndKey)
{
    Key(KeyEnd);
    Pump();
    EXPECT_TRUE(HandleSystemAction(AccelReading));
    EXPECT_EQ(gLoadScreens, 1);

    // The same hook now runs by way of the menu, taking the count from 1 to 2. `popupShown` is 1
    // because the key before it opened no menu. The result is true both times because the hook
    // reports a load.
    EXPECT_TRUE(RightClickAndChoose(ActionLoadScreen));
    EXPECT_EQ(gLoadScreens, 2);
    EXPECT_EQ(backend.popupShown, 1);
    EXPECT_EQ(gInput.action, 0);
}

TEST_F(SystemAction, ClosingTheMenuWithoutAChoiceLeavesNothingPending)
{
    EXPECT_FALSE(RightClickAndChoose(0));
    EXPECT_EQ(backend.popupShown, 1);
    EXPECT_EQ(gInput.action, 0);
    EXPECT_EQ(gInput.readMode, ReadNormal);
}

TEST_F(SystemAction, NextChoiceCannotBeChosenAndItsShortcutDoesNothing)
{
    EXPECT_FALSE(RightClickAndChoose(ActionNextChoice));
    EXPECT_EQ(gInput.action, 0);
    // `KeyEnd` alone gives `ActionLoadScreen`; with Shift held, the pump must report no action at
    // all.
    Key(KeyEnd, ModShift);
    EXPECT_EQ(Pump(), 0);
}

TEST_F(SystemAction, QuitFromTheMenuPostsTheCloseRequest)
{
    EXPECT_TRUE(RightClickAndChoose(ActionQuit));
    // Choosing quit only posts the request. The next pump handles it, returns false, sets `quit`
    // and closes the window.
    EXPECT_FALSE(PumpMessages(AccelReading, false));
    EXPECT_TRUE(gInput.quit);
    EXPECT_FALSE(backend.windowOpen);
}

TEST_F(SystemAction, DisplayModeItemsSwitchAndTheCheckMarkFollows)
{
    // Looks in the items of the menu shown last. An id that is not there also gives false, so a
    // false result alone does not prove that the item exists.
    auto checked = [&](int32_t id)
    {
        for (const sMenuItem& item : backend.lastPopupItems)
            if (item.id == id) return item.checked;
        return false;
    };
    EXPECT_FALSE(RightClickAndChoose(ActionFullScreen));
    EXPECT_TRUE(gDisplay.fullScreen);
    EXPECT_TRUE(checked(ActionWindowed)); // the marks are those of the moment the menu opened

    // This second menu is the first one opened in full screen, so its marks show the switch made
    // by the previous choice.
    EXPECT_FALSE(RightClickAndChoose(ActionWindowed));
    EXPECT_TRUE(checked(ActionFullScreen));
    EXPECT_FALSE(checked(ActionWindowed));
    EXPECT_FALSE(gDisplay.fullScreen);
}

TEST_F(SystemAction, SkipChosenInTheMenuStartsSkipping)
{
    RightClickAndChoose(ActionSkipMode);
    EXPECT_TRUE(Skipping());
    EXPECT_EQ(gInput.action, 0);
}

TEST_F(SystemAction, MenuOpensAtThePointer)
{
    RightClickAndChoose(0); // the click happens at (100, 200)
    EXPECT_EQ(backend.lastPopupX, 100);
    EXPECT_EQ(backend.lastPopupY, 200);
}

TEST(PopupMenu, EighteenItemsWithTheirIdentifiersAndTexts)
{
    const std::vector<sMenuItem>& items = gPopupMenu.Items();
    // The eighteen, then a separator and the two reading aids of this player's own.
    const int32_t ids[] = {15, 0, 14, 13, 16, 0, 11, 12, 0, 18, 19, 20, 0, 23, 22, 0, 17, 21, 0, 50, 51};
    // Separators count as items: thirteen commands and five entries with id 0 make the eighteen,
    // and one more separator with ids 50 and 51 brings the total to 21.
    ASSERT_EQ(items.size(), 21u);
    for (size_t i = 0; i < items.size(); ++i)
    {
        EXPECT_EQ(items[i].id, ids[i]) << i;
        EXPECT_EQ(items[i].greyed, ids[i] == ActionNextChoice) << i;
        EXPECT_EQ(items[i].id == 0, items[i].text.empty()) << i;
    }
    // Index 10 is the entry with id 19 and index 17 the one with id 21. The tab divides the label
    // from the shortcut shown beside it.
    EXPECT_EQ(items[10].text, "\xE3\x83\xAD\xE3\x83\xBC\xE3\x83\x89(&O)\tEND"); // ロード(&O)\tEND
    EXPECT_EQ(items[17].text, "\xE7\xB5\x82\xE4\xBA\x86(&X)\tAlt+F4");          // 終了(&X)\tAlt+F4
    EXPECT_TRUE(items[13].checkable);
    EXPECT_TRUE(items[14].checkable);
    EXPECT_EQ(items[19].text, "\xE8\xAA\xAD\xE3\x81\xBF\xE4\xB8\x8A\xE3\x81\x92(&V)\tV"); // 読み上げ(&V)\tV
    EXPECT_TRUE(items[19].checkable);
    EXPECT_TRUE(items[20].checkable);
}

TEST_F(SystemAction, TheReadingAidItemsToggleTheirOptionsWithACheckMark)
{
    cTempDir save;
    // Toggling an option writes the configuration, so the save folder points to a temporary one
    // first.
    SetSaveFolder((save / "").c_str());
    DefaultConfig();
    // Round 0 switches the bit on and round 1 switches it off again. The whole option value is
    // compared, so a toggle that touched another bit would fail.
    for (int32_t round = 0; round < 2; ++round)
    {
        RightClickAndChoose(ActionToggleClipboard);
        EXPECT_EQ(gConfig.options, round == 0 ? kOptionClipboard : 0);
        EXPECT_EQ(gInput.action, 0);
    }
    RightClickAndChoose(ActionToggleClipboard);
    RightClickAndChoose(ActionToggleVoicing);
    EXPECT_EQ(gConfig.options, kOptionClipboard | kOptionSelfVoicing);
    // The marks are fixed when a menu opens, so it takes one more menu, closed without a choice,
    // to show both options ticked.
    RightClickAndChoose(0);
    const std::vector<sMenuItem>& shown = backend.lastPopupItems;
    ASSERT_EQ(shown.size(), 21u);
    EXPECT_TRUE(shown[19].checked);
    EXPECT_TRUE(shown[20].checked);
    // Kept in the file at once.
    gConfig.options = 0;
    // The options in memory were just zeroed, so the two bits can only come back from the file.
    LoadConfig();
    EXPECT_EQ(gConfig.options, kOptionClipboard | kOptionSelfVoicing);
    // The configuration and the save folder are global, so both are reset for the tests that
    // follow.
    gConfig.options = 0;
    SetSaveFolder(nullptr);
}

namespace
{
// One counter per hook; the `hook` field in the case table is the index into it.
int gHookCalls[5];
} // namespace

TEST_F(SystemAction, EachScreenActionReachesItsSubsystem)
{
    gSystemHooks.runBacklog = [] { ++gHookCalls[0]; };
    // Returns true, as a save that worked, yet the case still expects false from
    // `HandleSystemAction`: a quick save does not end the wait.
    gSystemHooks.quickSave = [] { return ++gHookCalls[1] > 0; };
    gSystemHooks.runSaveScreen = [] { ++gHookCalls[2]; };
    gSystemHooks.runLoadScreen = [] { return ++gHookCalls[3] < 0; }; // nothing was loaded
    gSystemHooks.runConfigDialog = [] { ++gHookCalls[4]; };
    const struct
    {
        int32_t key;
        eAccelSet set;
        int hook;
    } cases[] = {
        {KeyBackspace, AccelReading, 0}, {KeyPageUp, AccelChoosing, 0}, {KeyInsert, AccelReading, 1},
        {KeyHome, AccelReading, 2},      {KeyEnd, AccelChoosing, 3},    {KeyEscape, AccelReading, 4},
    };
    // Backspace while reading and Page Up while choosing both lead to hook 0, so the accelerator
    // set goes to the pump and to the handler alike.
    for (const auto& c : cases)
    {
        // With the counters cleared for each case and all five checked afterwards, a key that
        // reached a second hook as well would fail.
        std::fill(std::begin(gHookCalls), std::end(gHookCalls), 0);
        Key(c.key);
        Pump(c.set);
        EXPECT_FALSE(HandleSystemAction(c.set)) << c.key;
        for (int h = 0; h < 5; ++h)
            EXPECT_EQ(gHookCalls[h], h == c.hook ? 1 : 0) << "key " << c.key << " hook " << h;
        EXPECT_EQ(gInput.action, 0);
    }
}

TEST_F(SystemAction, OnScreenButtonsAreSwitchedOffFirst)
{
    static int mode;
    // Assigned on each run because a static is initialised only once. -1 differs from the expected
    // 0, so a hook that was never called shows.
    mode = -1;
    gSystemHooks.activateSpotTables = [](int32_t m) { mode = m; };
    EXPECT_FALSE(HandleSystemAction(AccelReading)); // nothing pending
    EXPECT_EQ(mode, 0);
}
