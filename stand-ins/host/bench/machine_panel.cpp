#include "stand-ins/host/bench/machine_panel.h"

#include <map>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/control_codes.h"

namespace {
int ColumnsOf(const wxString& group)
{
    static const std::map<wxString, int> columns = {
        {"Machine", 5}, {"Axes", 6},   {"Jog", 4}, {"Feed and spindle", 4},
        {"Modes", 3},   {"Status", 2}, {"I/O", 12}};
    const auto found = columns.find(group);
    return found == columns.end() ? 2 : found->second;
}

wxString Number(double value)
{
    return std::isnan(value) ? wxString("-") : wxString::Format("%.3f", value);
}

const wxColour kLampOn(40, 200, 60);
const wxColour kLampOff(90, 90, 90);
}  // namespace

MachinePanel::MachinePanel(wxWindow* parent, PanelActions& panelActions)
    : wxScrolledWindow(parent, wxID_ANY), actions(panelActions)
{
    Build();
    SetScrollRate(0, 10);
}

void MachinePanel::Build()
{
    const std::vector<PanelControl>& rows = PanelControls();
    views.resize(rows.size());
    auto* column = new wxBoxSizer(wxVERTICAL);
    std::vector<wxString> groups;
    for (const PanelControl& row : rows)
        if (std::find(groups.begin(), groups.end(), row.group) == groups.end())
            groups.push_back(row.group);
    for (const wxString& group : groups) {
        auto* box = new wxStaticBoxSizer(wxVERTICAL, this, group);
        auto* grid = new wxFlexGridSizer(ColumnsOf(group), 4, 6);
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].group != group)
                continue;
            views[i].row = &rows[i];
            wxWindow* cell = MakeWidget(box->GetStaticBox(), views[i]);
            if (cell)
                grid->Add(cell, 0, wxEXPAND);
        }
        box->Add(grid, 0, wxEXPAND | wxALL, 2);
        column->Add(box, 0, wxEXPAND | wxALL, 3);
    }
    SetSizer(column);
}

wxWindow* MachinePanel::MakeWidget(wxWindow* parent, View& view)
{
    const PanelControl& row = *view.row;
    const int32_t code = row.code;
    switch (row.widget) {
    case Widget::Button: {
        auto* button = new wxButton(parent, wxID_ANY, row.label);
        button->Bind(wxEVT_BUTTON, [this, code](wxCommandEvent&) { actions.Press(code); });
        view.widget = button;
        return button;
    }
    case Widget::JogButton: {
        auto* button = new wxButton(parent, wxID_ANY, row.label, wxDefaultPosition, wxSize(48, -1));
        button->Bind(wxEVT_LEFT_DOWN, [this, code](wxMouseEvent& event) {
            actions.Press(code);
            event.Skip();
        });
        button->Bind(wxEVT_LEFT_UP, [this, code](wxMouseEvent& event) {
            actions.Release(code);
            event.Skip();
        });
        view.widget = button;
        return button;
    }
    case Widget::Toggle: {
        auto* box = new wxCheckBox(parent, wxID_ANY, row.label);
        box->Bind(wxEVT_CHECKBOX, [this, code](wxCommandEvent& event) {
            actions.Edit(code, event.IsChecked() ? 1.0 : 0.0);
        });
        view.widget = box;
        return box;
    }
    case Widget::Lamp: {
        auto* cell = new wxPanel(parent);
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        auto* lamp = new wxPanel(cell, wxID_ANY, wxDefaultPosition, wxSize(12, 12));
        lamp->SetBackgroundColour(kLampOff);
        auto* button = new wxButton(cell, wxID_ANY, row.label);
        button->Bind(wxEVT_BUTTON, [this, code](wxCommandEvent&) { actions.Press(code); });
        sizer->Add(lamp, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 3);
        sizer->Add(button, 1);
        cell->SetSizer(sizer);
        view.widget = cell;
        view.lamp = lamp;
        return cell;
    }
    case Widget::Entry:
    case Widget::Readout:
    case Widget::Text: {
        auto* cell = new wxPanel(parent);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(new wxStaticText(cell, wxID_ANY, row.label));
        wxWindow* field = nullptr;
        if (row.widget == Widget::Entry) {
            auto* entry = new wxTextCtrl(cell, wxID_ANY, "-", wxDefaultPosition, wxSize(90, -1),
                                         wxTE_PROCESS_ENTER);
            entry->Bind(wxEVT_TEXT_ENTER, [this, &view](wxCommandEvent&) { EnterFromField(view); });
            field = entry;
        } else if (row.widget == Widget::Readout) {
            field = new wxStaticText(cell, wxID_ANY, "-", wxDefaultPosition, wxSize(90, -1));
        } else {
            // The codes run to two lines; the status text wraps, with room for
            // the longest message in any language, so that what to do is seen.
            const bool status = code == CodeStatusText;
            const long style = wxTE_READONLY | wxTE_MULTILINE | (status ? wxTE_WORDWRAP : 0);
            auto* text = new wxTextCtrl(cell, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, style);
            text->SetMinSize(wxSize(300, status ? 5 * text->GetCharHeight() : 48));
            field = text;
        }
        sizer->Add(field, 0, wxEXPAND);
        cell->SetSizer(sizer);
        view.widget = cell;
        view.lamp = field;
        return cell;
    }
    case Widget::Region:
        if (code == CodeEnabledUnlessRunning) {
            auto* cell = new wxPanel(parent);
            auto* sizer = new wxBoxSizer(wxHORIZONTAL);
            mdiField = new wxTextCtrl(cell, wxID_ANY, "", wxDefaultPosition, wxSize(220, -1),
                                      wxTE_PROCESS_ENTER);
            auto* send = new wxButton(cell, wxID_ANY, "Run MDI");
            mdiField->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { actions.RunMdi(); });
            send->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { actions.RunMdi(); });
            sizer->Add(mdiField, 1);
            sizer->Add(send, 0, wxLEFT, 3);
            cell->SetSizer(sizer);
            view.widget = cell;
            return cell;
        }
        if (code == CodeEnabledWhenIdleFirst) {
            postButton = new wxButton(parent, wxID_ANY, "Post job");
            postButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { actions.Post(); });
            view.widget = postButton;
            return postButton;
        }
        return nullptr;  // attached later
    }
    return nullptr;
}

void MachinePanel::RegisterAll(const std::function<int32_t(int32_t code)>& registerControl)
{
    slotToView.clear();
    for (size_t i = 0; i < views.size(); ++i) {
        views[i].state.registered = registerControl(views[i].row->code) == 0;
        if (views[i].state.registered)
            slotToView.push_back(static_cast<int>(i));
    }
}

void MachinePanel::AttachRegion(int32_t code, wxWindow* region)
{
    if (View* view = ViewOfCode(code))
        view->widget = region;
}

MachinePanel::View* MachinePanel::ViewOfSlot(int slot)
{
    if (slot < 0 || slot >= static_cast<int>(slotToView.size()))
        return nullptr;
    return &views[slotToView[slot]];
}

MachinePanel::View* MachinePanel::ViewOfCode(int32_t code)
{
    for (View& view : views)
        if (view.row->code == code)
            return &view;
    return nullptr;
}

const MachinePanel::View* MachinePanel::ViewOfCode(int32_t code) const
{
    return const_cast<MachinePanel*>(this)->ViewOfCode(code);
}

const PanelControl* MachinePanel::ApplyValue(int slot, double value)
{
    View* view = ViewOfSlot(slot);
    if (!view)
        return nullptr;
    view->state.value = value;
    ShowValue(*view);
    return view->row;
}

const PanelControl* MachinePanel::ApplyText(int slot, const wxString& text)
{
    View* view = ViewOfSlot(slot);
    if (!view)
        return nullptr;
    view->state.text = text;
    if (auto* field = wxDynamicCast(view->lamp, wxTextCtrl))
        field->ChangeValue(text);
    return view->row;
}

const PanelControl* MachinePanel::ApplyEnabled(int slot, bool enabled)
{
    View* view = ViewOfSlot(slot);
    if (!view)
        return nullptr;
    view->state.enabled = enabled;
    if (view->widget)
        view->widget->Enable(enabled);
    return view->row;
}

void MachinePanel::ShowValue(View& view)
{
    const double value = view.state.value;
    switch (view.row->widget) {
    case Widget::Toggle:
        static_cast<wxCheckBox*>(view.widget)->SetValue(value != 0.0);
        break;
    case Widget::Lamp:
        view.lamp->SetBackgroundColour(value != 0.0 ? kLampOn : kLampOff);
        view.lamp->Refresh();
        break;
    case Widget::Entry:
        // A number the user is typing is not overwritten under the cursor.
        if (!view.lamp->HasFocus())
            static_cast<wxTextCtrl*>(view.lamp)->ChangeValue(Number(value));
        break;
    case Widget::Readout:
        static_cast<wxStaticText*>(view.lamp)->SetLabel(Number(value));
        break;
    default:
        break;
    }
}

void MachinePanel::EnterFromField(View& view)
{
    double value = 0.0;
    if (static_cast<wxTextCtrl*>(view.lamp)->GetValue().ToCDouble(&value))
        actions.Edit(view.row->code, value);
}

wxString MachinePanel::Usable(const View* view, Widget expected) const
{
    if (!view)
        return "no such control on the panel";
    if (view->row->widget != expected)
        return "control " + view->row->label + " does not take that";
    if (!view->widget || !view->widget->IsEnabled())
        return "control " + view->row->label + " is disabled";
    return wxString();
}

wxString MachinePanel::IfUsable(int32_t code, Widget expected, const std::function<void(View&)>& act)
{
    View* view = ViewOfCode(code);
    const wxString why = Usable(view, expected);
    if (why.empty())
        act(*view);
    return why;
}

wxString MachinePanel::Click(int32_t code)
{
    View* view = ViewOfCode(code);
    if (!view)
        return "no such control on the panel";
    const Widget widget = view->row->widget;
    if (widget == Widget::Toggle) {
        return IfUsable(code, widget, [&](View& toggle) {
            auto* box = static_cast<wxCheckBox*>(toggle.widget);
            box->SetValue(!box->GetValue());
            actions.Edit(code, box->GetValue() ? 1.0 : 0.0);
        });
    }
    if (widget == Widget::JogButton) {
        const wxString why = Hold(code);
        return why.empty() ? Let(code) : why;
    }
    return IfUsable(code, widget == Widget::Lamp ? Widget::Lamp : Widget::Button, [&](View&) { actions.Press(code); });
}

wxString MachinePanel::SetCheck(int32_t code, bool on)
{
    View* view = ViewOfCode(code);
    const wxString why = Usable(view, Widget::Toggle);
    if (!why.empty())
        return why;
    return static_cast<wxCheckBox*>(view->widget)->GetValue() == on ? wxString() : Click(code);
}

wxString MachinePanel::Hold(int32_t code)
{
    return IfUsable(code, Widget::JogButton, [&](View&) { actions.Press(code); });
}

wxString MachinePanel::Let(int32_t code)
{
    // A release always reaches the plug-in, even when the button was
    // disabled while it was held: the axis must stop.
    View* view = ViewOfCode(code);
    if (!view || view->row->widget != Widget::JogButton)
        return "no jog button with that code";
    actions.Release(code);
    return wxString();
}

wxString MachinePanel::Enter(int32_t code, double value)
{
    return IfUsable(code, Widget::Entry, [&](View& entry) {
        static_cast<wxTextCtrl*>(entry.lamp)->ChangeValue(Number(value));
        actions.Edit(code, value);
    });
}

wxString MachinePanel::SendMdi(const wxString& text)
{
    return IfUsable(CodeEnabledUnlessRunning, Widget::Region, [&](View&) {
        mdiField->ChangeValue(text);
        actions.RunMdi();
    });
}

wxString MachinePanel::PressPost()
{
    return IfUsable(CodeEnabledWhenIdleFirst, Widget::Region, [&](View&) { actions.Post(); });
}

wxString MachinePanel::MdiText() const
{
    return mdiField ? mdiField->GetValue() : wxString();
}

ControlState MachinePanel::State(int32_t code) const
{
    const View* view = ViewOfCode(code);
    if (!view)
        return ControlState();
    ControlState state = view->state;
    state.enabled = view->widget && view->widget->IsEnabled();
    state.shown = state.value;
    if (view->row->widget == Widget::Entry && !static_cast<wxTextCtrl*>(view->lamp)->GetValue().ToCDouble(&state.shown))
        state.shown = std::nan("");
    else if (view->row->widget == Widget::Toggle)
        state.shown = static_cast<wxCheckBox*>(view->widget)->GetValue() ? 1.0 : 0.0;
    return state;
}
