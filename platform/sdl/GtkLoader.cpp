// The desktop backend's side of the GTK module: the menus and dialogs open libkestrune_gtk.so
// on first use and go to its table. Without the module they are unavailable, as without GTK
// or a display: the menu is not shown and the dialogs report that they cannot be shown.
#include "platform/gtk/GtkDialog.h"
#include "platform/gtk/GtkFormDialog.h"
#include "platform/gtk/GtkModule.h"
#include "platform/gtk/GtkPopup.h"
#include "platform/posix/Modules.h"
#include "platform/sdl/SdlBackend.h"

namespace mPlatform
{

namespace
{
const sGtkModule* Module()
{
    static const sGtkModule* const module = []() -> const sGtkModule*
    {
        auto entry = reinterpret_cast<const sGtkModule* (*)()>(
            ModuleEntry(KESTRUNE_GTK_MODULE_FILE, KESTRUNE_GTK_MODULE_ENTRY));
        const sGtkModule* table = entry ? entry() : nullptr;
        return table && table->version == kGtkModuleVersion ? table : nullptr;
    }();
    return module;
}

// GDK takes over Xlib's handler of a lost connection when GTK starts (it exits at once): after
// every call that may have started GTK the program's own comes back, so that the game is saved
// and the music thread ends first.
template <typename T> T Rewatched(T result)
{
    WatchDisplayConnection();
    return result;
}
} // namespace

namespace mGtk
{

bool ModuleLoaded()
{
    return Module() != nullptr;
}

bool StartGtk()
{
    return Module() && Rewatched(Module()->startGtk());
}

bool RunPopupMenu(unsigned long xwindow, const std::vector<sMenuItem>& items, int x, int y, int32_t* chosen)
{
    return Module() && Rewatched(Module()->runPopupMenu(xwindow, items, x, y, chosen));
}

bool RunYesNo(unsigned long xwindow, const char* textUtf8, const char* titleUtf8, bool* yes,
              bool (*pumpOther)(void* context), void* context)
{
    return Module() && Rewatched(Module()->runYesNo(xwindow, textUtf8, titleUtf8, yes, pumpOther, context));
}

bool ShowErrorDialog(const char* titleUtf8, const char* textUtf8)
{
    return Module() && Rewatched(Module()->showErrorDialog(titleUtf8, textUtf8));
}

eDialogRun RunDialog(unsigned long xwindow, const sDialogSpec& spec, cDialogClient& client,
                     bool (*pumpOther)(void* context), void* context)
{
    if (!Module()) return eDialogRun::Unavailable;
    return Rewatched(Module()->runDialog(xwindow, spec, client, pumpOther, context));
}

bool ChooseFolderDialog(const char* titleUtf8, std::string& folder)
{
    folder.clear();
    return Module() && Rewatched(Module()->chooseFolder(titleUtf8, folder));
}

} // namespace mGtk
} // namespace mPlatform
