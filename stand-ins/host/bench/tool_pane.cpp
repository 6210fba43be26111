#include "stand-ins/host/bench/tool_pane.h"

#include <cmath>

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <hostcore/parts.h>

#include "stand-ins/host/bench/panel_log.h"

namespace {
RoundTool* AsRound(ToolBase* tool)
{
    return tool && tool->IsKindOf(wxCLASSINFO(RoundTool)) ? static_cast<RoundTool*>(tool) : nullptr;
}

RotaryTool* AsRotary(ToolBase* tool)
{
    return tool && tool->IsKindOf(wxCLASSINFO(RotaryTool)) ? static_cast<RotaryTool*>(tool) : nullptr;
}

wxString Number(double value)
{
    return std::isnan(value) ? wxString() : wxString::Format("%.3f", value);
}

int IndexOf(int number)
{
    const GrowArrayNoNew<ToolBase>& tools = Parts::Get().GetTools().List();
    for (int i = 0; i < tools.Count(); ++i)
        if (tools[i]->number == number)
            return i;
    return -1;
}
}  // namespace

ToolPane::ToolPane(wxWindow* parent, PanelLog& panelLog) : wxPanel(parent), log(panelLog)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, "Host tools"));
    list = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxSize(330, 110), wxLC_REPORT | wxLC_SINGLE_SEL);
    list->AppendColumn("T", wxLIST_FORMAT_LEFT, 30);
    list->AppendColumn("Name", wxLIST_FORMAT_LEFT, 140);
    list->AppendColumn("Dia", wxLIST_FORMAT_RIGHT, 70);
    list->AppendColumn("Len", wxLIST_FORMAT_RIGHT, 70);
    sizer->Add(list, 1, wxEXPAND);
    auto* fields = new wxBoxSizer(wxHORIZONTAL);
    numberField = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(36, -1));
    nameField = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(110, -1));
    diameterField = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(56, -1));
    lengthField = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(56, -1));
    for (wxTextCtrl* field : {numberField, nameField, diameterField, lengthField})
        fields->Add(field, 0, wxRIGHT, 2);
    auto* apply = new wxButton(this, wxID_ANY, "Set", wxDefaultPosition, wxSize(44, -1));
    auto* remove = new wxButton(this, wxID_ANY, "Del", wxDefaultPosition, wxSize(44, -1));
    apply->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnApply(); });
    remove->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRemove(); });
    fields->Add(apply);
    fields->Add(remove);
    sizer->Add(fields, 0, wxTOP, 2);
    list->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& event) {
        numberField->ChangeValue(list->GetItemText(event.GetIndex(), 0));
        nameField->ChangeValue(list->GetItemText(event.GetIndex(), 1));
        diameterField->ChangeValue(list->GetItemText(event.GetIndex(), 2));
        lengthField->ChangeValue(list->GetItemText(event.GetIndex(), 3));
    });
    SetSizer(sizer);
    Fill();
}

void ToolPane::AddStandardTools()
{
    GrowArrayNoNew<ToolBase>& tools = Parts::Get().GetTools().List();
    if (tools.Count() > 0)
        return;
    auto* flat = new RoundTool(1, "Flat end mill 6 mm", 6.0);
    flat->dirtyFlags = 0x1;
    tools.Add(flat);
    auto* ball = new RotaryTool(2, "Ball nose 3 mm", 3.0, 25.0);
    ball->dirtyFlags = 0x4;
    tools.Add(ball);
    tools.Add(new RotaryTool(3, "Drill 2.5 mm", 2.5, 40.0));
}

void ToolPane::Fill()
{
    list->DeleteAllItems();
    shown.clear();
    const GrowArrayNoNew<ToolBase>& tools = Parts::Get().GetTools().List();
    for (int i = 0; i < tools.Count(); ++i) {
        RoundTool* round = AsRound(tools[i]);
        RotaryTool* rotary = AsRotary(tools[i]);
        const double diameter = round ? round->diameter.GetFloat(true) : std::nan("");
        const double length = rotary ? rotary->length.GetFloat(true) : std::nan("");
        const long item = list->InsertItem(i, wxString::Format("%d", tools[i]->number));
        list->SetItem(item, 1, static_cast<wxString>(tools[i]->name));
        list->SetItem(item, 2, Number(diameter));
        list->SetItem(item, 3, Number(length));
        shown[tools[i]->number] = {diameter, length};
    }
}

void ToolPane::Sync()
{
    const std::map<int, Shown> before = shown;
    const std::vector<Parts::DirtyCall>& dirty = Parts::Get().dirtyCalls;
    bool changed = dirty.size() != dirtyCallsSeen;
    for (size_t i = dirtyCallsSeen; i < dirty.size(); ++i)
        log.Line(wxString::Format("host: parts marked dirty, flags 0x%x", dirty[i].flags));
    dirtyCallsSeen = dirty.size();
    const GrowArrayNoNew<ToolBase>& tools = Parts::Get().GetTools().List();
    for (int i = 0; i < tools.Count(); ++i) {
        const auto old = before.find(tools[i]->number);
        RoundTool* round = AsRound(tools[i]);
        RotaryTool* rotary = AsRotary(tools[i]);
        if (old == before.end())
            continue;
        if (round && round->diameter.GetFloat(true) != old->second.diameter) {
            log.Line(wxString::Format("host tool %d: diameter %.3f -> %.3f", tools[i]->number,
                                      old->second.diameter, round->diameter.GetFloat(true)));
            changed = true;
        }
        if (rotary && rotary->length.GetFloat(true) != old->second.length) {
            log.Line(wxString::Format("host tool %d: length %.3f -> %.3f", tools[i]->number,
                                      old->second.length, rotary->length.GetFloat(true)));
            changed = true;
        }
    }
    if (changed)
        Fill();
}

wxString ToolPane::SetTool(int number, const wxString& name, double diameter, double length)
{
    if (number < 0)
        return "a tool number is not negative";
    GrowArrayNoNew<ToolBase>& tools = Parts::Get().GetTools().List();
    const int index = IndexOf(number);
    ToolBase* tool = std::isnan(length) ? static_cast<ToolBase*>(new RoundTool(number, name, diameter))
                                        : new RotaryTool(number, name, diameter, length);
    if (index >= 0) {
        // The list owns its tools; the old one goes, the new one takes its place.
        AsRound(tool)->dirtyFlags = AsRound(tools[index]) ? AsRound(tools[index])->dirtyFlags : 0;
        delete tools.elements[index];
        tools.elements[index] = tool;
    } else {
        tools.Add(tool);
    }
    log.Line(wxString::Format("host: tool %d set to \"%s\", diameter %.3f%s", number, name, diameter,
                              std::isnan(length) ? wxString() : wxString::Format(", length %.3f", length)));
    Fill();
    return wxString();
}

wxString ToolPane::RemoveTool(int number)
{
    GrowArrayNoNew<ToolBase>& tools = Parts::Get().GetTools().List();
    const int index = IndexOf(number);
    if (index < 0)
        return wxString::Format("the host has no tool %d", number);
    delete tools.elements[index];
    for (int i = index; i + 1 < tools.Count(); ++i)
        tools.elements[i] = tools.elements[i + 1];
    --tools.pCount;
    log.Line(wxString::Format("host: tool %d removed", number));
    Fill();
    return wxString();
}

void ToolPane::OnApply()
{
    long number = 0;
    double diameter = 0.0, length = std::nan("");
    if (!numberField->GetValue().ToLong(&number) || !diameterField->GetValue().ToCDouble(&diameter))
        return;
    if (!lengthField->GetValue().empty() && !lengthField->GetValue().ToCDouble(&length))
        return;
    SetTool(static_cast<int>(number), nameField->GetValue(), diameter, length);
}

void ToolPane::OnRemove()
{
    long number = 0;
    if (numberField->GetValue().ToLong(&number))
        RemoveTool(static_cast<int>(number));
}
