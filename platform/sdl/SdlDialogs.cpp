// The desktop backend's dialogs: the popup menu and the form dialogs through GTK on the same X11
// display, the yes-no question, and the error message box.
#include "platform/sdl/SdlBackend.h"
#include "platform/System.h"
#include "platform/gtk/GtkDialog.h"
#include "platform/gtk/GtkFormDialog.h"
#include "platform/gtk/GtkModule.h"
#include "platform/gtk/GtkPopup.h"
#include "platform/sdl/DialogHostClient.h"

#include <SDL.h>

#include <vector>

namespace mPlatform
{

bool cSdlBackend::ShowPopupMenu(const std::vector<sMenuItem>& items, int32_t x, int32_t y)
{
    if (!window || xwindow == 0 || !mGtk::StartGtk()) return false;
    int32_t wx = x, wy = y;
    ToWindow(x, y, wx, wy);
    int32_t chosen = 0;
    if (!mGtk::RunPopupMenu(xwindow, items, wx, wy, &chosen)) return false;
    if (chosen != 0 && menuEvent != static_cast<uint32_t>(-1))
    {
        SDL_Event e{};
        e.type = menuEvent;
        e.user.code = chosen;
        SDL_PushEvent(&e);
    }
    return true;
}

namespace
{

// Takes the main window's exposures out of the queue, noting that one came.
int TakeExposure(void* exposed, SDL_Event* e)
{
    if (e->type != SDL_WINDOWEVENT || e->window.event != SDL_WINDOWEVENT_EXPOSED) return 1;
    *static_cast<bool*>(exposed) = true;
    return 0;
}

// The wait of a dialog shown without the main window: a quit signal ends it and stays for the
// program to take.
bool WithoutQuitSignal(void*)
{
    return !QuitSignalPending();
}

} // namespace

// The main window takes no input while the dialog is open: its input events are dropped,
// a quit is left in the queue for the main loop and ends the dialog. A quit signal does the
// same (the dialog ends as if cancelled, and the main loop takes the close request). What the
// dialog uncovers of the main window is drawn again, where no compositor keeps it.
bool cSdlBackend::PumpWhileDialog(void* context)
{
    auto* self = static_cast<cSdlBackend*>(context);
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_KEYDOWN, SDL_MULTIGESTURE);
    bool exposed = false;
    SDL_FilterEvents(TakeExposure, &exposed);
    if (exposed && self) self->PresentAgain();
    if (TakeQuitSignal())
    {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
    SDL_Event e;
    return SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) <= 0;
}

bool cSdlBackend::MenusInstalled()
{
    return mGtk::ModuleLoaded();
}

bool cSdlBackend::TakeDialogHostNote()
{
    return mDialogHost::TakeUnavailableNote();
}

eDialogRun cSdlBackend::RunDialog(const sDialogSpec& spec, cDialogClient& client)
{
    if (!window) return eDialogRun::Unavailable;
    return mGtk::RunDialog(xwindow, spec, client, &cSdlBackend::PumpWhileDialog, this);
}

bool cSdlBackend::SetClipboardText(const char* utf8)
{
    // The window owns the selection: the text stays on offer while the program runs.
    return window && SDL_SetClipboardText(utf8 ? utf8 : "") == 0;
}

bool cSdlBackend::AskYesNo(const char* textUtf8, const char* titleUtf8, bool& yes)
{
    // GTK's question first: it runs a loop of its own that keeps the game's window drawn and
    // ends at a quit signal or a close request. SDL's own box waits for its answer alone (and
    // needs core X fonts that many displays lack): it is the fallback without GTK.
    // Shown by the dialog host where it is installed, so that GTK stays out of the game's
    // process; without it the program shows the question itself.
    bool answer = false;
    if (window && xwindow != 0 &&
        mDialogHost::AskYesNo(xwindow, textUtf8, titleUtf8, answer, &cSdlBackend::PumpWhileDialog, this) ==
            mDialogHost::eHostRun::Shown)
    {
        yes = answer;
        return true;
    }
    if (window && xwindow != 0 && mGtk::StartGtk() &&
        mGtk::RunYesNo(xwindow, textUtf8, titleUtf8, &answer, &cSdlBackend::PumpWhileDialog, this))
    {
        yes = answer;
        return true;
    }
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "\xE3\x81\xAF\xE3\x81\x84"},             // はい
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "\xE3\x81\x84\xE3\x81\x84\xE3\x81\x88"}, // いいえ
    };
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION;
    box.window = window;
    box.title = titleUtf8 ? titleUtf8 : "";
    box.message = textUtf8 ? textUtf8 : "";
    box.numbuttons = 2;
    box.buttons = buttons;
    int chosen = -1;
    if (SDL_ShowMessageBox(&box, &chosen) != 0) return false;
    yes = chosen == 1;
    return true;
}

bool cSdlBackend::ShowErrorMessage(const char* titleUtf8, const char* textUtf8)
{
    // Only a real display shows a box; the dummy and offscreen drivers have none to show.
    if (!InitVideo()) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    bool shown = false;
    // GTK's dialog first: SDL's own box goes through zenity where it finds one, and fails
    // where it does not.
    if (driver && SDL_strcmp(driver, "dummy") != 0 && SDL_strcmp(driver, "offscreen") != 0)
        shown = mDialogHost::ShowError(titleUtf8, textUtf8, &WithoutQuitSignal, nullptr) ==
                    mDialogHost::eHostRun::Shown ||
                mGtk::ShowErrorDialog(titleUtf8, textUtf8) ||
                SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, titleUtf8 ? titleUtf8 : "",
                                         textUtf8 ? textUtf8 : "", window) == 0;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return shown;
}

bool cSdlBackend::ChooseFolder(const char* titleUtf8, std::string& folder)
{
    folder.clear();
    // GTK's chooser needs a display; the dummy and offscreen drivers have none.
    if (!InitVideo()) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    bool shown = false;
    if (driver && SDL_strcmp(driver, "dummy") != 0 && SDL_strcmp(driver, "offscreen") != 0)
    {
        if (mDialogHost::ChooseFolder(titleUtf8, folder, &WithoutQuitSignal, nullptr) ==
            mDialogHost::eHostRun::Shown)
            shown = !folder.empty();
        else
            shown = mGtk::ChooseFolderDialog(titleUtf8, folder);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return shown;
}

} // namespace mPlatform
