#include "monitor/state_monitor.h"


#include "controller/cnc_vocabulary.h"
#include "host/host_panel.h"
#include "host/host_text.h"
#include "host/host_tools.h"
#include "tools/tool_sync.h"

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

int32_t StateMonitor::ReadState(const CncApi& cnc)
{
    const int32_t state = cnc.CncGetState();
    if (state == lastState) {
        reading = StateRead::None;
        return state;
    }
    if (reading != StateRead::None && state == newState)
        return state;
    newState = state;
    prompts = false;
    reading = ShowsStateText(state)            ? StateRead::Text
              : CncState::IsInterrupted(state) ? StateRead::Pause
                                               : StateRead::Done;
    return state;
}

bool StateMonitor::ReadStateDetail(const CncApi& cnc)
{
    switch (reading) {
    case StateRead::Text:
        // Taken at once: the text belongs to the controller's library.
        stateText = FromControllerText(cnc.CncGetStateText(newState), kStateTextLimit);
        reading = StateRead::Done;
        return true;
    case StateRead::Pause:
        toolChange = cnc.CncGetPauseStatus()->toolChange != 0;
        reading = stateCategory != CategoryInterrupted && toolChange ? StateRead::ToolNumber : StateRead::Done;
        return true;
    case StateRead::ToolNumber:
        toolNumber = cnc.CncGetCurrentToolNumber();
        prompts = true;
        reading = StateRead::Done;
        return true;
    case StateRead::None:
    case StateRead::Done:
        break;
    }
    return false;
}

void StateMonitor::ApplyState()
{
    if (reading != StateRead::Done)
        return;
    reading = StateRead::None;
    const int32_t state = newState;
    lastState = state;

    if (ShowsStateText(state))
        panel.ShowUnasked(StatusRank::StateMonitor, stateText);
    if (prompts) {
        const int32_t number = toolNumber;
        // The host's own tool names it best; the controller's record is
        // the fallback once the table is whole, and past the table there is
        // no name at all.
        wxString name;
        if (ToolBase* tool = HostTools().GetTool(number))
            name = tool->name;
        else if (number >= 0 && number < kCncToolCount && toolSync.TableWhole())
            name = FromControllerText(toolSync.CachedTool(number).description, kToolDescriptionSize);
        panel.ShowUnasked(StatusRank::StateMonitor, wxString::Format(wxS("Load tool %i: %s"), number, name));
    }

    const StateCategory category = CategoryOfState(state);
    if (category == stateCategory)
        return;
    stateCategory = category;
    panel.EnableFor(category);
}
