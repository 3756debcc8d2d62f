// The screenshot key of this player's own: F12 saves the frame as the reader sees it, as a
// PNG file in "Kestrune" below the desktop's pictures folder, and shows a short notice in the
// frame's corner that is not part of the picture. F12 is the screenshot key only while the
// configuration binds no action to it: a binding keeps the key.
#pragma once

#include "gfx/Canvas.h"
#include "platform/Backend.h"
#include "platform/System.h"

#include <cstdint>
#include <string>

// Takes a key press that is the screenshot key (F12 alone, no repeat, no binding) and saves
// the shot; false for every other key, which goes on as before.
bool TakeScreenshotKey(const mPlatform::sEvent& ev);
// Saves the screen canvas now; path receives the file written. False when it could not be
// written (logged).
bool SaveScreenshot(std::string& path);

// The game's name in the file names (a file-name-safe name; "game" until it is set).
void SetScreenshotGameName(const std::string& name);
// Where the shots go instead of the pictures folder (headless play's shot folder); empty:
// the pictures folder.
void SetScreenshotFolder(const std::string& folder);
// "<pictures>/Kestrune", or the folder set; false when there is none.
bool ScreenshotFolder(std::string& out);
// "<game>-YYYYMMDD-HHMMSS.png".
std::string ScreenshotName(const std::string& game, const mPlatform::sLocalTime& time);

// The notice: true while it is shown, and once more right after, so that the frame without
// it is drawn; the frame loops' pacing asks this.
bool ScreenshotNoticeDue();
// Draws the notice into a copy of the frame about to be presented; false when none is shown.
bool DrawScreenshotNotice(cCanvas& frame);
// Forgets the notice, the name and the folder (tests).
void ResetScreenshots();
