// A message dialog on GTK 3, for the faults that keep the program from starting.
#pragma once

namespace mPlatform
{
namespace mGtk
{

// Shows an error dialog with one OK button and waits until it is closed. False when GTK
// cannot start (no X11 display).
bool ShowErrorDialog(const char* titleUtf8, const char* textUtf8);

} // namespace mGtk
} // namespace mPlatform
