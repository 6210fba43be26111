#include "controller/state_monitor.h"

#include <hostcore/parts.h>

#include "controller/cnc_vocabulary.h"
#include "plugin/host_text.h"

namespace {
// The controller's state texts have no stated size; one longer than this is
// cut rather than read on without end.
constexpr size_t kStateTextLimit = 1024;
// The tool descriptions in the controller's records.
constexpr size_t kToolDescriptionSize = sizeof(CncToolRecord::description);

// The faults and a running job are told with the controller's own text.
bool ShowsStateText(int32_t state)
{
    return CncState::IsFault(state) || state == CncState::JobRunning;
}

// An interrupted job may be a tool-change stop; the load prompt belongs to
// entering its category.
StateCategory CategoryOfState(int32_t state)
{
    if (state < CncState::JobRunning)
        return CategoryIdle;
    if (state <= CncState::LastRunning)
        return CategoryRunning;
    if (CncState::IsInterrupted(state))
        return CategoryInterrupted;
    return CategoryManualMotion;
}
}  // namespace

void ReadState(MonitorState& monitor, const CncApi& cnc)
{
    const int32_t state = cnc.CncGetState();
    if (state == monitor.lastState) {
        monitor.reading = StateRead::None;
        return;
    }
    if (monitor.reading != StateRead::None && state == monitor.newState)
        return;
    monitor.newState = state;
    monitor.prompts = false;
    monitor.reading = ShowsStateText(state)            ? StateRead::Text
                      : CncState::IsInterrupted(state) ? StateRead::Pause
                                                       : StateRead::Done;
}

bool ReadStateDetail(MonitorState& monitor, const CncApi& cnc)
{
    switch (monitor.reading) {
    case StateRead::Text:
        // Taken at once: the text belongs to the controller's library.
        monitor.stateText = FromControllerText(cnc.CncGetStateText(monitor.newState), kStateTextLimit);
        monitor.reading = StateRead::Done;
        return true;
    case StateRead::Pause:
        monitor.toolChange = cnc.CncGetPauseStatus()->toolChange != 0;
        monitor.reading = monitor.stateCategory != CategoryInterrupted && monitor.toolChange ? StateRead::ToolNumber
                                                                                              : StateRead::Done;
        return true;
    case StateRead::ToolNumber:
        monitor.toolNumber = cnc.CncGetCurrentToolNumber();
        monitor.prompts = true;
        monitor.reading = StateRead::Done;
        return true;
    case StateRead::None:
    case StateRead::Done:
        break;
    }
    return false;
}

void Korvex::ApplyState()
{
    if (monitor.reading != StateRead::Done)
        return;
    monitor.reading = StateRead::None;
    const int32_t state = monitor.newState;
    monitor.lastState = state;

    if (ShowsStateText(state))
        panel.ShowMessage(monitor.stateText);
    if (monitor.prompts) {
        const int32_t number = monitor.toolNumber;
        // The host's own tool names it best; the controller's record is
        // the fallback, and past the table there is no name at all.
        wxString name;
        if (ToolBase* tool = Parts::Get().GetTools().GetTool(number))
            name = tool->name;
        else if (number >= 0 && number < kCncToolCount)
            name = FromControllerText(toolSync.CachedTool(number).description, kToolDescriptionSize);
        panel.ShowMessage(wxString::Format(wxS("Load tool %i: %s"), number, name));
    }

    const StateCategory category = CategoryOfState(state);
    if (category == monitor.stateCategory)
        return;
    monitor.stateCategory = category;
    panel.EnableFor(category);
}
