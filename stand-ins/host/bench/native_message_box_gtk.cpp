#include "stand-ins/host/bench/native_message_box.h"

#include <gtk/gtk.h>

namespace native_message_box {

void* FindOpen()
{
    GtkWidget* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next) {
        GtkWidget* window = GTK_WIDGET(item->data);
        if (GTK_IS_MESSAGE_DIALOG(window) && gtk_widget_get_mapped(window))
            found = window;
    }
    g_list_free(windows);
    return found;
}

SeenDialog Read(void* box)
{
    SeenDialog dialog;
    dialog.title = wxString::FromUTF8(gtk_window_get_title(GTK_WINDOW(box)));
    gchar* text = nullptr;
    gchar* secondary = nullptr;
    g_object_get(box, "text", &text, "secondary-text", &secondary, nullptr);
    dialog.text = wxString::FromUTF8(text ? text : "");
    if (secondary && *secondary)
        dialog.text += "\n" + wxString::FromUTF8(secondary);
    g_free(text);
    g_free(secondary);
    return dialog;
}

// As a pointer click on the button would.
bool Click(void* box, bool ok)
{
    GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(box), ok ? GTK_RESPONSE_OK : GTK_RESPONSE_CANCEL);
    if (!button && !ok)
        button = gtk_dialog_get_widget_for_response(GTK_DIALOG(box), GTK_RESPONSE_NO);
    if (!button)
        return false;
    gtk_button_clicked(GTK_BUTTON(button));
    return true;
}

}  // namespace native_message_box
