// The desktop backend's class, shared by the files that hold its parts: the main window and
// the backend's lifetime (SdlBackend.cpp), presentation and full screen (SdlPresent.cpp), events
// and input (SdlEvents.cpp), the audio device (SdlAudio.cpp), and dialogs, menus and message
// boxes (SdlDialogs.cpp).
#pragma once

#include "platform/Backend.h"
#include "platform/Letterbox.h"
#include "platform/video/ChangedRows.h"
#include "platform/sdl/X11Present.h"

#include <SDL.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace mPlatform
{

// Makes a lost X connection end the program through the display-lost handler (System.h).
// Called when the window is made, and again after GTK has put its own handler in place.
void WatchDisplayConnection();

class cSdlBackend : public cBackend
{
  public:
    // The backend's lifetime and the main window
    cSdlBackend();
    ~cSdlBackend() override;
    uint32_t GetTicks() override;
    void SleepMs(uint32_t ms) override;
    bool CreateMainWindow(const char* titleUtf8, int width, int height,
                          const sWindowRect* placement = nullptr) override;
    void DestroyMainWindow() override;
    bool HasMainWindow() const override;
    bool IsActive() const override;
    void SetWindowTitle(const char* titleUtf8) override;
    void SetWindowIcon(const uint32_t* argb, int width, int height) override;
    bool GetDesktopMode(int32_t& width, int32_t& height, int32_t& bytesPerPixel) override;
    bool GetWindowRect(sWindowRect& rect) override;
    std::string MediaLibraryText() override;
    std::string WindowHandle() override;
    bool RaiseWindowOf(const std::string& handle) override;

    // Presentation and full screen
    int32_t RefreshRate() override;
    std::string PresentationInfo() override;
    uint64_t PixelsPresented() const override { return pixelsPresented; }
    void PresentFrame(const uint8_t* bgr, int width, int height, int pitch) override;
    uint32_t FullScreenModes(int width, int height) override;
    bool EnterFullScreen(int depth) override;
    void LeaveFullScreen(const sWindowRect* restore) override;
    bool LockSurface(uint8_t*& pixels, int& pitch) override;
    bool PresentSurface() override;
    uint32_t VideoMemoryBytes() override;
    void SetVerticalSync(bool on) override;
    void SetSharpScaling(bool on) override;

    // Events and input
    bool PollEvent(sEvent& ev) override;
    void WaitEvent() override;
    bool PacedFrames() const override;
    void WaitEventUntil(uint32_t deadline) override;
    void PostCloseRequest() override;
    uint32_t ModifierState() override;
    bool SamplePointer(int32_t& x, int32_t& y, bool& leftDown) override;
    bool WarpPointer(int32_t x, int32_t y) override;
    bool ReadJoystick(sJoystickState& state) override;

    // The audio device
    bool OpenAudio() override;
    void PauseAudio(bool paused) override;
    void CloseAudio() override;
    cMixer* AudioMixer() override;
    bool AudioInRealTime() const override { return true; }

    // Dialogs, menus and message boxes
    bool ShowPopupMenu(const std::vector<sMenuItem>& items, int32_t x, int32_t y) override;
    bool MenusInstalled() override;
    bool TakeDialogHostNote() override;
    static bool PumpWhileDialog(void*);
    eDialogRun RunDialog(const sDialogSpec& spec, cDialogClient& client) override;
    bool AskYesNo(const char* textUtf8, const char* titleUtf8, bool& yes) override;
    bool ShowErrorMessage(const char* titleUtf8, const char* textUtf8) override;
    bool SetClipboardText(const char* utf8) override;
    bool ChooseFolder(const char* titleUtf8, std::string& folder) override;

  private:
    // The window cannot be made smaller than this (window coordinates).
    static constexpr int kMinimumWidth = 320;
    static constexpr int kMinimumHeight = 240;

    static bool OnSomeDisplay(const sWindowRect& r);
    static bool InitVideo();
    int DisplayIndex() const;
    void DestroyWindowObjects();
    bool OutputSizes(int& windowWidth, int& windowHeight, int& outWidth, int& outHeight) const;
    sLetterbox Box(int outWidth, int outHeight) const;
    void ToFrame(int wx, int wy, int32_t& fx, int32_t& fy) const;
    void ToWindow(int32_t fx, int32_t fy, int32_t& wx, int32_t& wy) const;
    bool DrawScaled(SDL_Texture* source);
    void PresentToWindowSurface(const uint8_t* bgr, int pitch);
    // Shows the last presented frame again (the window was uncovered).
    void PresentAgain();
    bool CoverDesktop();
    void DestroySurface();
    bool Translate(const SDL_Event& e, sEvent& ev);
    void StartJoystick();
    static void AudioCallback(void* userdata, Uint8* stream, int length);

    SDL_AudioDeviceID audioDevice = 0;         // open from the first OpenAudio to the process's end
    bool audioOpen = false;                    // the device has the mixer and plays
    std::atomic<cMixer*>* audioSlot = nullptr; // the device callback's mixer, null while closed
    std::unique_ptr<cMixer> mixer;
    std::atomic<cMixer*> mixerShared{nullptr};
    SDL_Window* window = nullptr;
    bool quitPending = false;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    SDL_Texture* surface = nullptr; // the exclusive mode's back surface
    SDL_Joystick* joystick = nullptr;
    bool joystickStarted = false;
    uint32_t joystickReads = 0; // reads before the joystick subsystem was started
    unsigned long xwindow = 0;
    uint32_t menuEvent = static_cast<uint32_t>(-1);
    SDL_RendererInfo rendererInfo{};
    bool windowSurface = false;          // frames go onto the window's own surface
    SDL_Surface* frameSurface = nullptr; // the frame in 32 bits, when it must be scaled
    // Only what changed is presented: the window surface (or, for the renderer, shownFrame, the
    // texture's content) holds the last frame, compared with the next one row by row.
    // shownCurrent is false when it does not (new, resized, exposed, scaled).
    bool shownCurrent = false;
    SDL_Surface* shownSurface = nullptr;
    // On X11 with MIT-SHM, frames of the window's own size go through shared images of our own
    // without waiting for the server; shownByX11 while the window shows the last one put so.
    std::unique_ptr<cX11Present> x11Present;
    bool shownByX11 = false;
    std::vector<uint8_t> shownFrame;
    std::vector<sChangedRect> changedRects;
    std::vector<SDL_Rect> updateRects;
    uint64_t pixelsPresented = 0;
    bool softwareGl = false;
    bool waitableEvents = false;
    int frameWidth = 0, frameHeight = 0;
    int fullScreenDepth = -1;        // -1 windowed, 0 covering the desktop, else the exclusive depth
    bool coveredByManager = false;   // covering through the window manager's full-screen state
    int frameLeft = 0, frameTop = 0; // the window manager's frame around the client, last seen
    bool active = true;
    bool sharp = false; // nearest pixels in whole steps instead of a smooth scale
};

} // namespace mPlatform
