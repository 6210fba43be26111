// The machine-control panel: one widget per control of the layout, registered
// with the plug-in in layout order. It shows what the plug-in pushes into the
// registered slots and turns the user's presses and edits into actions.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/string.h>

#include "stand-ins/host/bench/panel_layout.h"

class wxButton;
class wxCheckBox;
class wxStaticText;
class wxTextCtrl;

// What a user's hand on the panel does to the plug-in.
class PanelActions {
public:
    virtual ~PanelActions() = default;
    virtual void Press(int32_t code) = 0;
    virtual void Release(int32_t code) = 0;
    virtual void Edit(int32_t code, double value) = 0;
    virtual void RunMdi() = 0;
    virtual void Post() = 0;
};

// What a control shows, as the scripts read it.
struct ControlState {
    bool registered = false;
    bool enabled = true;
    double value = std::nan("");  // the value the plug-in notified last
    // What the control displays: the number in an entry field, which may be
    // one typed since, and the state of a check box; otherwise `value`.
    double shown = std::nan("");
    wxString text;
};

class MachinePanel : public wxScrolledWindow {
public:
    MachinePanel(wxWindow* parent, PanelActions& actions);

    // Registers every control in layout order; `registerControl` returns the
    // plug-in's answer (-1 when it has no slot left).
    void RegisterAll(const std::function<int32_t(int32_t code)>& registerControl);
    // Gives a region code the part of the bench it stands for.
    void AttachRegion(int32_t code, wxWindow* region);

    // Requests of the plug-in, by slot. They return the row, or null for a
    // slot the panel never registered.
    const PanelControl* ApplyValue(int slot, double value);
    const PanelControl* ApplyText(int slot, const wxString& text);
    const PanelControl* ApplyEnabled(int slot, bool enabled);

    wxString MdiText() const;

    // The user's hand, for scripts: each returns an empty text when done, or
    // why it could not be done (unknown code, control disabled ...).
    wxString Click(int32_t code);
    // Puts a check box in that state: a click when it shows the other.
    wxString SetCheck(int32_t code, bool on);
    wxString Hold(int32_t code);
    wxString Let(int32_t code);
    wxString Enter(int32_t code, double value);
    wxString SendMdi(const wxString& text);
    wxString PressPost();

    ControlState State(int32_t code) const;

private:
    struct View {
        const PanelControl* row = nullptr;
        wxWindow* widget = nullptr;
        wxWindow* lamp = nullptr;
        ControlState state;
    };

    void Build();
    wxWindow* MakeWidget(wxWindow* parent, View& view);
    void ShowValue(View& view);
    View* ViewOfSlot(int slot);
    View* ViewOfCode(int32_t code);
    const View* ViewOfCode(int32_t code) const;
    wxString Usable(const View* view, Widget expected) const;
    // Does `act` to the view of `code` when it takes `expected` and is
    // enabled; else does nothing and says why not.
    wxString IfUsable(int32_t code, Widget expected, const std::function<void(View&)>& act);
    void EnterFromField(View& view);

    PanelActions& actions;
    std::vector<View> views;
    std::vector<int> slotToView;
    wxTextCtrl* mdiField = nullptr;
    wxButton* postButton = nullptr;
};
