// The GTK module's table: what libkestrune_gtk.so gives the desktop backend (see
// platform/posix/Modules.h); the functions are those of GtkPopup.h, GtkDialog.h and
// GtkFormDialog.h.
#pragma once

#include "platform/Backend.h"

#include <string>
#include <vector>

namespace mPlatform
{

constexpr uint32_t kGtkModuleVersion = 3;

struct sGtkModule
{
    uint32_t version;
    bool (*startGtk)();
    bool (*runPopupMenu)(unsigned long xwindow, const std::vector<sMenuItem>& items, int x, int y,
                         int32_t* chosen);
    bool (*runYesNo)(unsigned long xwindow, const char* textUtf8, const char* titleUtf8, bool* yes,
                     bool (*pumpOther)(void* context), void* context);
    bool (*showErrorDialog)(const char* titleUtf8, const char* textUtf8);
    eDialogRun (*runDialog)(unsigned long xwindow, const sDialogSpec& spec, cDialogClient& client,
                            bool (*pumpOther)(void* context), void* context);
    bool (*chooseFolder)(const char* titleUtf8, std::string& folder);
};

namespace mGtk
{
// True once the module is loaded (loading it on the first call); false when it cannot be.
bool ModuleLoaded();
} // namespace mGtk

} // namespace mPlatform

#define KESTRUNE_GTK_MODULE_FILE "libkestrune_gtk.so"
#define KESTRUNE_GTK_MODULE_ENTRY "kestrune_gtk_module"
