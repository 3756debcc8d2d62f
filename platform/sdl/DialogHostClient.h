// The program's side of the dialog host (platform/gtk/DialogHost.h): the question, the error
// message and the folder chooser shown by a child process, so that GTK and the libraries
// behind it are never mapped into the game's process for them.
#pragma once

#include <string>

namespace mPlatform
{
namespace mDialogHost
{

enum class eHostRun
{
    // The dialog was shown and its answer taken (or it was ended by a close request).
    Shown,
    // The host is missing, could not start, or could not show the dialog: the caller shows
    // the dialog itself. Once one run was unavailable, every later one is too.
    Unavailable,
};

// Every wait runs pump between the host's outputs; when it returns false the host is ended
// and the dialog counts as closed without an answer.
using tPump = bool (*)(void* context);

// A Yes/No question over the X11 window xwindow; closing it answers No.
eHostRun AskYesNo(unsigned long xwindow, const char* textUtf8, const char* titleUtf8, bool& yes, tPump pump,
                  void* context);
eHostRun ShowError(const char* titleUtf8, const char* textUtf8, tPump pump, void* context);
// folder is empty when the chooser was cancelled.
eHostRun ChooseFolder(const char* titleUtf8, std::string& folder, tPump pump, void* context);

// True once, after the first run that found the host unavailable (for a note in the log).
bool TakeUnavailableNote();

} // namespace mDialogHost
} // namespace mPlatform
