// The window's own settings, kept apart from the 56-byte configuration block: the windowed
// placement (client area on the desktop) and the scaling, in "window.000" of the save folder,
// scrambled like every file there. The text is one "key=value" a line.
#pragma once

#include "platform/Backend.h"

#include <string>

struct sWindowSettings
{
    bool hasPlacement = false;
    mPlatform::sWindowRect placement;
    bool sharp = false;

    bool operator==(const sWindowSettings& o) const
    {
        return hasPlacement == o.hasPlacement && sharp == o.sharp &&
               (!hasPlacement ||
                (placement.x == o.placement.x && placement.y == o.placement.y &&
                 placement.width == o.placement.width && placement.height == o.placement.height));
    }
};

// A window smaller than this is not remembered.
constexpr int32_t kRememberedMinimumWidth = 320;
constexpr int32_t kRememberedMinimumHeight = 240;

std::string FormatWindowSettings(const sWindowSettings& settings);
// Unknown keys and broken lines are skipped; a placement missing a value or smaller than the
// minimum is dropped. False when the text holds nothing usable.
bool ParseWindowSettings(const std::string& text, sWindowSettings& settings);

// The file in the save folder. A missing or unreadable file leaves the defaults.
bool ReadWindowSettingsFile(sWindowSettings& settings);
bool WriteWindowSettingsFile(const sWindowSettings& settings);
