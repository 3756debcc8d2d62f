// Modal form dialogs on GTK 3, described by the engine (sDialogSpec) and shown over the SDL
// window on the same X11 display.
#pragma once

#include "platform/Backend.h"

namespace mPlatform
{
namespace mGtk
{

// Shows the dialog transient for the X11 window xwindow (0: none) and runs it until the
// client finishes. Between GTK's own events pumpOther(context) runs; when it answers false
// (the program is asked to quit) the dialog closes at once and the answer is Quit.
eDialogRun RunDialog(unsigned long xwindow, const sDialogSpec& spec, cDialogClient& client,
                     bool (*pumpOther)(void* context), void* context);

} // namespace mGtk
} // namespace mPlatform
