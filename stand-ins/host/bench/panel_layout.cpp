#include "stand-ins/host/bench/panel_layout.h"

#include "common/control_codes.h"

namespace {
const char* const kAxes[6] = {"X", "Y", "Z", "A", "B", "C"};

void AddAxisRow(std::vector<PanelControl>& rows, int32_t first, int step, const wxString& format,
                Widget widget)
{
    for (int axis = 0; axis < 6; ++axis)
        rows.push_back({first + axis * step, wxString::Format(format, kAxes[axis]), widget, "Axes"});
}

std::vector<PanelControl> BuildPanel()
{
    std::vector<PanelControl> rows = {
        {CodeResetDrives, "Reset / enable drives", Widget::Button, "Machine"},
        {CodeHomeAll, "Home all", Widget::Lamp, "Machine"},
        {CodeStart, "Start", Widget::Button, "Machine"},
        {CodePause, "Pause", Widget::Button, "Machine"},
        {CodeStop, "Stop", Widget::Button, "Machine"},
        {CodeRewind, "Rewind", Widget::Button, "Machine"},
        {CodeToggleOutput5, "Output 5", Widget::Toggle, "Machine"},
        {CodeToggleOutput4, "Output 4", Widget::Toggle, "Machine"},
        {CodeSpindle, "Spindle", Widget::Toggle, "Machine"},
    };
    // Six columns, one per axis: jog +, jog -, work, machine, zero, home.
    for (int axis = 0; axis < 6; ++axis)
        rows.push_back({CodeJogFirst + 2 * axis, wxString(kAxes[axis]) + "+", Widget::JogButton, "Axes"});
    for (int axis = 0; axis < 6; ++axis)
        rows.push_back({CodeJogFirst + 2 * axis + 1, wxString(kAxes[axis]) + "-", Widget::JogButton, "Axes"});
    AddAxisRow(rows, CodeWorkPosFirst, 1, "%s work", Widget::Entry);
    AddAxisRow(rows, CodeMachinePosFirst, 1, "%s machine", Widget::Readout);
    AddAxisRow(rows, CodeZeroAxisFirst, 1, "Zero %s", Widget::Button);
    AddAxisRow(rows, CodeHomeAxisFirst, 1, "Home %s", Widget::Lamp);
    const std::vector<PanelControl> rest = {
        {CodeStepJog, "Step jog", Widget::Toggle, "Jog"},
        {CodeFullJogSpeed, "Full jog speed", Widget::Toggle, "Jog"},
        {CodeStepSize, "Step size", Widget::Entry, "Jog"},
        {CodeJogVel, "Jog speed %", Widget::Entry, "Jog"},
        {CodeFeed, "Feed (F)", Widget::Entry, "Feed and spindle"},
        {CodeFeedOverride, "Feed override %", Widget::Entry, "Feed and spindle"},
        {CodeActualFeed, "Actual feed", Widget::Readout, "Feed and spindle"},
        {CodeSpindleSpeed, "Spindle speed (S)", Widget::Entry, "Feed and spindle"},
        {CodeBlockDelete, "Block delete", Widget::Toggle, "Modes"},
        {CodeSingleStep, "Single step", Widget::Toggle, "Modes"},
        {CodeSimulation, "Simulation", Widget::Toggle, "Modes"},
        {CodePushTools, "Send tools", Widget::Button, "Modes"},
        {CodeAutoSync, "Send tools after post", Widget::Toggle, "Modes"},
        {CodeAutoMonitor, "Watch controller tools", Widget::Toggle, "Modes"},
        {CodeEnabledUnlessRunning, "MDI line", Widget::Region, "Status"},
        {CodeEnabledWhenIdleFirst, "Post", Widget::Region, "Status"},
        {CodeEnabledWhenIdleLast, "Tool table", Widget::Region, "Status"},
        {CodeCodesText, "Active codes", Widget::Text, "Status"},
        {CodeStatusText, "Status", Widget::Text, "Status"},
    };
    rows.insert(rows.end(), rest.begin(), rest.end());
    for (int point = 0; point < kShownIoPoints; ++point)
        rows.push_back({point, wxString::Format("%d", point), Widget::Toggle, "I/O"});
    return rows;
}
}  // namespace

const std::vector<PanelControl>& PanelControls()
{
    static const std::vector<PanelControl> rows = BuildPanel();
    return rows;
}

const PanelControl* FindPanelControl(int32_t code)
{
    for (const PanelControl& row : PanelControls())
        if (row.code == code)
            return &row;
    return nullptr;
}

bool IsMotionReadout(int32_t code)
{
    return (code >= CodeWorkPosFirst && code <= CodeWorkPosLast) ||
           (code >= CodeMachinePosFirst && code <= CodeMachinePosLast) || code == CodeActualFeed;
}
