// A message dialog on GTK 3, for the faults that keep the program from starting.
#pragma once

#include <string>

namespace mPlatform
{
namespace mGtk
{

// Shows an error dialog with one OK button and waits until it is closed. False when GTK
// cannot start (no X11 display).
bool ShowErrorDialog(const char* titleUtf8, const char* textUtf8);
// A modal folder chooser; true with the folder's path when one was picked, false when the
// chooser was cancelled or could not be shown.
bool ChooseFolderDialog(const char* titleUtf8, std::string& folder);

} // namespace mGtk
} // namespace mPlatform
