// The host core library's tool classes, as far as the machine plug-in uses
// them: a name, a number, a diameter with dirty flags on round tools and a
// length on rotary tools, all carrying wxWidgets run-time class information.
#pragma once

#include <wx/object.h>
#include <wx/string.h>

#include <hostcore/grow_array.h>
#include <hostcore/hostcore_api.h>

class HOSTCORE_API NameValue {
public:
    operator wxString() const { return text; }
    void Set(const wxString& value) { text = value; }

private:
    wxString text;
};

class HOSTCORE_API FloatValue {
public:
    double GetFloat(bool /*resolved*/) const { return value; }
    void SetFromFloat(double newValue) { value = newValue; }

private:
    double value = 0.0;
};

class HOSTCORE_API ToolBase : public wxObject {
public:
    ToolBase() = default;
    ToolBase(int toolNumber, const wxString& toolName);

    NameValue name;
    int number = 0;

    wxDECLARE_DYNAMIC_CLASS(ToolBase);
};

class HOSTCORE_API RoundTool : public ToolBase {
public:
    RoundTool() = default;
    RoundTool(int toolNumber, const wxString& toolName, double toolDiameter);

    FloatValue diameter;
    int dirtyFlags = 0;

    wxDECLARE_DYNAMIC_CLASS(RoundTool);
};

class HOSTCORE_API RotaryTool : public RoundTool {
public:
    RotaryTool() = default;
    RotaryTool(int toolNumber, const wxString& toolName, double toolDiameter, double toolLength);

    FloatValue length;

    wxDECLARE_DYNAMIC_CLASS(RotaryTool);
};

template <>
HOSTCORE_API const char* GrowArrayIndexFunction<ToolBase>();

class HOSTCORE_API Tools {
public:
    Tools();
    ToolBase* GetTool(int number) const;
    const GrowArrayNoNew<ToolBase>& List() const { return list; }
    GrowArrayNoNew<ToolBase>& List() { return list; }

private:
    GrowArrayNoNew<ToolBase> list;
};
