// The popup menu and the Yes/No question on GTK 3, shown over the SDL window on the same X11
// display.
#pragma once

#include "platform/Backend.h"

#include <vector>

namespace mPlatform
{
namespace mGtk
{

// Starts GTK on its X11 backend. False when it cannot (no display): menus are then unavailable.
// Safe to call repeatedly; only the first call tries.
bool StartGtk();

// Shows the menu with its top-left corner at (x, y) in pixels of the X11 window xwindow and
// runs it until it closes. *chosen receives the identifier of the activated item, 0 when the
// menu closed without a choice. False when the menu could not be shown at all.
bool RunPopupMenu(unsigned long xwindow, const std::vector<sMenuItem>& items, int x, int y, int32_t* chosen);

// A modal question with Yes and No buttons over the X11 window xwindow (texts UTF-8), run until
// it is answered or closed; closing it answers No. False when it could not be shown.
// pumpOther runs between the dialog's events; when it returns false (a quit signal, a close
// request) the question closes, answered No.
bool RunYesNo(unsigned long xwindow, const char* textUtf8, const char* titleUtf8, bool* yes,
              bool (*pumpOther)(void* context), void* context);

enum class eYesNo
{
    Yes,
    No,
    // Closed without an answer: by the window manager, a close request or a quit signal.
    Closed,
};
// RunYesNo telling an answer of No from a question closed without one.
bool RunYesNoAnswer(unsigned long xwindow, const char* textUtf8, const char* titleUtf8, eYesNo* answer,
                    bool (*pumpOther)(void* context), void* context);

} // namespace mGtk
} // namespace mPlatform
