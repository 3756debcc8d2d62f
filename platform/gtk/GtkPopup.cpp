#include "platform/gtk/GtkPopup.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <string>

namespace mPlatform
{
namespace mGtk
{

namespace
{

bool gTried = false;
bool gStarted = false;

// "&X" marks the access key in our texts; GTK marks it with '_' and needs a literal '_'
// doubled. "&&" stays a literal '&'.
std::string ToMnemonic(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        char c = text[i];
        if (c == '&' && i + 1 < text.size() && text[i + 1] == '&')
        {
            out += '&';
            ++i;
        }
        else if (c == '&')
            out += '_';
        else if (c == '_')
            out += "__";
        else
            out += c;
    }
    return out;
}

struct sRun
{
    bool closed = false;
    int32_t chosen = 0;
};

void OnActivate(GtkMenuItem* item, gpointer data)
{
    sRun* run = static_cast<sRun*>(data);
    run->chosen = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), "kestrune-id"));
}

void OnDeactivate(GtkMenuShell*, gpointer data)
{
    static_cast<sRun*>(data)->closed = true;
}

GtkWidget* BuildItem(const sMenuItem& item, sRun* run)
{
    if (item.id == 0) return gtk_separator_menu_item_new();

    std::string label = item.text;
    std::string shortcut;
    size_t tab = label.find('\t');
    if (tab != std::string::npos)
    {
        shortcut = label.substr(tab + 1);
        label.resize(tab);
    }

    GtkWidget* widget = item.checkable ? gtk_check_menu_item_new() : gtk_menu_item_new();
    // The label and the shortcut text side by side, the shortcut pushed to the right edge.
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 24);
    GtkWidget* text = gtk_label_new_with_mnemonic(ToMnemonic(label).c_str());
    gtk_label_set_mnemonic_widget(GTK_LABEL(text), widget);
    gtk_widget_set_halign(text, GTK_ALIGN_START);
    gtk_box_pack_start(GTK_BOX(box), text, TRUE, TRUE, 0);
    if (!shortcut.empty())
    {
        GtkWidget* keys = gtk_label_new(shortcut.c_str());
        gtk_widget_set_halign(keys, GTK_ALIGN_END);
        gtk_style_context_add_class(gtk_widget_get_style_context(keys), "accelerator");
        gtk_box_pack_end(GTK_BOX(box), keys, FALSE, FALSE, 0);
    }
    gtk_container_add(GTK_CONTAINER(widget), box);

    if (item.checkable)
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), item.checked ? TRUE : FALSE);
    gtk_widget_set_sensitive(widget, item.greyed ? FALSE : TRUE);
    g_object_set_data(G_OBJECT(widget), "kestrune-id", GINT_TO_POINTER(item.id));
    g_signal_connect(widget, "activate", G_CALLBACK(OnActivate), run);
    return widget;
}

// Only the left button chooses an item. The menu is opened from a right click, and GTK lets
// any button's release activate the item under the pointer; releases of the other buttons
// stop here, before the menu's own handler sees them.
gboolean OnButtonRelease(GtkWidget*, GdkEventButton* event, gpointer)
{
    return event->button != 1 ? TRUE : FALSE;
}

} // namespace

bool StartGtk()
{
    if (gTried) return gStarted;
    gTried = true;
    // The SDL window lives on X11, so GTK must too; and GTK must not switch the process locale,
    // which would change number formatting and text conversion for the whole engine.
    gdk_set_allowed_backends("x11");
    gtk_disable_setlocale();
    // The menu and dialogs are drawn with cairo alone. Left to itself, GDK sets up GLX when it
    // opens the display, which maps a GL driver (on a machine without a GPU, Mesa's software
    // rasteriser and LLVM: over 50 MB) that nothing here uses. GDK reads the variable only
    // while it starts; a value of the player's own is kept, and programs the game opens later
    // do not inherit ours.
    const bool glChosen = std::getenv("GDK_GL") != nullptr;
    if (!glChosen) setenv("GDK_GL", "disable", 0);
    gStarted = gtk_init_check(nullptr, nullptr) != FALSE;
    if (!glChosen) unsetenv("GDK_GL");
    return gStarted;
}

bool RunPopupMenu(unsigned long xwindow, const std::vector<sMenuItem>& items, int x, int y, int32_t* chosen)
{
    *chosen = 0;
    if (!gStarted || xwindow == 0) return false;
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display)) return false;
    GdkWindow* parent = gdk_x11_window_foreign_new_for_display(display, static_cast<Window>(xwindow));
    if (!parent) return false;
    GdkSeat* seat = gdk_display_get_default_seat(display);
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer)
    {
        g_object_unref(parent);
        return false;
    }

    sRun run;
    GtkWidget* menu = gtk_menu_new();
    for (const sMenuItem& item : items)
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), BuildItem(item, &run));
    gtk_widget_show_all(menu);
    g_signal_connect(menu, "deactivate", G_CALLBACK(OnDeactivate), &run);
    g_signal_connect(menu, "button-release-event", G_CALLBACK(OnButtonRelease), nullptr);

    // GTK takes the grab time and device from the triggering event and ignores a request whose
    // time is older than the last grab; GDK_CURRENT_TIME asks the server for "now".
    GdkEvent* trigger = gdk_event_new(GDK_BUTTON_RELEASE);
    trigger->button.window = static_cast<GdkWindow*>(g_object_ref(parent));
    trigger->button.time = GDK_CURRENT_TIME;
    trigger->button.button = 3;
    trigger->button.x = x;
    trigger->button.y = y;
    gdk_event_set_device(trigger, pointer);

    GdkRectangle at = {x, y, 1, 1};
    gtk_menu_popup_at_rect(GTK_MENU(menu), parent, &at, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST,
                           trigger);
    gdk_event_free(trigger);

    bool shown = gtk_widget_get_visible(menu) != FALSE;
    // A menu that could not take the grab closes at once; either way it is run until it closes.
    while (shown && !run.closed)
        gtk_main_iteration_do(TRUE);
    // The item's activation follows the menu's deactivation within the same dispatch; let the
    // rest of that work and the unmapping finish before the menu goes.
    while (gtk_events_pending())
        gtk_main_iteration_do(FALSE);

    gtk_widget_destroy(menu);
    while (gtk_events_pending())
        gtk_main_iteration_do(FALSE);
    g_object_unref(parent);
    *chosen = run.chosen;
    return shown;
}

namespace
{
void OnYesNoResponse(GtkDialog*, gint response, gpointer data)
{
    *static_cast<gint*>(data) = response;
}
} // namespace

bool RunYesNo(unsigned long xwindow, const char* textUtf8, const char* titleUtf8, bool* yes,
              bool (*pumpOther)(void* context), void* context)
{
    eYesNo answer = eYesNo::Closed;
    const bool shown = RunYesNoAnswer(xwindow, textUtf8, titleUtf8, &answer, pumpOther, context);
    *yes = shown && answer == eYesNo::Yes;
    return shown;
}

bool RunYesNoAnswer(unsigned long xwindow, const char* textUtf8, const char* titleUtf8, eYesNo* answer,
                    bool (*pumpOther)(void* context), void* context)
{
    *answer = eYesNo::Closed;
    if (!gStarted) return false;
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                               GTK_BUTTONS_YES_NO, "%s", textUtf8 ? textUtf8 : "");
    gtk_window_set_title(GTK_WINDOW(dialog), titleUtf8 ? titleUtf8 : "");
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_YES);
    gtk_widget_realize(dialog);
    // Over the game's window, which is not a GTK window: its X11 window is the parent.
    GdkDisplay* display = gdk_display_get_default();
    GdkWindow* parent = nullptr;
    if (xwindow != 0 && display && GDK_IS_X11_DISPLAY(display))
        parent = gdk_x11_window_foreign_new_for_display(display, static_cast<Window>(xwindow));
    if (parent) gdk_window_set_transient_for(gtk_widget_get_window(dialog), parent);
    gint response = GTK_RESPONSE_NONE;
    g_signal_connect(dialog, "response", G_CALLBACK(OnYesNoResponse), &response);
    // Ask the window manager for the keyboard too, so Return and Escape answer at once.
    gtk_window_present(GTK_WINDOW(dialog));
    // The question's own loop, so that the game's window is still looked after and a quit
    // signal or a close request ends the question (answered No) instead of waiting for it.
    while (response == GTK_RESPONSE_NONE)
    {
        while (gtk_events_pending() && response == GTK_RESPONSE_NONE)
            gtk_main_iteration_do(FALSE);
        if (response != GTK_RESPONSE_NONE) break;
        if (pumpOther && !pumpOther(context)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    gtk_widget_destroy(dialog);
    while (gtk_events_pending())
        gtk_main_iteration_do(FALSE);
    if (parent) g_object_unref(parent);
    *answer = response == GTK_RESPONSE_YES  ? eYesNo::Yes
              : response == GTK_RESPONSE_NO ? eYesNo::No
                                            : eYesNo::Closed;
    return true;
}

} // namespace mGtk
} // namespace mPlatform
