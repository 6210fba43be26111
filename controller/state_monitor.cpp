#include <hostcore/parts.h>

#include "controller/cnc_vocabulary.h"
#include "plugin/host_text.h"
#include "plugin/korvex.h"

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

void Korvex::UpdateState()
{
    const CncApi* cnc = Cnc();
    if (!cnc)
        return;
    const int32_t state = cnc->CncGetState();
    if (state == link.lastState)
        return;
    link.lastState = state;
    // The messages below are host requests, and the host may poll inside
    // them. A poll that records a newer state applies that state itself, and
    // this run then leaves everything to it.
    const uint32_t record = ++link.stateRecords;

    if (ShowsStateText(state)) {
        ShowMessage(FromControllerText(cnc->CncGetStateText(state), kStateTextLimit));
        if (record != link.stateRecords)
            return;
    }

    const StateCategory category = CategoryOfState(state);
    if (CncState::IsInterrupted(state)) {
        const bool toolChange = cnc->CncGetPauseStatus()->toolChange != 0;
        if (link.stateCategory != CategoryInterrupted && toolChange) {
            const int32_t number = cnc->CncGetCurrentToolNumber();
            // The host's own tool names it best; the controller's record is
            // the fallback, and past the table there is no name at all.
            wxString name;
            if (ToolBase* tool = Parts::Get().GetTools().GetTool(number))
                name = tool->name;
            else if (number >= 0 && number < kCncToolCount)
                name = FromControllerText(toolSync.toolCache[number].description, kToolDescriptionSize);
            ShowMessage(wxString::Format(wxS("Load tool %i: %s"), number, name));
            if (record != link.stateRecords)
                return;
        }
    }

    if (category == link.stateCategory)
        return;
    link.stateCategory = category;

    for (int32_t index = 0; index < registry.controlCount; ++index) {
        ControlSlot& slot = registry.controls[index];
        const bool enable = IsEnabledIn(slot.kind, category);
        if (enable == slot.enabled)
            continue;
        slot.enabled = enable;
        // Through the plug-in base current now: the host may quit or replace
        // it inside the notification before.
        if (KTPluginBase* host = Host())
            host->Notify(enable ? NotifyEnable : NotifyDisable, index);
        // A poll nested in that notification that applied another category
        // has gone through every control itself.
        if (link.stateCategory != category)
            return;
    }
}
