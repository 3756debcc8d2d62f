// The dialog host: a small program, installed with the modules, that shows one modal dialog on
// GTK 3 and prints its answer, so that the game's own process never starts GTK for the
// question, the error message and the folder chooser.
//
//   kestrune-dialog yesno WINDOW TITLE TEXT   prints "yes", "no" or "closed"
//   kestrune-dialog error TITLE TEXT          prints "closed" once the message is closed
//   kestrune-dialog folder TITLE              prints the folder's absolute path, or "closed"
//
// WINDOW is the X11 window (decimal) the question stands over, 0 for none. Texts are UTF-8,
// shown as they are. The host watches its standard input, a pipe from the program: when the
// pipe's other end closes (the program ended) it leaves at once.
#pragma once

namespace mPlatform
{
namespace mDialogHost
{

constexpr const char* kFileName = "kestrune-dialog";
// The dialog was shown; its answer is on the standard output.
constexpr int kShown = 0;
// Arguments the host does not understand.
constexpr int kBadArguments = 1;
// GTK cannot start (no display, no X11): the dialog was not shown.
constexpr int kCannotShow = 2;

} // namespace mDialogHost
} // namespace mPlatform
