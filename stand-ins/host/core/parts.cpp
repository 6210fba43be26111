#include <hostcore/parts.h>

wxIMPLEMENT_DYNAMIC_CLASS(ToolBase, wxObject);
wxIMPLEMENT_DYNAMIC_CLASS(RoundTool, ToolBase);
wxIMPLEMENT_DYNAMIC_CLASS(RotaryTool, RoundTool);

template <>
const char* GrowArrayIndexFunction<ToolBase>()
{
    return "GrowArrayNoNew<class ToolBase>::operator []";
}

ToolBase::ToolBase(int toolNumber, const wxString& toolName) : number(toolNumber)
{
    name.Set(toolName);
}

RoundTool::RoundTool(int toolNumber, const wxString& toolName, double toolDiameter)
    : ToolBase(toolNumber, toolName)
{
    diameter.SetFromFloat(toolDiameter);
}

RotaryTool::RotaryTool(int toolNumber, const wxString& toolName, double toolDiameter, double toolLength)
    : RoundTool(toolNumber, toolName, toolDiameter)
{
    length.SetFromFloat(toolLength);
}

Tools::Tools()
{
    list.owns = true;
}

ToolBase* Tools::GetTool(int number) const
{
    for (int i = 0; i < list.Count(); ++i) {
        if (list[i]->number == number)
            return list[i];
    }
    return nullptr;
}

Parts& Parts::Get()
{
    static Parts parts;
    return parts;
}

void Parts::SetDirty(int flags, bool dirty)
{
    dirtyCalls.push_back({flags, dirty});
}

void Parts::Reset()
{
    tools.List().Clear();
    dirtyCalls.clear();
}
