/*
 * Passes the game's two modal dialogs to the platform backend and returns whether they were shown,
 * then logs the backend's note about the dialog host if one is pending.
 */
#include "app/Dialogs.h"

#include "platform/Backend.h"
#include "res/Log.h"

namespace
{
void NoteDialogHost()
{
    if (mPlatform::Backend().TakeDialogHostNote())
        LogMessage("dialog: the dialogs are shown by the program itself (the dialog host kestrune-dialog is "
                   "missing or cannot start)");
}
} // namespace

bool AskYesNo(const char* textUtf8, const char* titleUtf8, bool& yes)
{
    const bool shown = mPlatform::Backend().AskYesNo(textUtf8, titleUtf8, yes);
    // Done even when the question could not be shown.
    NoteDialogHost();
    return shown;
}

bool ShowErrorMessage(const char* titleUtf8, const char* textUtf8)
{
    const bool shown = mPlatform::Backend().ShowErrorMessage(titleUtf8, textUtf8);
    NoteDialogHost();
    return shown;
}
