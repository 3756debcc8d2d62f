// The backend: the services that differ between the desktop and the headless test platform
// (the millisecond clock, the main window, events and input, presentation, full screen, the
// popup menu, the joystick, message boxes, dialogs and the sound output's stream), reached
// through the active cBackend. The other platform headers declare plain services as free
// functions that behave the same on every backend.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mPlatform
{

// The open sound stream's mixer (platform/audio/Mixer.h).
class cMixer;

// ---------------------------------------------------------------------------------------
// Events delivered by the active backend.

enum class eEventType
{
    None,
    CloseRequest, // the window frame asked to close (title-bar button, Alt+F4)
    Quit,         // the platform's quit message: the window is gone
    FocusGained,
    FocusLost,
    Exposed, // the window needs repainting
    MaximizeRequest,
    KeyDown,
    KeyUp,
    MouseDown,
    MouseUp,
    MouseMove,
    MouseWheel,
    PadButtonDown,
    PadButtonUp,
    PadAxis,
    MenuItem, // an item of the popup menu was chosen (value = item identifier)
};

// Key codes of our own, independent of any platform's.
enum eKey : int32_t
{
    KeyNone = 0,
    KeyReturn = 13,
    KeyEscape = 27,
    KeySpace = 32,
    KeyTab = 9,
    KeyBackspace = 8,
    // printable ASCII letters and digits use their upper-case ASCII codes ('A'..'Z', '0'..'9')
    KeyUp = 0x100,
    KeyDown,
    KeyLeft,
    KeyRight,
    KeyPageUp,
    KeyPageDown,
    KeyHome,
    KeyEnd,
    KeyInsert,
    KeyDelete,
    KeyApplication,  // the Applications (context menu) key
    KeyF1 = 0x120,   // F1..F12 are KeyF1 + 0 .. 11
    KeyPad0 = 0x140, // keypad digits KeyPad0 + 0 .. 9
    KeyPadEnter = 0x150,
    KeyPadPlus,
    KeyPadMinus,
    KeyPadMultiply,
    KeyPadDivide,
    KeyPadPeriod,
    KeyShift = 0x160,
    KeyControl,
    KeyAlt,
};

enum eModifier : uint32_t
{
    ModShift = 1,
    ModControl = 2,
    ModAlt = 4,
};

enum eMouseButton : int32_t
{
    MouseLeft = 1,
    MouseMiddle = 2,
    MouseRight = 3,
};

struct sEvent
{
    eEventType type = eEventType::None;
    int32_t key = KeyNone; // KeyDown / KeyUp
    uint32_t mods = 0;     // eModifier bits held at the time of the event
    bool repeat = false;   // key auto-repeat
    int32_t button = 0;    // mouse or pad button
    int32_t x = 0, y = 0;  // pointer position in frame pixels (outside 0..799, 0..599 over the bars)
    int32_t wheel = 0;     // wheel steps, positive away from the user
    int32_t axis = 0;      // PadAxis: 0 = x, 1 = y
    int32_t value = 0;     // PadAxis position 0..65535, MenuItem identifier
};

// Full-screen presentation the display offers (bits of cBackend::FullScreenModes).
enum eFullScreenMode : uint32_t
{
    FullScreen16 = 1,      // exclusive mode, 16 bits, masks 0xF800 / 0x07E0 / 0x001F
    FullScreen24 = 2,      // exclusive mode, 24 bits, masks 0xFF0000 / 0x00FF00 / 0x0000FF
    FullScreen32 = 4,      // exclusive mode, 32 bits, same masks
    FullScreenDesktop = 8, // the window covers the desktop and the frame is scaled into it
};

// Where the main window's client area lies on the desktop and its size, in desktop pixels.
struct sWindowRect
{
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// One popup menu item. Texts are UTF-8; '&' marks the access key, a tab separates the
// shortcut text shown right-aligned.
struct sMenuItem
{
    int32_t id = 0; // 0 = separator
    std::string text;
    bool checked = false;
    bool greyed = false;
    bool checkable = false;
};

// Joystick 0 as the gamepad poll sees it.
struct sJoystickState
{
    uint32_t x = 32768, y = 32768; // 0..65535, centre 32768
    uint32_t buttons = 0;          // bit i = button i + 1 is down
    int32_t buttonCount = 0;       // buttons the pad has
};

// ---------------------------------------------------------------------------------------
// Modal dialogs described by the engine and shown by the backend's toolkit. Texts are UTF-8;
// positions are pixels of the page (or, for controls on no page, of the dialog's client area).

enum class eDialogControl : int32_t
{
    Group, // a framed box with a title
    Label, // text, left-aligned
    LabelRight,
    Button,
    DefaultButton,
    CheckBox, // value 0 / 1
    Radio,    // value 0 / 1; radios with the same radioGroup exclude each other
    Slider,   // value within minimum..maximum
    DropDown, // value: index of the selected entry, -1 for none
};

struct sDialogControl
{
    int32_t id = 0;
    eDialogControl kind = eDialogControl::Label;
    int32_t page = -1; // index of its tab page; -1 outside the pages
    int32_t x = 0, y = 0, width = 0, height = 0;
    std::string text;
    int32_t minimum = 0, maximum = 0, value = 0;
    std::vector<std::string> entries;
    int32_t radioGroup = 0;
    bool enabled = true;
};

struct sDialogSpec
{
    std::string title;
    std::string windowClass; // the window system's class name of the dialog
    int32_t clientWidth = 0, clientHeight = 0;
    // The tab control and the names of its pages.
    int32_t tabX = 0, tabY = 0, tabWidth = 0, tabHeight = 0;
    std::vector<std::string> tabs;
    std::vector<sDialogControl> controls;
    // The fonts' family names, tried in order, and the pixel size every control uses.
    std::vector<std::string> fontFamilies;
    int32_t fontPixels = 12;
    uint32_t timerMs = 0; // 0: no timer
};

// The open dialog as the engine changes it.
class cDialogHost
{
  public:
    virtual ~cDialogHost() = default;
    virtual void SetValue(int32_t id, int32_t value) = 0;
    virtual void SetEnabled(int32_t id, bool enabled) = 0;
    virtual void SetText(int32_t id, const std::string& text) = 0;
};

// What the engine does with the dialog's events; the backend runs the dialog until Finished.
class cDialogClient
{
  public:
    virtual ~cDialogClient() = default;
    virtual void OnOpened(cDialogHost& host) = 0;
    // A button was pressed.
    virtual void OnCommand(cDialogHost& host, int32_t id) = 0;
    // A check box, radio button, slider or drop-down list took a new value from the user.
    virtual void OnValueChanged(cDialogHost& host, int32_t id, int32_t value) = 0;
    virtual void OnTimer(cDialogHost& host) = 0;
    // Escape or the keypad's plus went down (not a repeat) while the dialog had the focus, or
    // the window was closed by the window manager.
    virtual void OnCancelKey(cDialogHost& host) = 0;
    virtual bool Finished() const = 0;
};

enum class eDialogRun
{
    Closed,      // ran until the client finished
    Quit,        // the program was asked to quit meanwhile
    Unavailable, // no toolkit to show it with
};

// ---------------------------------------------------------------------------------------
// The backend: what differs between the desktop and the headless test platform.

class cBackend
{
  public:
    virtual ~cBackend() = default;

    // Millisecond clock; wraps around like a 32-bit counter.
    virtual uint32_t GetTicks() = 0;
    virtual void SleepMs(uint32_t ms) = 0;

    // Main window for frames of width x height; the title is UTF-8. Its client area is the
    // frame's size, centred on the desktop, unless a placement (client area on the desktop) is
    // given. The window can be resized; frames are scaled into it with their aspect kept.
    virtual bool CreateMainWindow(const char* titleUtf8, int width, int height,
                                  const sWindowRect* placement = nullptr) = 0;
    virtual void DestroyMainWindow() = 0;
    virtual bool HasMainWindow() const = 0;
    virtual bool IsActive() const = 0;
    virtual void SetWindowTitle(const char* titleUtf8) = 0;
    // The main window's icon: width x height pixels, rows top first, one 0xAARRGGBB word
    // each. A backend without icons ignores it.
    virtual void SetWindowIcon(const uint32_t* argb, int width, int height) {}

    // Takes the next pending event; false when none is queued.
    virtual bool PollEvent(sEvent& ev) = 0;
    // Posts a close request to the main window (delivered through PollEvent).
    virtual void PostCloseRequest() = 0;

    // Shows a 24-bit blue-green-red top-down frame.
    virtual void PresentFrame(const uint8_t* bgr, int width, int height, int pitch) = 0;

    // Keyboard modifier state right now (eModifier bits).
    virtual uint32_t ModifierState() = 0;

    // Pointer position in frame pixels and the left button, sampled now.
    virtual bool SamplePointer(int32_t& x, int32_t& y, bool& leftDown) = 0;
    // Moves the system pointer to a position in frame pixels (wherever the frame is shown and
    // however it is scaled); the next sample sees it there. False without a window.
    virtual bool WarpPointer(int32_t x, int32_t y) = 0;
    // Joystick 0; false when there is none.
    virtual bool ReadJoystick(sJoystickState& state) = 0;

    // Display: the desktop's size and bytes per pixel, the window's placement.
    virtual bool GetDesktopMode(int32_t& width, int32_t& height, int32_t& bytesPerPixel) = 0;
    virtual bool GetWindowRect(sWindowRect& rect) = 0;
    // Which full-screen presentations exist for a frame of width x height (eFullScreenMode bits).
    virtual uint32_t FullScreenModes(int width, int height) = 0;
    // Enters full screen: depth 16, 24 or 32 is the exclusive mode of that depth (frames then go
    // through LockSurface / PresentSurface); 0 covers the desktop and scales PresentFrame.
    // False leaves the window as it was.
    virtual bool EnterFullScreen(int depth) = 0;
    // Leaves full screen; with a rectangle the window returns to it, without one only the
    // display mode is restored (the window is about to go).
    virtual void LeaveFullScreen(const sWindowRect* restore) = 0;
    // The exclusive mode's back surface in the display's pixel format: lock, fill, present.
    virtual bool LockSurface(uint8_t*& pixels, int& pitch) = 0;
    virtual bool PresentSurface() = 0;
    // Total video memory the driver reports; 0 when it reports none.
    virtual uint32_t VideoMemoryBytes() = 0;
    // Waits for the display's vertical blank at each present (on by default).
    virtual void SetVerticalSync(bool on) = 0;
    // How frames are scaled to the window: smooth (the default), or sharp: nearest pixels, in
    // whole steps where the window is large enough.
    virtual void SetSharpScaling(bool on) {}

    // Shows a popup menu at (x, y) in frame pixels and returns after it closes; a chosen item
    // arrives later as a MenuItem event. False when no menu can be shown.
    virtual bool ShowPopupMenu(const std::vector<sMenuItem>& items, int32_t x, int32_t y) = 0;
    // False when the toolkit of the menu and the dialogs cannot be had at all (its module or
    // its libraries are missing), as against a menu that could not be shown this once.
    virtual bool MenusInstalled() { return true; }
    // True once, after the question, the error message or the folder chooser had to be shown
    // in the program's own process because the dialog host is missing or cannot start.
    virtual bool TakeDialogHostNote() { return false; }

    // Waits until an event is queued (or a short while has passed).
    virtual void WaitEvent() = 0;

    // Tells the user of a fault that keeps the program from running, in a message box of its
    // own (no main window needed). False when there is no display to show it on.
    virtual bool ShowErrorMessage(const char* titleUtf8, const char* textUtf8) = 0;

    // Frame pacing. True when the frame loops rest until the next frame deadline through
    // WaitEventUntil and present only frames that changed (the desktop); false leaves them
    // free-running, an idle loop yielding 1 ms per pump (the headless platform's default,
    // whose virtual clock the tests' timings are written against).
    virtual bool PacedFrames() const { return false; }
    // Sleeps in the operating system until an event is queued or GetTicks reaches deadline
    // (compared wrap-around safe); returns at once when one is queued already.
    virtual void WaitEventUntil(uint32_t deadline)
    {
        const int32_t left = static_cast<int32_t>(deadline - GetTicks());
        if (left > 0) SleepMs(static_cast<uint32_t>(left));
    }
    // The display's refresh rate in Hz; 60 when it is not known.
    virtual int32_t RefreshRate() { return 60; }
    // The video driver and renderer presentation goes through, for reports and benchmarks.
    virtual std::string PresentationInfo() { return "none"; }
    // How many pixels the last PresentFrame put on the screen (only what changed goes out);
    // 0 from backends that do not count.
    virtual uint64_t PixelsPresented() const { return 0; }

    // A modal system message box over the main window with Yes and No buttons; texts are
    // UTF-8. yes receives the answer. False when no box could be shown.
    virtual bool AskYesNo(const char* textUtf8, const char* titleUtf8, bool& yes) = 0;

    // Runs a modal dialog owned by the main window, which takes no input meanwhile.
    virtual eDialogRun RunDialog(const sDialogSpec& spec, cDialogClient& client)
    {
        return eDialogRun::Unavailable;
    }
    // The media library's version and its display and sound drivers, "SDL 2.26 (x11, pulseaudio)";
    // empty when there is none.
    virtual std::string MediaLibraryText() { return std::string(); }
    // The system swaps the left and right mouse buttons.
    virtual bool MouseButtonsSwapped() { return false; }
    // Puts UTF-8 text on the desktop's clipboard (CLIPBOARD on X11); false without one.
    virtual bool SetClipboardText(const char* utf8) { return false; }
    // A seed for the program's random sources (the quiz's draw, blinking, rain): the wall
    // clock in seconds, so that every start plays differently. A backend that must replay
    // a run exactly answers from its own state instead.
    virtual uint32_t RandomSeed();
    // The main window's handle as text, for another process to name it; empty without one.
    virtual std::string WindowHandle() { return std::string(); }
    // Asks the window system to raise and focus another process's window named by its
    // WindowHandle; false when that window is not there or cannot be asked for.
    virtual bool RaiseWindowOf(const std::string& handle) { return false; }
    // Lets the player pick a folder (before the main window exists); false when none was picked
    // or no chooser can be shown.
    virtual bool ChooseFolder(const char* titleUtf8, std::string& folder) { return false; }
    // Sound output. OpenAudio opens the one output stream (false without a device) and keeps
    // it until CloseAudio; PauseAudio silences it (the window is gone) until it is resumed.
    virtual bool OpenAudio() = 0;
    virtual void PauseAudio(bool paused) = 0;
    virtual void CloseAudio() = 0;
    // The mixer of the open stream; null when none is open. May be called from any thread.
    virtual cMixer* AudioMixer() = 0;
    // True when the output plays by itself in real time (a sound device): music may then be
    // decoded on its stream's thread after it was started, the output playing silence for it
    // meanwhile. False where the output moves only with a clock that a run must repeat exactly.
    virtual bool AudioInRealTime() const { return false; }
};

// The active backend. The program installs the desktop backend; tests install the
// headless one. Never null once installed.
cBackend& Backend();
void SetBackend(cBackend* backend);

// The desktop backend on SDL2 (owned by the caller).
cBackend* CreateDesktopBackend();

// Convenience wrappers for the most used calls.
inline uint32_t GetTicks()
{
    return Backend().GetTicks();
}
inline void SleepMs(uint32_t ms)
{
    Backend().SleepMs(ms);
}

} // namespace mPlatform
