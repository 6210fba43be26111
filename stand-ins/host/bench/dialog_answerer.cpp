#include "stand-ins/host/bench/dialog_answerer.h"

#include <gtk/gtk.h>

namespace {
constexpr int kTickMs = 50;

GtkWidget* OpenMessageBox()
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

SeenDialog Read(GtkWidget* box)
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

// Clicks the button of the response, as a pointer click on it would.
bool ClickButton(GtkWidget* box, DialogAnswerer::Answer answer)
{
    const gint response = answer == DialogAnswerer::Answer::Ok ? GTK_RESPONSE_OK : GTK_RESPONSE_CANCEL;
    GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(box), response);
    if (!button && answer == DialogAnswerer::Answer::Cancel)
        button = gtk_dialog_get_widget_for_response(GTK_DIALOG(box), GTK_RESPONSE_NO);
    if (!button)
        return false;
    gtk_button_clicked(GTK_BUTTON(button));
    return true;
}
}  // namespace

DialogAnswerer::DialogAnswerer() : timer(this)
{
    Bind(wxEVT_TIMER, &DialogAnswerer::OnTick, this);
    // The toolkit's timers keep running inside a modal box's own loop.
    timer.Start(kTickMs);
}

void DialogAnswerer::Arm(const wxString& title, Answer answer, std::function<void()> before)
{
    armed.push_back({title, answer, std::move(before)});
}

bool DialogAnswerer::DialogOpen() const
{
    return OpenMessageBox() != nullptr;
}

void DialogAnswerer::OnTick(wxTimerEvent&)
{
    GtkWidget* box = OpenMessageBox();
    if (!box) {
        unexpectedFor = 0;
        return;
    }
    const SeenDialog dialog = Read(box);
    if (!armed.empty() && armed.front().title == dialog.title) {
        Armed chosen = std::move(armed.front());
        armed.pop_front();
        if (chosen.before)
            chosen.before();
        if (ClickButton(box, chosen.answer)) {
            seen.push_back(dialog);
            if (onAnswered)
                onAnswered(dialog, chosen.answer == Answer::Ok ? "OK" : "Cancel");
        }
        return;
    }
    unexpectedFor += kTickMs;
    if (unexpectedTimeout > 0 && unexpectedFor >= unexpectedTimeout) {
        unexpectedFor = 0;
        if (ClickButton(box, Answer::Cancel) || ClickButton(box, Answer::Ok)) {
            seen.push_back(dialog);
            if (onAnswered)
                onAnswered(dialog, "nobody expected it: closed");
        }
    }
}
