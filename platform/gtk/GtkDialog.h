// Dialogs on GTK 3: a message dialog for the faults that keep the program from starting, and
// the modal dialogs described by the engine (sDialogSpec), shown over the SDL window on the
// same X11 display.
#pragma once

#include "platform/Platform.h"

namespace mPlatform
{
namespace mGtk
{

// Shows an error dialog with one OK button and waits until it is closed. False when GTK
// cannot start (no X11 display).
bool ShowErrorDialog(const char* titleUtf8, const char* textUtf8);

// Shows the dialog transient for the X11 window xwindow (0: none) and runs it until the
// client finishes. Between GTK's own events pumpOther(context) runs; when it answers false
// (the program is asked to quit) the dialog closes at once and the answer is Quit.
eDialogRun RunDialog(unsigned long xwindow, const sDialogSpec& spec, cDialogClient& client,
                     bool (*pumpOther)(void* context), void* context);

} // namespace mGtk
} // namespace mPlatform
