// The desktop backend's side of the GTK module: the menus and dialogs open libkestrune_gtk.so
// on first use and go to its table. Without the module they are unavailable, as without GTK
// or a display: the menu is not shown and the dialogs report that they cannot be shown.
#include "platform/gtk/GtkDialog.h"
#include "platform/gtk/GtkFormDialog.h"
#include "platform/gtk/GtkModule.h"
#include "platform/gtk/GtkPopup.h"
#include "platform/posix/Modules.h"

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
} // namespace

namespace mGtk
{

bool ModuleLoaded()
{
    return Module() != nullptr;
}

bool StartGtk()
{
    return Module() && Module()->startGtk();
}

bool RunPopupMenu(unsigned long xwindow, const std::vector<sMenuItem>& items, int x, int y, int32_t* chosen)
{
    return Module() && Module()->runPopupMenu(xwindow, items, x, y, chosen);
}

bool RunYesNo(unsigned long xwindow, const char* textUtf8, const char* titleUtf8, bool* yes)
{
    return Module() && Module()->runYesNo(xwindow, textUtf8, titleUtf8, yes);
}

bool ShowErrorDialog(const char* titleUtf8, const char* textUtf8)
{
    return Module() && Module()->showErrorDialog(titleUtf8, textUtf8);
}

eDialogRun RunDialog(unsigned long xwindow, const sDialogSpec& spec, cDialogClient& client,
                     bool (*pumpOther)(void* context), void* context)
{
    if (!Module()) return eDialogRun::Unavailable;
    return Module()->runDialog(xwindow, spec, client, pumpOther, context);
}

} // namespace mGtk
} // namespace mPlatform
