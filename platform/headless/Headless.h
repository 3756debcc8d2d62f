// The headless test platform: a virtual clock, injected input and captured frames.
// Tests install it with mPlatform::SetBackend and drive the real engine through it.
#pragma once

#include "platform/Backend.h"
#include "platform/audio/Mixer.h"

#include <atomic>
#include <deque>
#include <memory>
#include <vector>

namespace mPlatform
{

class cHeadlessBackend : public cBackend
{
  public:
    // Virtual clock: time passes only through SleepMs, PresentFrame (one frame period)
    // and Advance; GetTicks itself advances by tickStep so busy loops still make progress.
    uint32_t GetTicks() override;
    void SleepMs(uint32_t ms) override;
    void Advance(uint32_t ms);
    void SetClock(uint32_t ms)
    {
        now = ms;
        audioClock = ms;
    }
    uint32_t frameMs = 16;
    uint32_t tickStep = 0;

    bool CreateMainWindow(const char* titleUtf8, int width, int height,
                          const sWindowRect* placement = nullptr) override;
    void DestroyMainWindow() override;
    bool HasMainWindow() const override { return windowOpen; }
    bool IsActive() const override { return active; }
    void SetWindowTitle(const char* titleUtf8) override { title = titleUtf8 ? titleUtf8 : ""; }
    void SetWindowIcon(const uint32_t* argb, int width, int height) override
    {
        iconWidth = argb ? width : 0;
        iconHeight = argb ? height : 0;
        icon.assign(argb, argb ? argb + size_t(width) * size_t(height) : argb);
    }

    bool PollEvent(sEvent& ev) override;
    void PostCloseRequest() override;
    // Queues an event for the next PollEvent, or for the first PollEvent at or after a time.
    void Inject(const sEvent& ev);
    void InjectAt(uint32_t atMs, const sEvent& ev);

    void PresentFrame(const uint8_t* bgr, int width, int height, int pitch) override;
    uint32_t ModifierState() override { return modifiers; }

    bool SamplePointer(int32_t& x, int32_t& y, bool& leftDown) override;
    bool WarpPointer(int32_t x, int32_t y) override;
    bool ReadJoystick(sJoystickState& state) override;

    bool GetDesktopMode(int32_t& width, int32_t& height, int32_t& bytesPerPixel) override;
    bool GetWindowRect(sWindowRect& rect) override;
    uint32_t FullScreenModes(int width, int height) override { return fullScreenModes; }
    bool EnterFullScreen(int depth) override;
    void LeaveFullScreen(const sWindowRect* restore) override;
    bool LockSurface(uint8_t*& pixels, int& pitch) override;
    bool PresentSurface() override;
    uint32_t VideoMemoryBytes() override { return videoMemory; }
    void SetVerticalSync(bool on) override { verticalSync = on; }
    void SetSharpScaling(bool on) override { sharpScaling = on; }

    // Records the menu; then delivers popupChoice (0 = closed without a choice) as a
    // MenuItem event, unless that item is greyed or missing.
    bool ShowPopupMenu(const std::vector<sMenuItem>& items, int32_t x, int32_t y) override;

    // Time passes until the next timed event (or 10 ms when none is due).
    void WaitEvent() override;

    // Keeps the message instead of showing it; false when displayPresent is cleared.
    bool ShowErrorMessage(const char* titleUtf8, const char* textUtf8) override
    {
        if (!displayPresent) return false;
        errorMessages.push_back(std::string(titleUtf8 ? titleUtf8 : "") + "\n" + (textUtf8 ? textUtf8 : ""));
        return true;
    }

    // Paced frames (off by default): WaitEventUntil moves the clock to the deadline or to the
    // next timed event, whichever comes first, and presenting no longer moves it.
    bool pacedFrames = false;
    bool PacedFrames() const override { return pacedFrames; }
    void WaitEventUntil(uint32_t deadline) override;
    uint64_t eventWaits = 0; // WaitEventUntil calls that had to wait
    // The moment of the earliest timed event not yet delivered; false when none.
    bool NextTimedEvent(uint32_t& at) const;
    std::string PresentationInfo() override { return "headless"; }
    // Runs on the virtual clock repeat: the random sources start from a fixed seed.
    uint32_t RandomSeed() override { return randomSeed; }
    uint32_t randomSeed = 1;

    // Keeps the text as the clipboard's.
    bool SetClipboardText(const char* utf8) override
    {
        clipboardText = utf8 ? utf8 : "";
        ++clipboardSets;
        return true;
    }
    std::string clipboardText;
    int clipboardSets = 0;

    // Records the question; the answer is the front of yesNoAnswers (No when it is empty).
    bool AskYesNo(const char* textUtf8, const char* titleUtf8, bool& yes) override;
    // Sound output: a mixer pulled by the virtual clock. Every advance of the clock mixes the
    // output up to the new time; with captureAudio the mixed stereo samples are kept.
    bool OpenAudio() override;
    void PauseAudio(bool paused) override { audioPaused = paused; }
    void CloseAudio() override;
    cMixer* AudioMixer() override { return mixer.get(); }
    // Tests of the music's hand-over to its thread: the output is treated as a device's.
    bool AudioInRealTime() const override { return audioInRealTime; }
    bool audioInRealTime = false;
    bool audioAvailable = true;
    bool audioPaused = false;
    bool captureAudio = false;
    std::vector<int16_t> capturedAudio; // interleaved left, right
    uint64_t framesMixed = 0;

    // After this many presented frames a close request is delivered, so a test whose
    // scenario never ends stops instead of hanging. 0 = no limit.
    uint64_t frameLimit = 0;

    // Observations.
    bool windowOpen = false;
    bool active = true;
    bool failWindowCreation = false;
    std::string title;
    std::vector<uint32_t> icon; // the window icon as set, 0xAARRGGBB
    int iconWidth = 0, iconHeight = 0;
    int windowWidth = 0, windowHeight = 0;
    uint64_t framesPresented = 0;
    std::vector<uint8_t> lastFrame; // width * 3 * height bytes, packed rows
    // Off: presented frames are counted and timed but not copied into lastFrame (fuzzing).
    bool captureFrames = true;
    int lastFrameWidth = 0, lastFrameHeight = 0;
    uint32_t modifiers = 0;

    // Pointer and left button as the pump samples them; mouse events passing through
    // PollEvent update them too.
    int32_t pointerX = 0, pointerY = 0;
    bool leftDown = false;

    // Joystick 0.
    bool joystickPresent = false;
    sJoystickState joystick;

    // Display. The window starts centred on the desktop.
    int32_t desktopWidth = 1280, desktopHeight = 1024, desktopBytesPerPixel = 4;
    uint32_t fullScreenModes = FullScreenDesktop;
    bool failFullScreen = false;
    uint32_t videoMemory = 0;
    bool verticalSync = true;
    bool sharpScaling = false;
    sWindowRect windowRect;
    int fullScreenDepth = -1;        // -1 windowed, 0 covering the desktop, else the exclusive depth
    bool displayModeChanged = false; // an exclusive mode is set and not yet restored
    std::vector<uint8_t> surface;    // the exclusive mode's back surface, 800 x 600 at that depth
    int surfacePitch = 0;
    uint64_t surfacesPresented = 0;

    // Error messages shown, each its title, a line end and its text.
    bool displayPresent = true;
    std::vector<std::string> errorMessages;
    // Pointer moves asked for by the program.
    int warps = 0;

    // Yes/No message boxes.
    std::deque<bool> yesNoAnswers;
    bool yesNoAvailable = true;
    int yesNoShown = 0;
    std::string lastYesNoText, lastYesNoTitle;

    // Popup menu.
    int32_t popupChoice = 0;
    bool popupAvailable = true;
    int popupShown = 0;
    std::vector<sMenuItem> lastPopupItems;
    int32_t lastPopupX = 0, lastPopupY = 0;

  private:
    void CheckFrameLimit();
    void PullAudio();

    struct sTimedEvent
    {
        uint32_t at;
        sEvent ev;
    };
    // Read by other threads through GetTicks (the music stream's fade).
    std::atomic<uint32_t> now{0};
    std::unique_ptr<cMixer> mixer;
    uint32_t audioClock = 0;
    uint64_t audioMs = 0;
    std::deque<sEvent> queue;
    std::vector<sTimedEvent> timed;
    bool limitReached = false;
};

} // namespace mPlatform
