// Keys, buttons, the wheel and the gamepad through the accelerator sets and bindings.
#include "app/InputFixture.h"

#include <cstring>

using namespace mPlatform;

namespace
{

// Checks how keys, mouse, wheel and gamepad end up as the single pending action in gInput, and how
// that action is then consumed. Events go in through the fixture, PumpMessages translates them by
// accelerator set and by the bindings in gConfig, and HandleSystemAction or ClearInput takes the
// result away. Reading modes such as skip and auto live beside the action in gInput.readMode and
// can outlast it. Tests that look at callbacks replace entries of gSystemHooks before they pump.
struct sKeyCase
{
    eAccelSet set;
    int32_t key;
    uint32_t mods;
    int expected; // the action pending after the pump, with the default bindings
};

// The same key appears under several sets because its meaning depends on them: Home gives
// ActionSaveScreen while reading, ActionTitle with Shift, and ActionNone on screens. Keypad digits
// are KeyPad0 plus the digit, so KeyPad0 + 8 follows KeyUp in both reading and choosing. The
// ActionNone rows matter as much as the others: they catch a binding that leaks into another set
// or ignores modifiers.
const sKeyCase kKeyCases[] = {
    // Reading: tables A, B, C.
    {AccelReading, KeyReturn, 0, ActionDecide},
    {AccelReading, KeyPadEnter, 0, ActionDecide},
    {AccelReading, KeyDown, 0, ActionDecide},
    {AccelReading, KeyPad0 + 2, 0, ActionDecide},
    {AccelReading, KeyUp, 0, ActionBacklog},
    {AccelReading, KeyPageUp, 0, ActionBacklog},
    {AccelReading, KeyPad0 + 8, 0, ActionBacklog},
    {AccelReading, KeyPad0 + 9, 0, ActionBacklog},
    {AccelReading, KeyLeft, 0, ActionLeft},
    {AccelReading, KeyPad0 + 6, 0, ActionRight},
    {AccelReading, KeyEscape, 0, ActionConfig},
    {AccelReading, KeyPadPlus, 0, ActionConfig},
    {AccelReading, KeyBackspace, 0, ActionBacklog},
    {AccelReading, KeyInsert, 0, ActionQuickSave},
    {AccelReading, KeyPad0, 0, ActionQuickSave},
    {AccelReading, KeyHome, 0, ActionSaveScreen},
    {AccelReading, KeyPad0 + 7, 0, ActionSaveScreen},
    {AccelReading, KeyEnd, 0, ActionLoadScreen},
    {AccelReading, KeyPad0 + 1, 0, ActionLoadScreen},
    {AccelReading, KeyHome, ModShift, ActionTitle},
    {AccelReading, KeyEnd, ModShift, ActionNone}, // Next choice is discarded by the pump
    {AccelReading, KeyApplication, 0, ActionPopupMenu},
    {AccelReading, KeySpace, 0, ActionDecide},         // through spaceAction
    {AccelReading, KeyAlt, ModAlt, ActionNone},        // Alt alone never does anything
    {AccelReading, KeyF1 + 4, 0, ActionNone},          // F5 unbound
    {AccelReading, KeyReturn, ModControl, ActionNone}, // exact modifiers only
    {AccelReading, KeyLeft, ModShift, ActionNone},
    {AccelReading, KeyPageDown, 0, ActionNone},
    {AccelReading, 'A', 0, ActionNone},
    // Choosing: tables A, B, D.
    {AccelChoosing, KeyUp, 0, ActionUp},
    {AccelChoosing, KeyDown, 0, ActionDown},
    {AccelChoosing, KeyPad0 + 8, 0, ActionUp},
    {AccelChoosing, KeyPageUp, 0, ActionBacklog},
    {AccelChoosing, KeyReturn, 0, ActionDecide},
    {AccelChoosing, KeyEscape, 0, ActionConfig},
    // Screens: tables A, E.
    {AccelScreen, KeyEscape, 0, ActionCancel},
    {AccelScreen, KeyBackspace, 0, ActionCancel},
    {AccelScreen, KeyTab, 0, ActionCancel},
    {AccelScreen, KeyPageUp, 0, ActionPageUp},
    {AccelScreen, KeyPad0 + 9, 0, ActionPageUp},
    {AccelScreen, KeyPageDown, 0, ActionPageDown},
    {AccelScreen, KeyPad0 + 3, 0, ActionPageDown},
    {AccelScreen, KeyDown, 0, ActionDown},
    {AccelScreen, KeyHome, 0, ActionNone},
    {AccelScreen, KeyInsert, 0, ActionNone},
    {AccelScreen, KeySpace, 0, ActionDecide},
};

} // namespace

using InputKeys = cInputFixture;

TEST_F(InputKeys, EachSetTranslatesItsTablesWithExactModifiers)
{
    for (const sKeyCase& c : kKeyCases)
    {
        // Each row starts clean, so nothing left by the row before can pass for its result.
        ResetInputState();
        Key(c.key, c.mods);
        EXPECT_EQ(Pump(c.set), c.expected)
            << "set " << c.set << " key 0x" << std::hex << c.key << " mods " << c.mods;
    }
}

// Held down, Escape repeats: only its press opens the configuration dialog. Other held keys
// repeat their action as before.
TEST_F(InputKeys, OnlyAPressOfEscapeOpensTheDialog)
{
    for (const bool repeat : {false, true})
    {
        ResetInputState();
        // Built by hand because Key() never marks an event as a repeat.
        mPlatform::sEvent ev;
        ev.type = mPlatform::eEventType::KeyDown;
        ev.key = KeyEscape;
        ev.repeat = repeat;
        backend.Inject(ev);
        EXPECT_EQ(Pump(AccelReading), repeat ? ActionNone : ActionConfig) << repeat;
    }
    // The counterpart: a repeated PageUp still acts, so the repeat filter must not be widened to
    // every key.
    ResetInputState();
    mPlatform::sEvent ev;
    ev.type = mPlatform::eEventType::KeyDown;
    ev.key = KeyPageUp;
    ev.repeat = true;
    backend.Inject(ev);
    EXPECT_EQ(Pump(AccelScreen), ActionPageUp);
}

// These keys have two effects, the lasting readMode and a pending action, and both are checked
// after the same pump. Each mode is reached by two different keys.
TEST_F(InputKeys, ReadModeKeysSetTheModeAndStayPending)
{
    const struct
    {
        int32_t key;
        uint32_t mods;
        int action;
        int mode;
    } cases[] = {
        {KeyTab, 0, ActionHideWindow, ReadHidden},      {KeyPadMinus, 0, ActionHideWindow, ReadHidden},
        {KeyRight, ModShift, ActionSkipMode, ReadSkip}, {KeyPadDivide, 0, ActionSkipMode, ReadSkip},
        {KeyDown, ModShift, ActionAutoMode, ReadAuto},  {KeyPadMultiply, 0, ActionAutoMode, ReadAuto},
    };
    for (const auto& c : cases)
    {
        ResetInputState();
        Key(c.key, c.mods);
        EXPECT_EQ(Pump(), c.action);
        EXPECT_EQ(gInput.readMode, c.mode);
    }
}

TEST_F(InputKeys, ShiftRightStartsSkipAndAClickOnlyEndsIt)
{
    Key(KeyRight, ModShift);
    Pump();
    EXPECT_TRUE(Skipping());
    // Consumes the pending ActionSkipMode but leaves the mode alone, which is why Skipping() still
    // holds below.
    EXPECT_FALSE(HandleSystemAction(AccelReading)); // nothing to do for skip itself
    EXPECT_EQ(gInput.action, 0);
    EXPECT_EQ(Pump(), 0); // skip lasts while nothing happens
    EXPECT_TRUE(Skipping());

    Click();
    EXPECT_EQ(Pump(), 0); // the click is consumed: it does not advance the text
    EXPECT_EQ(gInput.readMode, ReadNormal);
    EXPECT_FALSE(Skipping());
}

TEST_F(InputKeys, AnyPumpOutsideReadingEndsAutoMode)
{
    Key(KeyDown, ModShift);
    Pump();
    EXPECT_TRUE(AutoMode());
    ClearInput();
    // No key or click is injected for this pump; being made with a set other than AccelReading is
    // enough to end auto mode.
    Pump(AccelChoosing);
    EXPECT_FALSE(AutoMode());
}

TEST_F(InputKeys, CtrlHeldSkipsOnlyWhileActiveAndEndsOtherModes)
{
    Key(KeyDown, ModShift);
    Pump();
    ClearInput();
    // Sets the live modifier state rather than injecting a key. No pump lies between this and the
    // checks, so Skipping() must look at the held Ctrl itself.
    backend.modifiers = ModControl;
    EXPECT_TRUE(Skipping());
    EXPECT_EQ(gInput.readMode, ReadNormal);
    // Ctrl stays held in the backend, so the false from Skipping() below can come only from the
    // window being inactive.
    Event(eEventType::FocusLost);
    Pump();
    EXPECT_FALSE(gInput.active);
    EXPECT_FALSE(Skipping());
}

using InputMouse = cInputFixture;

// While reading or choosing, the button gives whatever it is bound to. On screens it cancels
// whatever the binding says, even when that is 0.
TEST_F(InputMouse, RightButtonFollowsItsBindingExceptInScreens)
{
    const struct
    {
        uint8_t binding;
        eAccelSet set;
        int expected;
    } cases[] = {
        {ActionPopupMenu, AccelReading, ActionPopupMenu},
        {ActionBacklog, AccelReading, ActionBacklog},
        {ActionBacklog, AccelChoosing, ActionBacklog},
        {ActionBacklog, AccelScreen, ActionCancel},
        {ActionPopupMenu, AccelScreen, ActionCancel},
        {0, AccelScreen, ActionCancel},
        {0, AccelReading, 0},
        {30, AccelReading, 0}, // out of range does nothing
    };
    for (const auto& c : cases)
    {
        ResetInputState();
        gConfig.rightButtonAction = c.binding;
        Click(MouseRight);
        // The cast makes a failure print the binding as a number; a uint8_t would be streamed as a
        // character.
        EXPECT_EQ(Pump(c.set), c.expected) << int(c.binding) << " in set " << c.set;
    }
}

TEST_F(InputMouse, RightClickBoundToBacklogOpensItDuringText)
{
    int opened = 0;
    // The hook lambda captures nothing, so it reaches the local count through a static pointer,
    // which needs no capture. The pointer is assigned separately because a static initializer
    // would run only once.
    static int* counter;
    counter = &opened;
    gSystemHooks.runBacklog = [] { ++*counter; };
    gConfig.rightButtonAction = ActionBacklog;
    Click(MouseRight);
    Pump();
    // The result is false although the backlog opened: the action was dealt with inside the call,
    // and nothing is left for the caller.
    EXPECT_FALSE(HandleSystemAction(AccelReading));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(gInput.action, 0);
}

TEST_F(InputMouse, WheelAwayOpensTheBacklogAndTowardsDoesNothing)
{
    int opened = 0;
    static int* counter;
    counter = &opened;
    gSystemHooks.runBacklog = [] { ++*counter; };

    Wheel(-1);
    EXPECT_EQ(Pump(), ActionPageDown);
    HandleSystemAction(AccelReading);
    EXPECT_EQ(opened, 0);

    // Two steps in one event still make one PageUp, so the backlog opens once, not twice.
    Wheel(2);
    EXPECT_EQ(Pump(), ActionPageUp);
    HandleSystemAction(AccelReading);
    EXPECT_EQ(opened, 1);
}

TEST_F(InputMouse, LeftButtonIsAClickUnlessALiveSpotTakesIt)
{
    Click();
    EXPECT_EQ(Pump(), ActionClick);
    ClearInput();

    gSystemHooks.pressLiveSpot = [] { return true; };
    // The release hook supplies both the action and an id. The id comes out as gInput.actionValue,
    // and ClearInput has to reset it together with the action.
    gSystemHooks.releaseLiveSpot = [](uint8_t& action, int32_t& id)
    {
        action = ActionDecide;
        id = 5;
        return true;
    };
    Click();
    EXPECT_EQ(Pump(), ActionDecide);
    EXPECT_EQ(gInput.actionValue, 5);
    ClearInput();
    EXPECT_EQ(gInput.actionValue, 0);
}

// Moved and clicked within one frame (a quick flick, or "click X Y" in headless play): the
// press and the release hit-test where they happened, not where the pointer was a frame ago.
TEST_F(InputMouse, PressAndReleaseSeeThePointerOfTheirOwnEvent)
{
    backend.pointerX = 5;
    backend.pointerY = 5;
    // Samples the old position (5, 5) first, so a hit test using last frame's pointer would record
    // 5 instead of 100 and 200.
    Pump();
    ASSERT_EQ(gInput.pointerX, 5);

    static int32_t pressedAt[2], releasedAt[2];
    // -1 marks a hook that never ran, so a missing call fails the comparisons as well.
    pressedAt[0] = pressedAt[1] = releasedAt[0] = releasedAt[1] = -1;
    gSystemHooks.pressLiveSpot = []
    {
        pressedAt[0] = gInput.pointerX;
        pressedAt[1] = gInput.pointerY;
        return true;
    };
    gSystemHooks.releaseLiveSpot = [](uint8_t& action, int32_t&)
    {
        releasedAt[0] = gInput.pointerX;
        releasedAt[1] = gInput.pointerY;
        action = ActionDecide;
        return true;
    };
    // The events carry (100, 200) while backend.pointerX and pointerY stay at 5, so the expected
    // values can come only from the events. Move, press and release are all handled by the one
    // pump below.
    backend.Inject(Mouse(eEventType::MouseMove, 0));
    Click();
    EXPECT_EQ(Pump(AccelChoosing), ActionDecide);
    EXPECT_EQ(pressedAt[0], 100);
    EXPECT_EQ(pressedAt[1], 200);
    EXPECT_EQ(releasedAt[0], 100);
    EXPECT_EQ(releasedAt[1], 200);
}

TEST_F(InputMouse, PointerIsSampledOnlyWhileActive)
{
    backend.pointerX = 321;
    backend.pointerY = 123;
    backend.leftDown = true;
    Pump();
    EXPECT_EQ(gInput.pointerX, 321);
    EXPECT_EQ(gInput.pointerY, 123);
    EXPECT_TRUE(gInput.leftDown);

    Event(eEventType::FocusLost);
    // Lets the focus loss take effect before the backend's pointer and button change.
    Pump();
    backend.pointerX = 5;
    backend.leftDown = false;
    Pump();
    // Position and button keep their last active values: still 321 and still down, though the
    // backend now says 5 and up.
    EXPECT_EQ(gInput.pointerX, 321);
    EXPECT_TRUE(gInput.leftDown);

    Event(eEventType::FocusGained);
    Pump();
    EXPECT_EQ(gInput.pointerX, 5);
}

TEST_F(InputMouse, FunctionKeysAndPadButtonsFollowTheirBindings)
{
    // Entry i belongs to the key KeyF1 + i, so index 4 is F5 and index 11 is F12.
    gConfig.functionKeyActions[4] = ActionTitle;
    gConfig.functionKeyActions[11] = ActionQuit;
    Key(KeyF1 + 4);
    EXPECT_EQ(Pump(), ActionTitle);
    ClearInput();
    Key(KeyF1 + 11);
    EXPECT_EQ(Pump(), ActionQuit);
    ClearInput();
    Key(KeyF1 + 3);
    EXPECT_EQ(Pump(), 0);
    // The self-voicing and reload actions come from their own keys (V, Shift+R), never from a
    // binding: a configuration that names them binds nothing.
    ClearInput();
    gConfig.functionKeyActions[1] = ActionToggleVoicing;
    gConfig.functionKeyActions[2] = ActionReloadPage;
    // Compared after the key press, so a binding that changed the options without leaving an
    // action pending would be noticed too.
    const uint8_t options = gConfig.options;
    Key(KeyF1 + 1);
    EXPECT_EQ(Pump(), 0);
    EXPECT_EQ(gConfig.options, options);
    ClearInput();
    Key(KeyF1 + 2);
    EXPECT_EQ(Pump(), 0);
}

using InputGamepad = cInputFixture;

// A direction fires once on leaving the centre band and is armed again only by a pump that sees
// the stick back inside it. On the low side the band begins at 8192: x = 0 gives Left, 8191 gives
// nothing and stays latched, 8192 gives nothing but arms it, and the next 0 gives Left again.
TEST_F(InputGamepad, HeldStickGivesOneDirectionUntilItReturnsToTheCentre)
{
    backend.joystickPresent = true;
    backend.joystick.x = 0;
    EXPECT_EQ(Pump(), ActionLeft);
    for (int i = 0; i < 3; ++i)
    {
        ClearInput();
        EXPECT_EQ(Pump(), 0);
    }
    backend.joystick.x = 8191; // still outside the centre band: no new Left
    EXPECT_EQ(Pump(), 0);
    backend.joystick.x = 8192;
    // This pump is needed although it yields no action: it is the one that sees the stick centred.
    EXPECT_EQ(Pump(), 0);
    backend.joystick.x = 0;
    EXPECT_EQ(Pump(), ActionLeft);
    ClearInput();

    backend.joystick = sJoystickState{};
    backend.joystick.y = 65535;
    EXPECT_EQ(Pump(AccelChoosing), ActionDown);
    ClearInput();
    // y remains at 65535, so a Right here shows that a direction held on one axis does not block a
    // new one on the other.
    backend.joystick.x = 57345; // Right while the stick is still held down
    EXPECT_EQ(Pump(AccelChoosing), ActionRight);
}

// Bit 0 is button 1, and padActions is indexed the same way, so index 2 belongs to button 3. A
// pump reports one new press, lowest button first, and the other must wait for the next pump
// rather than be lost.
TEST_F(InputGamepad, TwoButtonsGiveTheLowerFirstAndTheOtherNext)
{
    backend.joystickPresent = true;
    gConfig.padActions[2] = ActionBacklog;
    backend.joystick.buttons = 0b110; // buttons 2 and 3
    EXPECT_EQ(Pump(), ActionCancel);  // button 2's default binding
    ClearInput();
    EXPECT_EQ(Pump(), ActionBacklog);
    ClearInput();
    EXPECT_EQ(Pump(), 0);
    backend.joystick.buttons = 0b100; // button 2 released, 3 still held
    EXPECT_EQ(Pump(), 0);
    // Button 3 has been held throughout, so only button 1 counts as newly pressed.
    backend.joystick.buttons = 0b101;
    EXPECT_EQ(Pump(), ActionDecide);
}

TEST_F(InputGamepad, NotPolledWhileAnActionIsPendingOrInactiveOrAbsent)
{
    backend.joystickPresent = true;
    backend.joystick.buttons = 1;
    Key(KeyLeft);
    EXPECT_EQ(Pump(), ActionLeft); // the key's action is not overwritten by the pad
    ClearInput();
    // The button was already down during the pump above. Because the pad was not polled then, its
    // press was not marked as seen and is still reported now.
    EXPECT_EQ(Pump(), ActionDecide);
    ClearInput();

    backend.joystick.buttons = 0;
    // Lets the release be seen, so that the button set after the focus loss would count as a new
    // press if the pad were polled.
    Pump();
    Event(eEventType::FocusLost);
    Pump();
    backend.joystick.buttons = 1;
    EXPECT_EQ(Pump(), 0);

    backend.joystickPresent = false;
    EXPECT_EQ(PollGamepad(), 0);
}

using InputPump = cInputFixture;

TEST_F(InputPump, CloseRequestDestroysTheWindowAndTheQuitMessageStopsEveryPump)
{
    Event(eEventType::CloseRequest);
    EXPECT_FALSE(PumpMessages(AccelReading, false));
    EXPECT_TRUE(gInput.quit);
    EXPECT_FALSE(backend.windowOpen);
    // Quit is sticky: a later pump returns false for another set too, and even when asked to wait,
    // so nested loops can all unwind.
    EXPECT_FALSE(PumpMessages(AccelScreen, true));
    EXPECT_FALSE(PumpDialogMessages());
}

TEST_F(InputPump, DialogPumpDispatchesWithoutAcceleratorsAndStopsAtQuit)
{
    Key(KeyReturn); // one message per call: down, then up
    EXPECT_TRUE(PumpDialogMessages());
    EXPECT_TRUE(PumpDialogMessages());
    EXPECT_EQ(gInput.action, 0);
    Click(MouseRight);
    EXPECT_TRUE(PumpDialogMessages());
    EXPECT_TRUE(PumpDialogMessages());
    EXPECT_EQ(gInput.action, kRawRightButton); // no bindings applied either
    EXPECT_TRUE(PumpDialogMessages());         // nothing queued: waits, then returns
    PostCloseRequest();
    // The first call dispatches the close request and still returns true; the quit that follows
    // from it makes the next call return false.
    EXPECT_TRUE(PumpDialogMessages());
    EXPECT_FALSE(PumpDialogMessages());
    EXPECT_TRUE(gInput.quit);
}

// The second argument decides whether an idle pump gives up time: false leaves the clock where it
// was, true moves it on by 1 ms. Exact comparison works because the headless clock does not run by
// itself.
TEST_F(InputPump, IdleAndInactivePumpsYieldTheProcessor)
{
    uint32_t t0 = GetTicks();
    PumpMessages(AccelReading, false);
    EXPECT_EQ(GetTicks(), t0);
    PumpMessages(AccelReading, true);
    EXPECT_EQ(GetTicks(), t0 + 1);
}

// Needs no fixture, since it only reads the name table. The expected bytes are written as escapes
// so that they do not depend on the encoding of the source.
TEST(InputNames, TwentyFourDisplayNamesInShiftJis)
{
    EXPECT_STREQ(kActionNames[0], "\x81i\x82\xC8\x82\xB5\x81j"); // （なし）
    EXPECT_STREQ(kActionNames[4], "\x81\xA9");                   // ←
    // A hex escape swallows every hex digit after it, so a second byte may be written as a plain
    // character only when it is not one, like the t after \x83.
    EXPECT_STREQ(kActionNames[23],
                 "\x83t\x83\x8B\x83X\x83N\x83\x8A\x81[\x83\x93\x89\xBB"); // フルスクリーン化
    for (int i = 0; i < kActionCount; ++i)
        EXPECT_GT(std::strlen(kActionNames[i]), 0u);
}
