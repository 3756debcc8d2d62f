// Input: every input source reduced to one pending action code, the message pump that every
// frame loop calls, the read modes (skip, automatic advance, hidden window) and the system
// action dispatcher.
#pragma once

#include "platform/Backend.h"

#include <cstdint>

// Action codes 0 to 23; the configuration dialog lists them by kActionNames in this order.
enum eAction : uint8_t
{
    ActionNone = 0,
    ActionClick = 1,
    ActionDecide = 2,
    ActionCancel = 3,
    ActionLeft = 4,
    ActionRight = 5,
    ActionUp = 6,
    ActionDown = 7,
    ActionPageUp = 8,
    ActionPageDown = 9,
    ActionPopupMenu = 10,
    ActionHideWindow = 11,
    ActionBacklog = 12,
    ActionSkipMode = 13,
    ActionAutoMode = 14,
    ActionQuickSave = 15,
    ActionNextChoice = 16,
    ActionTitle = 17,
    ActionSaveScreen = 18,
    ActionLoadScreen = 19,
    ActionConfig = 20,
    ActionQuit = 21,
    ActionWindowed = 22,
    ActionFullScreen = 23,
    // Page rollback, this player's own (keys R and F): past the codes the bindings offer, and
    // taken only while text is read (AccelReading); everywhere else they do nothing.
    ActionPageBack = 48,
    ActionPageForward = 49,
};
constexpr int32_t kActionCount = 24;

// Raw codes, produced by input sources and replaced by ApplyBindings before anyone reads them.
constexpr uint8_t kRawRightButton = 25;
constexpr uint8_t kRawSpace = 26;
constexpr uint8_t kRawAlt = 27;         // always becomes 0
constexpr uint8_t kRawFunctionKey = 28; // F1 .. F12 are 28 .. 39
constexpr uint8_t kRawPadButton = 40;   // gamepad buttons 1 .. 8 are 40 .. 47

// Display names of the action codes (Shift-JIS), indexed by code.
extern const char* const kActionNames[kActionCount];

enum eReadMode : uint8_t
{
    ReadNormal = 0,
    ReadSkip = 1,
    ReadAuto = 2,
    ReadHidden = 3,
};

// Accelerator sets: which key tables a frame loop's pump consults.
enum eAccelSet : int32_t
{
    AccelReading = 0,  // tables A, B, C
    AccelChoosing = 1, // tables A, B, D
    AccelScreen = 2,   // tables A, E
};

struct cInputState
{
    // Left button and pointer (frame pixels), sampled in every pump while the application is active.
    bool leftDown = false;
    int32_t pointerX = 0;
    int32_t pointerY = 0;
    // The pending action code (0 = none); a new input overwrites it.
    uint8_t action = 0;
    // The item number that came with a Decide from a choice item or map spot, else 0.
    int32_t actionValue = 0;
    // Set once the platform's quit message has been seen; never cleared.
    bool quit = false;
    uint8_t readMode = ReadNormal;
    // The application is the active one (from the window's activation).
    bool active = true;
    // When PumpMessages last ran (millisecond clock) and how many times it has run: the
    // interpreter looks at the window's events itself when no frame loop has for a while.
    uint32_t lastPumpTicks = 0;
    uint32_t pumpCount = 0;
    // The text line on show was never read and only read text is skipped: neither the skip
    // mode nor the Ctrl key skips it.
    bool unreadLine = false;
};

extern cInputState gInput;

// One pass of the message pump and input sampling; false once the quit message was seen.
bool PumpMessages(eAccelSet set, bool idle);
// The blocking variant for a modal dialog: waits for one message and dispatches it without
// accelerator tables or sampling. False once the quit message was seen.
bool PumpDialogMessages();
// Called first by the window procedure; true when it consumed the event. A MenuItem event is
// a command (popup menu or accelerator): its identifier's low byte becomes the action.
bool InputHook(const mPlatform::sEvent& ev);
// One code from joystick 0: a direction or the lowest newly pressed button, once per press.
uint8_t PollGamepad();
// Replaces a raw code in action through the bindings of the configuration block.
void ApplyBindings(eAccelSet set);
// Sets action and actionValue to 0.
void ClearInput();
// True while text and effects are to be skipped: Ctrl held while active (which also returns
// the read mode to Normal), or the read mode is Skip.
bool Skipping();
// The text line about to be shown is one the reader has never seen (unread true) or the line
// is done (false). While unread is set Skipping is false; an unread line ends the skip mode.
void SetUnreadLine(bool unread);
// True while the read mode is Auto.
bool AutoMode();
// Performs the pending system action. True when the caller's wait must end because the
// scenario is being abandoned (title, a loaded game, quit).
bool HandleSystemAction(eAccelSet set);

// Puts the input state, the gamepad latches and the pointer sample back as at start (tests).
void ResetInputState();
