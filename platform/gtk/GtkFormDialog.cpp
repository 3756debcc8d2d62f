/*
 * Builds a GTK window from a dialog description and runs it in a loop of its own until the client
 * reports that it has finished or the caller's pump asks to quit. Signals from the widgets pass
 * through static handlers to the client, which in turn changes controls through the host, looked
 * up by control id. The host lives on the stack of RunDialog and is the data pointer of the
 * handlers and the timer, so both window and timer must go before that function returns.
 */
#include "platform/gtk/GtkFormDialog.h"

#include "platform/gtk/GtkPopup.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <thread>

namespace mPlatform
{
namespace mGtk
{

namespace
{

class cGtkHost : public cDialogHost
{
  public:
    cDialogClient* client = nullptr;
    // Borrowed pointers: the window owns the widgets through its containers, so they are valid
    // until RunDialog destroys it.
    std::map<int32_t, GtkWidget*> widgets;
    std::map<int32_t, eDialogControl> kinds;
    // Set while the dialog itself changes a control, so that its signal is not taken for
    // the user's change.
    bool updating = false;
    bool closed = false;
    // The cancel key held down: its repeats are not new presses.
    guint heldKey = 0;

    // GTK emits the change signal inside the setter call itself, so raising the flag around the
    // switch is enough to keep the handlers from reporting it. An unknown id is ignored. Value 0
    // does not switch off the active radio button of a group, since GTK keeps one on; set another
    // button to 1 instead.
    void SetValue(int32_t id, int32_t value) override
    {
        auto it = widgets.find(id);
        if (it == widgets.end()) return;
        updating = true;
        switch (kinds[id])
        {
        case eDialogControl::CheckBox:
        case eDialogControl::Radio:
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(it->second), value ? TRUE : FALSE);
            break;
        case eDialogControl::Slider:
            gtk_range_set_value(GTK_RANGE(it->second), value);
            break;
        case eDialogControl::DropDown:
            gtk_combo_box_set_active(GTK_COMBO_BOX(it->second), value);
            break;
        default:
            break;
        }
        updating = false;
    }
    void SetEnabled(int32_t id, bool enabled) override
    {
        auto it = widgets.find(id);
        if (it != widgets.end()) gtk_widget_set_sensitive(it->second, enabled ? TRUE : FALSE);
    }
    void SetText(int32_t id, const std::string& text) override
    {
        auto it = widgets.find(id);
        if (it == widgets.end()) return;
        switch (kinds[id])
        {
        case eDialogControl::Label:
        case eDialogControl::LabelRight:
            gtk_label_set_text(GTK_LABEL(it->second), text.c_str());
            break;
        case eDialogControl::Group:
            gtk_frame_set_label(GTK_FRAME(it->second), text.c_str());
            break;
        // Check boxes and radio buttons derive from GtkButton, so they share this branch with the
        // push buttons.
        default:
            gtk_button_set_label(GTK_BUTTON(it->second), text.c_str());
            break;
        }
    }
};

// Reads back the id that Build stored under the same key, an integer packed into the pointer
// value.
int32_t IdOf(GtkWidget* widget)
{
    return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), "kestrune-id"));
}

void OnClicked(GtkButton* button, gpointer data)
{
    auto* host = static_cast<cGtkHost*>(data);
    host->client->OnCommand(*host, IdOf(GTK_WIDGET(button)));
}

void OnToggled(GtkToggleButton* button, gpointer data)
{
    auto* host = static_cast<cGtkHost*>(data);
    if (host->updating) return;
    // A radio button that goes off is reported by the one that goes on.
    const bool on = gtk_toggle_button_get_active(button) != FALSE;
    if (GTK_IS_RADIO_BUTTON(button) && !on) return;
    host->client->OnValueChanged(*host, IdOf(GTK_WIDGET(button)), on ? 1 : 0);
}

// The range holds a double; the cast drops any fraction.
void OnSlider(GtkRange* range, gpointer data)
{
    auto* host = static_cast<cGtkHost*>(data);
    if (host->updating) return;
    host->client->OnValueChanged(*host, IdOf(GTK_WIDGET(range)),
                                 static_cast<int32_t>(gtk_range_get_value(range)));
}

// The value is the index of the chosen entry, or -1 when none is active.
void OnCombo(GtkComboBox* combo, gpointer data)
{
    auto* host = static_cast<cGtkHost*>(data);
    if (host->updating) return;
    host->client->OnValueChanged(*host, IdOf(GTK_WIDGET(combo)), gtk_combo_box_get_active(combo));
}

// TRUE keeps the two cancel keys from GTK's own handling; other keys get FALSE and go on to it, so
// that focus movement and the default button still work. Holding Escape sends one OnCancelKey: the
// first press stores the key, the repeats find it stored, and its release in OnKeyUp clears it.
gboolean OnKey(GtkWidget*, GdkEventKey* event, gpointer data)
{
    auto* host = static_cast<cGtkHost*>(data);
    if (event->keyval != GDK_KEY_Escape && event->keyval != GDK_KEY_KP_Add) return FALSE;
    // A held key repeats its presses: only the first one counts.
    if (host->heldKey != event->keyval)
    {
        host->heldKey = event->keyval;
        host->client->OnCancelKey(*host);
    }
    return TRUE;
}

gboolean OnKeyUp(GtkWidget*, GdkEventKey* event, gpointer data)
{
    auto* host = static_cast<cGtkHost*>(data);
    if (host->heldKey == event->keyval) host->heldKey = 0;
    return FALSE;
}

// A close request from the window manager counts as a cancel key; the client decides whether the
// dialog then finishes.
gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data)
{
    auto* host = static_cast<cGtkHost*>(data);
    host->client->OnCancelKey(*host);
    return TRUE; // the dialog is destroyed by its runner
}

// The source is kept alive whatever the client does, so the timer id held by RunDialog is still
// valid when it removes it.
gboolean OnTimer(gpointer data)
{
    auto* host = static_cast<cGtkHost*>(data);
    if (!host->closed) host->client->OnTimer(*host);
    return G_SOURCE_CONTINUE;
}

// Initial values are set before the signal is connected, so a control does not report its own
// starting state to the client. The widget returned has no parent yet; the caller places it.
GtkWidget* Build(const sDialogControl& c, GtkWidget** radioLeaders, cGtkHost& host)
{
    GtkWidget* w = nullptr;
    switch (c.kind)
    {
    case eDialogControl::Group:
        w = gtk_frame_new(c.text.c_str());
        break;
    case eDialogControl::Label:
    case eDialogControl::LabelRight:
        w = gtk_label_new(c.text.c_str());
        gtk_label_set_xalign(GTK_LABEL(w), c.kind == eDialogControl::LabelRight ? 1.0f : 0.0f);
        gtk_label_set_yalign(GTK_LABEL(w), 0.0f);
        gtk_label_set_line_wrap(GTK_LABEL(w), TRUE);
        break;
    case eDialogControl::Button:
    case eDialogControl::DefaultButton:
        w = gtk_button_new_with_label(c.text.c_str());
        g_signal_connect(w, "clicked", G_CALLBACK(OnClicked), &host);
        break;
    case eDialogControl::CheckBox:
        w = gtk_check_button_new_with_label(c.text.c_str());
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), c.value ? TRUE : FALSE);
        g_signal_connect(w, "toggled", G_CALLBACK(OnToggled), &host);
        break;
    case eDialogControl::Radio:
    {
        // The mask keeps the index inside the eight slots, so groups 1 and 9 would share slot 1
        // and act as one group.
        GtkWidget*& leader = radioLeaders[c.radioGroup & 7];
        w = leader ? gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(leader), c.text.c_str())
                   : gtk_radio_button_new_with_label(nullptr, c.text.c_str());
        if (!leader) leader = w;
        // The first button of a group starts active, even with value 0. When a later one with a
        // nonzero value takes over, the first does emit "toggled", but OnToggled drops it because
        // that button went off.
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), c.value ? TRUE : FALSE);
        g_signal_connect(w, "toggled", G_CALLBACK(OnToggled), &host);
        break;
    }
    case eDialogControl::Slider:
        w = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, c.minimum, c.maximum, 1);
        gtk_scale_set_draw_value(GTK_SCALE(w), FALSE);
        gtk_range_set_value(GTK_RANGE(w), c.value);
        g_signal_connect(w, "value-changed", G_CALLBACK(OnSlider), &host);
        break;
    case eDialogControl::DropDown:
        w = gtk_combo_box_text_new();
        for (const std::string& entry : c.entries)
            gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(w), entry.c_str());
        gtk_combo_box_set_active(GTK_COMBO_BOX(w), c.value);
        g_signal_connect(w, "changed", G_CALLBACK(OnCombo), &host);
        break;
    }
    g_object_set_data(G_OBJECT(w), "kestrune-id", GINT_TO_POINTER(c.id));
    // This is a minimum, not a fixed size: a control whose content or theme needs more grows
    // beyond it, which is why ApplyFont removes padding and minimum height.
    gtk_widget_set_size_request(w, c.width, c.height);
    gtk_widget_set_sensitive(w, c.enabled ? TRUE : FALSE);
    return w;
}

// Every control of the dialog in the one font the description asks for. The style names the
// dialog's window, so nothing else on the screen (the popup menu among them) takes it; it is
// added once for each style, not at every opening.
void ApplyFont(GtkWidget* window, const sDialogSpec& spec)
{
    std::string families;
    // Each family is quoted, so that a name with spaces stays one name: families A and B give "A",
    // "B". The fallback below is unquoted because sans-serif is a CSS keyword and not a family
    // name.
    for (const std::string& f : spec.fontFamilies)
        families += (families.empty() ? "\"" : ", \"") + f + "\"";
    if (families.empty()) families = "sans-serif";
    // The selector is built from the widget name, so the window must be named before this function
    // is called.
    const std::string name = gtk_widget_get_name(window);
    // Buttons and drop-down lists lose the theme's vertical padding, so that each keeps the
    // height it is given and rows 24 pixels apart do not overlap.
    const std::string css = "#" + name + ", #" + name + " * { font-family: " + families +
                            "; font-size: " + std::to_string(spec.fontPixels) + "px; min-height: 0; } #" +
                            name + " button { padding-top: 0; padding-bottom: 0; }";
    static std::vector<std::string> added;
    if (std::find(added.begin(), added.end(), css) != added.end()) return;
    added.push_back(css);
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
    gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(window), GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // The screen holds its own reference, so the style outlives this one.
    g_object_unref(provider);
}

// The cancel key already held down as the dialog opens (the press that opened it): what
// follows are its repeats, not new presses.
guint HeldCancelKey()
{
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display)) return 0;
    Display* x = gdk_x11_display_get_xdisplay(display);
    // One bit for each of the 256 keycodes: keycode 9 is bit 1 of byte 1 (9 / 8 = 1, 9 % 8 = 1). A
    // keycode of 0 means that the keyboard has no such key.
    char keys[32] = {};
    XQueryKeymap(x, keys);
    for (guint keyval : {guint(GDK_KEY_Escape), guint(GDK_KEY_KP_Add)})
    {
        const KeyCode code = XKeysymToKeycode(x, keyval);
        if (code && (keys[code / 8] & (1 << (code % 8)))) return keyval;
    }
    return 0;
}

} // namespace

eDialogRun RunDialog(unsigned long xwindow, const sDialogSpec& spec, cDialogClient& client,
                     bool (*pumpOther)(void* context), void* context)
{
    // Unavailable is returned before the client has been called at all.
    if (!StartGtk()) return eDialogRun::Unavailable;

    cGtkHost host;
    host.client = &client;
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), spec.title.c_str());
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    // This asks for no close button, but a delete request can still arrive by other ways; OnDelete
    // handles it.
    gtk_window_set_deletable(GTK_WINDOW(window), FALSE);
    gtk_window_set_modal(GTK_WINDOW(window), TRUE);
    gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    gtk_widget_set_size_request(window, spec.clientWidth, spec.clientHeight);
    gtk_widget_set_name(window, spec.windowClass.c_str());
    // The window's class names it for the window system (and for tools that look for it).
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_window_set_wmclass(GTK_WINDOW(window), spec.windowClass.c_str(), spec.windowClass.c_str());
    G_GNUC_END_IGNORE_DEPRECATIONS
    ApplyFont(window, spec);

    GtkWidget* top = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(window), top);
    GtkWidget* notebook = gtk_notebook_new();
    gtk_widget_set_size_request(notebook, spec.tabWidth, spec.tabHeight);
    gtk_fixed_put(GTK_FIXED(top), notebook, spec.tabX, spec.tabY);
    std::vector<GtkWidget*> pages;
    for (const std::string& tab : spec.tabs)
    {
        GtkWidget* page = gtk_fixed_new();
        gtk_notebook_append_page(GTK_NOTEBOOK(notebook), page, gtk_label_new(tab.c_str()));
        pages.push_back(page);
    }

    // One slot for each value that the mask in Build can give; a slot holds the first radio button
    // of its group, which later ones join.
    GtkWidget* radioLeaders[8] = {};
    GtkWidget* defaultButton = nullptr;
    for (const sDialogControl& c : spec.controls)
    {
        GtkWidget* w = Build(c, radioLeaders, host);
        // With two tabs, pages 0 and 1 go inside the notebook; -1 or 2 puts the control on the
        // window itself, at coordinates relative to the whole client area.
        GtkWidget* parent = c.page >= 0 && size_t(c.page) < pages.size() ? pages[size_t(c.page)] : top;
        gtk_fixed_put(GTK_FIXED(parent), w, c.x, c.y);
        // Ids should be unique: with a duplicate, the host's setters reach the later control,
        // while both report the same id.
        host.widgets[c.id] = w;
        host.kinds[c.id] = c.kind;
        if (c.kind == eDialogControl::DefaultButton) defaultButton = w;
    }

    g_signal_connect(window, "key-press-event", G_CALLBACK(OnKey), &host);
    g_signal_connect(window, "key-release-event", G_CALLBACK(OnKeyUp), &host);
    g_signal_connect(window, "delete-event", G_CALLBACK(OnDelete), &host);

    gtk_widget_show_all(window);
    if (defaultButton)
    {
        // GTK accepts a widget as the default only if it is marked as able to be one, so this
        // comes before the grab.
        gtk_widget_set_can_default(defaultButton, TRUE);
        gtk_widget_grab_default(defaultButton);
    }
    GdkDisplay* display = gdk_display_get_default();
    GdkWindow* owner = nullptr;
    // The wrapper is a reference of our own, released at the end; it is null if the X11 window no
    // longer exists.
    if (xwindow != 0 && display && GDK_IS_X11_DISPLAY(display))
        owner = gdk_x11_window_foreign_new_for_display(display, static_cast<Window>(xwindow));
    // The dialog has a GdkWindow only once it is realized, which showing it above has done.
    if (owner && gtk_widget_get_window(window))
        gdk_window_set_transient_for(gtk_widget_get_window(window), owner);
    gtk_window_present(GTK_WINDOW(window));

    // Read before the loop handles any key event; otherwise a repeat of the key that opened the
    // dialog would cancel it at once.
    host.heldKey = HeldCancelKey();
    // The controls are all registered by now, so the client may set them here. The timer starts
    // afterwards, so no OnTimer comes before OnOpened; a period of 0 means no timer.
    client.OnOpened(host);
    const guint timer = spec.timerMs ? g_timeout_add(spec.timerMs, OnTimer, &host) : 0;

    eDialogRun run = eDialogRun::Closed;
    while (!client.Finished())
    {
        // Any event may make the client finish, so it is asked again before each one. Iterations
        // do not block, and the short sleep below keeps an idle dialog from spinning while
        // pumpOther still runs about every 10 ms.
        while (gtk_events_pending() && !client.Finished())
            gtk_main_iteration_do(FALSE);
        if (client.Finished()) break;
        if (pumpOther && !pumpOther(context))
        {
            run = eDialogRun::Quit;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    host.closed = true;
    // Removed before the remaining events are drained, since that drain would otherwise also run a
    // timer that is due.
    if (timer) g_source_remove(timer);
    gtk_widget_destroy(window);
    while (gtk_events_pending())
        gtk_main_iteration_do(FALSE);
    // Released after the dialog that was transient for it is gone.
    if (owner) g_object_unref(owner);
    return run;
}

} // namespace mGtk
} // namespace mPlatform
