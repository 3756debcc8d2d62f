// The main window, its two display modes (a window, or full screen) and the presentation of
// the screen canvas in whichever is active.
//
// The window opens at 800 x 600 (or as the player last left it) and can be sized freely; the
// platform scales the 800 x 600 frame into it, aspect kept, black bars, smoothly or sharply.
//
// Full screen is the exclusive 800 x 600 mode of the display where it has one (24, then 32,
// then 16 bits; the frame is converted into that mode's surface), and otherwise the window
// covering the desktop with the frame scaled up, aspect kept, black bars.
#pragma once

#include "app/WindowSettings.h"
#include "platform/Backend.h"

#include <cstdint>

struct cDisplayState
{
    bool fullScreen = false;
    // Desktop size, read when the window is created.
    int32_t screenWidth = 0, screenHeight = 0;
    // The windowed placement, kept for returning from full screen.
    mPlatform::sWindowRect windowRect;
    // 24, 32 or 16 for the exclusive mode; 0 when full screen covers the desktop instead.
    int32_t fullScreenDepth = 0;
    // The display driver was opened and found a way to go full screen.
    bool driverOpen = false;
    // OpenDisplayDriver has run (a switch before start-up did it opens the driver itself).
    bool driverChecked = false;
    // Frames are scaled with nearest pixels in whole steps instead of smoothly.
    bool sharpScaling = false;
    // The window's own settings are kept in the save folder (the program, not the tests).
    bool settingsKept = false;
    // What the settings file holds (or would hold at the window's first placement).
    sWindowSettings storedSettings;
};

extern cDisplayState gDisplay;

constexpr int32_t kFrameWidth = 800;
constexpr int32_t kFrameHeight = 600;

// Creates and shows the window titled with the product title: centred 800 x 600, or where
// the remembered settings put it.
bool CreateMainWindow();
// Reads the window's remembered placement and scaling from the save folder, for the window
// about to be created, and keeps them there from now on. Start-up calls it once the save
// folder is fixed.
void LoadWindowSettings();
// Writes the window's placement and scaling to the save folder when they changed.
void StoreWindowSettings();
// Switches between smooth and sharp scaling (Alt+S) and remembers the choice.
void SetSharpScaling(bool sharp);
// Looks for the full-screen presentation and chooses the depth; false leaves full screen
// unavailable.
bool OpenDisplayDriver();
void CloseDisplayDriver();
bool FullScreenAvailable();
// Switches between windowed and full screen; false when the switch is refused. Every switch
// that is not refused copies the mode into the configuration's displayMode.
bool SetDisplayMode(bool fullScreen);
// Shows the screen canvas in the window. Ends a frame of the calling loop (see PaceFrame).
void Present();

// Frame pacing. Every frame loop pumps (PumpMessages calls PaceFrame first), advances its
// state, and then either draws and presents or, when FrameDue says the picture cannot have
// changed, does neither. Where the platform paces frames (the desktop) PaceFrame rests in the
// operating system until the next frame deadline of the display's refresh, waking at once on
// input, but only once per frame ended since the last rest: a pump between script lines does
// not wait. Elsewhere (the headless tests' virtual clock) loops run free as they always have,
// an idle loop yielding 1 ms per pump, and FrameDue is always true.
void PaceFrame(bool idle);
// True when the frame a loop is about to draw can differ from the one shown: changing says
// the loop's own picture moves (typing, a cross-fade, an animated layer...), or the picture
// was invalidated (input, a display mode switch, a loop that starts). False ends the frame
// for pacing without drawing it.
bool FrameDue(bool changing);
// The next FrameDue is true whatever changes: the picture must be drawn again.
void InvalidateFrame();
// True from InvalidateFrame (or input) until the next Present: a loop that keeps its last
// frame on the screen canvas draws the whole of it again.
bool FrameInvalid();
// For loops that keep their own time (a movie draws itself): rests up to ms, waking at once
// on input where the platform paces frames; elsewhere sleeps ms as before.
void RestFor(uint32_t ms);
// The full-screen transfer: converts the 800 x 600 blue-green-red frame into the exclusive
// mode's surface and shows it. False when there is no surface or it cannot be locked.
bool PresentFullScreenFrame(const uint8_t* frame);
// Converts one frame into a surface of the given depth (24, 32 or 16) and row pitch.
void ConvertFrame(const uint8_t* frame, uint8_t* surface, int32_t pitch, int32_t depth);
// Posts a close request to the window if it exists.
void PostCloseRequest();
// Video memory the driver reports plus the desktop surface; 0 without a driver.
uint32_t VideoMemorySize();

// The window procedure's own rules, for events the input hook did not take: activation,
// destruction, exposure, Alt+Return, the maximise request, and the close request.
void WindowProc(const mPlatform::sEvent& ev);

// Forgets the display state and the pacing state (tests).
void ResetDisplayState();
