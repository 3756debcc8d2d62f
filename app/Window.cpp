#include "app/Window.h"

#include "app/Input.h"
#include "app/ProductInfo.h"
#include "app/Screenshot.h"
#include "app/SystemHooks.h"
#include "gfx/Frame.h"
#include "platform/Text.h"
#include "platform/video/ChangedRows.h"
#include "res/Config.h"

// Made at build time by tools/make_icon.py.
#include "ProgramIcon.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace mPlatform;

cDisplayState gDisplay;

namespace
{

struct sPacing
{
    bool frameEnded = false; // a frame ended since the last rest
    bool invalid = true;     // the next frame must be drawn
    bool started = false;
    uint32_t lastDeadline = 0;
    uint32_t periodMs = 0; // from the display's refresh rate, fixed at the first rest
};
sPacing gPacing;

constexpr int32_t kFramePitch = kFrameWidth * 3;

// The one place the presented picture comes from.
const cCanvas& ScreenCanvas()
{
    return gScreenCanvas;
}

// The frame with the screenshot notice over it, so that the screen canvas stays the picture.
cCanvas gNoticeFrame;

// Shows the canvas now, in the active mode, whatever a movie does.
void PresentNow()
{
    const cCanvas* shown = &ScreenCanvas();
    if (ScreenshotNoticeDue() && (gNoticeFrame.header.pixels || gNoticeFrame.Create()) &&
        CopyFrame(gNoticeFrame, *shown) && DrawScreenshotNotice(gNoticeFrame))
        shown = &gNoticeFrame;
    const cCanvas& canvas = *shown;
    if (gDisplay.fullScreen && gDisplay.fullScreenDepth != 0)
    {
        if (canvas.header.pixels) PresentFullScreenFrame(canvas.header.pixels);
        return;
    }
    // Windowed, and full screen over the desktop: the frame goes as it is and the platform
    // scales it to the window.
    PresentCanvas(canvas);
}

// What destroying the window does: no movie, no sound device, the desktop's own display mode,
// and the quit message.
void OnDestroy()
{
    StoreWindowSettings();
    if (gSystemHooks.stopMovie) gSystemHooks.stopMovie();
    if (gSystemHooks.releaseSoundDevice) gSystemHooks.releaseSoundDevice();
    cBackend& backend = Backend();
    if (gDisplay.fullScreen) backend.LeaveFullScreen(nullptr);
    gDisplay.fullScreen = false;
    backend.DestroyMainWindow();
}

} // namespace

bool CreateMainWindow()
{
    cBackend& backend = Backend();
    std::string title;
    // The title as the game gives it, empty included; bytes that are no Shift-JIS show as
    // replacement characters and the rest of the title stays readable.
    SjisToUtf8(gProductTitle, title);
    const sWindowSettings& stored = gDisplay.storedSettings;
    const sWindowRect* placement = gDisplay.settingsKept && stored.hasPlacement ? &stored.placement : nullptr;
    if (!backend.CreateMainWindow(title.c_str(), kFrameWidth, kFrameHeight, placement)) return false;
    backend.SetWindowIcon(kProgramIcon, kProgramIconSize, kProgramIconSize);
    int32_t bytes = 0;
    if (!backend.GetDesktopMode(gDisplay.screenWidth, gDisplay.screenHeight, bytes))
        gDisplay.screenWidth = gDisplay.screenHeight = 0;
    if (!backend.GetWindowRect(gDisplay.windowRect)) gDisplay.windowRect = {0, 0, kFrameWidth, kFrameHeight};
    backend.SetSharpScaling(gDisplay.sharpScaling);
    // Without a file, the first placement is what the file would hold: nothing to write until
    // the player moves or sizes the window.
    if (gDisplay.settingsKept && !stored.hasPlacement)
    {
        gDisplay.storedSettings.hasPlacement = true;
        gDisplay.storedSettings.placement = gDisplay.windowRect;
    }
    gDisplay.fullScreen = false;
    gInput.active = backend.IsActive();
    PresentNow();
    return true;
}

bool OpenDisplayDriver()
{
    gDisplay.driverOpen = false;
    gDisplay.driverChecked = true;
    uint32_t modes = Backend().FullScreenModes(kFrameWidth, kFrameHeight);
    if (modes & FullScreen24)
        gDisplay.fullScreenDepth = 24;
    else if (modes & FullScreen32)
        gDisplay.fullScreenDepth = 32;
    else if (modes & FullScreen16)
        gDisplay.fullScreenDepth = 16;
    else if (modes & FullScreenDesktop)
        gDisplay.fullScreenDepth = 0;
    else
        return false;
    gDisplay.driverOpen = true;
    return true;
}

void CloseDisplayDriver()
{
    if (gDisplay.fullScreen) SetDisplayMode(false);
    gDisplay.driverOpen = false;
}

bool FullScreenAvailable()
{
    return gDisplay.driverOpen;
}

bool SetDisplayMode(bool fullScreen)
{
    cBackend& backend = Backend();
    if (!gDisplay.driverChecked && backend.HasMainWindow()) OpenDisplayDriver();
    if (gDisplay.fullScreen == fullScreen || !backend.HasMainWindow() || !gDisplay.driverOpen ||
        MoviePlaying())
        return false;
    if (fullScreen)
    {
        // The placement to return to is where the window is now: the player may have moved or
        // sized it since it was created.
        sWindowRect now;
        if (backend.GetWindowRect(now) && now.width > 0 && now.height > 0) gDisplay.windowRect = now;
        if (gDisplay.windowRect.width <= 0) gDisplay.windowRect = {0, 0, kFrameWidth, kFrameHeight};
        // A failure to enter leaves the window as it was, windowed.
        if (backend.EnterFullScreen(gDisplay.fullScreenDepth)) gDisplay.fullScreen = true;
    }
    else
    {
        gDisplay.fullScreen = false;
        backend.LeaveFullScreen(&gDisplay.windowRect);
    }
    gConfig.displayMode = gDisplay.fullScreen ? 1 : 0;
    InvalidateFrame();
    return true;
}

void LoadWindowSettings()
{
    gDisplay.settingsKept = true;
    ReadWindowSettingsFile(gDisplay.storedSettings);
    gDisplay.sharpScaling = gDisplay.storedSettings.sharp;
}

void StoreWindowSettings()
{
    cBackend& backend = Backend();
    if (!gDisplay.settingsKept || !backend.HasMainWindow()) return;
    sWindowSettings now;
    now.sharp = gDisplay.sharpScaling;
    // In full screen the windowed placement is the kept one.
    sWindowRect rect = gDisplay.windowRect;
    if (!gDisplay.fullScreen) backend.GetWindowRect(rect);
    if (rect.width >= kRememberedMinimumWidth && rect.height >= kRememberedMinimumHeight)
    {
        now.hasPlacement = true;
        now.placement = rect;
    }
    if (now == gDisplay.storedSettings) return;
    if (WriteWindowSettingsFile(now)) gDisplay.storedSettings = now;
}

void SetSharpScaling(bool sharp)
{
    gDisplay.sharpScaling = sharp;
    Backend().SetSharpScaling(sharp);
    InvalidateFrame();
    StoreWindowSettings();
    if (Backend().HasMainWindow() && !MoviePlaying()) PresentNow();
}

void Present()
{
    gPacing.frameEnded = true;
    gPacing.invalid = false;
    if (!Backend().HasMainWindow() || MoviePlaying()) return;
    PresentNow();
}

void PaceFrame(bool idle)
{
    cBackend& backend = Backend();
    if (!backend.PacedFrames())
    {
        if (idle || !gInput.active) backend.SleepMs(1);
        return;
    }
    if (!gPacing.frameEnded) return;
    gPacing.frameEnded = false;
    if (gPacing.periodMs == 0)
    {
        const int32_t hz = std::clamp(backend.RefreshRate(), 24, 240);
        gPacing.periodMs = static_cast<uint32_t>(1000 / hz);
    }
    uint32_t now = backend.GetTicks();
    if (!gPacing.started)
    {
        gPacing.started = true;
        gPacing.lastDeadline = now;
    }
    const uint32_t deadline = gPacing.lastDeadline + gPacing.periodMs;
    if (static_cast<int32_t>(deadline - now) > 0)
    {
        backend.WaitEventUntil(deadline);
        now = backend.GetTicks();
    }
    // Woken early by input: the deadline stays for the next rest. A frame that ran late by a
    // whole period or more starts the count afresh instead of hurrying to catch up.
    const int32_t late = static_cast<int32_t>(now - deadline);
    if (late >= 0) gPacing.lastDeadline = late >= static_cast<int32_t>(gPacing.periodMs) ? now : deadline;
}

bool FrameDue(bool changing)
{
    if (!Backend().PacedFrames() || changing || gPacing.invalid || ScreenshotNoticeDue()) return true;
    gPacing.frameEnded = true;
    return false;
}

void InvalidateFrame()
{
    gPacing.invalid = true;
}

bool FrameInvalid()
{
    return gPacing.invalid;
}

void RestFor(uint32_t ms)
{
    cBackend& backend = Backend();
    if (backend.PacedFrames())
        backend.WaitEventUntil(backend.GetTicks() + ms);
    else
        backend.SleepMs(ms);
}

namespace
{

// One row; the pointers never overlap, which lets the compiler vectorise the loop.
void ConvertRow16(const uint8_t* __restrict src, uint8_t* __restrict dst)
{
    for (int32_t x = 0; x < kFrameWidth; ++x)
    {
        uint16_t pixel = static_cast<uint16_t>(((src[3 * x + 2] >> 3) << 11) | ((src[3 * x + 1] >> 2) << 5) |
                                               (src[3 * x] >> 3));
        std::memcpy(dst + 2 * x, &pixel, 2);
    }
}

} // namespace

void ConvertFrame(const uint8_t* frame, uint8_t* surface, int32_t pitch, int32_t depth)
{
    for (int32_t y = 0; y < kFrameHeight; ++y)
    {
        const uint8_t* src = frame + static_cast<size_t>(y) * kFramePitch;
        uint8_t* dst = surface + static_cast<size_t>(y) * pitch;
        switch (depth)
        {
        case 24:
            std::memcpy(dst, src, kFramePitch);
            break;
        // Blue, green, red and a zero byte: the little-endian word 0x00RRGGBB.
        case 32:
            mPlatform::BgrRowToXrgb(src, dst, 0, kFrameWidth);
            break;
        // Red's top five bits in 15..11, green's top six in 10..5, blue's top five in 4..0.
        case 16:
            ConvertRow16(src, dst);
            break;
        default:
            return;
        }
    }
}

bool PresentFullScreenFrame(const uint8_t* frame)
{
    cBackend& backend = Backend();
    uint8_t* pixels = nullptr;
    int pitch = 0;
    if (!frame || !backend.LockSurface(pixels, pitch) || !pixels) return false;
    int32_t rowBytes = kFrameWidth * (gDisplay.fullScreenDepth / 8);
    if (pitch < rowBytes)
    {
        // A surface too narrow for the frame: nothing is written, the frame is skipped.
        backend.PresentSurface();
        return false;
    }
    ConvertFrame(frame, pixels, pitch, gDisplay.fullScreenDepth);
    return backend.PresentSurface();
}

void PostCloseRequest()
{
    cBackend& backend = Backend();
    if (backend.HasMainWindow()) backend.PostCloseRequest();
}

uint32_t VideoMemorySize()
{
    if (!gDisplay.driverOpen) return 0;
    int32_t width = 0, height = 0, bytes = 0;
    cBackend& backend = Backend();
    uint64_t total = backend.VideoMemoryBytes();
    if (backend.GetDesktopMode(width, height, bytes) && width > 0 && height > 0 && bytes > 0)
        total += static_cast<uint64_t>(width) * height * bytes;
    return total > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(total);
}

void WindowProc(const sEvent& ev)
{
    switch (ev.type)
    {
    case eEventType::FocusGained:
        gInput.active = true;
        break;
    case eEventType::FocusLost:
        gInput.active = false;
        break;
    case eEventType::CloseRequest:
        // Nothing asks for confirmation: the window goes, and the quit message follows.
        if (Backend().HasMainWindow()) OnDestroy();
        break;
    case eEventType::Exposed:
        // While a movie plays it draws into the window itself.
        if (!MoviePlaying() && Backend().HasMainWindow()) PresentNow();
        break;
    case eEventType::KeyDown:
    {
        // Alt+Return switches on the press: players let go of Alt and Return in either order,
        // so by the release Alt may no longer be held.
        bool altOnly = (ev.mods & (ModShift | ModControl | ModAlt)) == ModAlt;
        if (altOnly && !ev.repeat && (ev.key == KeyReturn || ev.key == KeyPadEnter))
            SetDisplayMode(!gDisplay.fullScreen);
        // The window system's own shortcut for closing the window.
        else if (altOnly && !ev.repeat && ev.key == KeyF1 + 3)
            PostCloseRequest();
        // Smooth or sharp scaling of the picture.
        else if (altOnly && !ev.repeat && ev.key == 'S')
            SetSharpScaling(!gDisplay.sharpScaling);
        break;
    }
    case eEventType::MaximizeRequest:
        SetDisplayMode(true);
        break;
    default:
        break;
    }
}

void ResetDisplayState()
{
    gDisplay = cDisplayState{};
    gPacing = sPacing{};
}
