/*
 * Runs two modal dialogs, an error message and a folder chooser, each in GTK's nested loop, which
 * returns once the user has answered. Both start GTK on demand and give up if it cannot start;
 * afterwards they destroy the dialog and drain the pending events, so that its window has gone
 * before the caller continues.
 */
#include "platform/gtk/GtkDialog.h"

#include "platform/gtk/GtkPopup.h"

#include <gtk/gtk.h>

namespace mPlatform
{
namespace mGtk
{

bool ShowErrorDialog(const char* titleUtf8, const char* textUtf8)
{
    if (!StartGtk()) return false;
    // The text goes in through "%s", so that a percent sign in it is shown and not read as a
    // format.
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK,
                                               "%s", textUtf8 ? textUtf8 : "");
    gtk_window_set_title(GTK_WINDOW(dialog), titleUtf8 ? titleUtf8 : "");
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    // Let the dialog's unmapping reach the server before the program goes on (or leaves).
    while (gtk_events_pending())
        gtk_main_iteration_do(FALSE);
    return true;
}

bool ChooseFolderDialog(const char* titleUtf8, std::string& folder)
{
    folder.clear();
    if (!StartGtk()) return false;
    GtkWidget* dialog = gtk_file_chooser_dialog_new(
        titleUtf8 ? titleUtf8 : "", nullptr, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Cancel",
        GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT)
    {
        // The path is a copy to be freed with g_free; null leaves folder empty, which counts as no
        // choice.
        if (char* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)))
        {
            folder = path;
            g_free(path);
        }
    }
    gtk_widget_destroy(dialog);
    while (gtk_events_pending())
        gtk_main_iteration_do(FALSE);
    return !folder.empty();
}

} // namespace mGtk
} // namespace mPlatform
