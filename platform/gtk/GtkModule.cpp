// The GTK module's one exported symbol: the table of the menus and dialogs on GTK 3.
#include "platform/gtk/GtkModule.h"

#include "platform/gtk/GtkDialog.h"
#include "platform/gtk/GtkFormDialog.h"
#include "platform/gtk/GtkPopup.h"

extern "C" __attribute__((visibility("default"))) const mPlatform::sGtkModule* kestrune_gtk_module()
{
    using namespace mPlatform;
    static const sGtkModule table = {
        kGtkModuleVersion,     mGtk::StartGtk,  mGtk::RunPopupMenu,       mGtk::RunYesNo,
        mGtk::ShowErrorDialog, mGtk::RunDialog, mGtk::ChooseFolderDialog,
    };
    return &table;
}
