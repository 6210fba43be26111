// The host's tool list (the host core library's Parts), shown and edited:
// number, name, diameter and, on rotary tools, length. Values the plug-in
// writes back from the controller show up on the next refresh and are logged.
#pragma once

#include <map>

#include <wx/panel.h>

class PanelLog;
class RoundTool;
class wxListCtrl;
class wxTextCtrl;

class ToolPane : public wxPanel {
public:
    ToolPane(wxWindow* parent, PanelLog& log);

    // Fills an empty host tool list with the bench's three tools.
    static void AddStandardTools();

    // Shows the list as it stands and logs what changed behind the pane.
    void Sync();

    // A rotary tool when `length` is given (not NaN), a round one otherwise.
    // An empty text when done, else why not.
    wxString SetTool(int number, const wxString& name, double diameter, double length);
    wxString RemoveTool(int number);

private:
    struct Shown {
        double diameter;
        double length;
    };

    void OnApply();
    void OnRemove();
    void Fill();

    PanelLog& log;
    wxListCtrl* list = nullptr;
    wxTextCtrl* numberField = nullptr;
    wxTextCtrl* nameField = nullptr;
    wxTextCtrl* diameterField = nullptr;
    wxTextCtrl* lengthField = nullptr;
    std::map<int, Shown> shown;
    size_t dirtyCallsSeen = 0;
};
