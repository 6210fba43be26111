#include <optional>

#include <wx/intl.h>

#include "commands/drive_reset.h"
#include "commands/cancel_token.h"
#include "controller/cnc_vocabulary.h"

namespace {
enum class ResetStep { Nothing, Abort, ResetThenEnable, Enable };

struct StateStep {
    int32_t first, last;
    ResetStep step;
};

// What the reset button does in each controller state: abort what runs,
// leave the states where nothing can be enabled, and otherwise bring the
// drives up, after a reset where the controller needs one first. The states
// 0, 1, 20 and 21 matter to this table alone. Every state without a row,
// negative numbers too, takes the enable sequence.
const StateStep kStepByState[] = {
    {0, 1, ResetStep::Nothing},
    {CncState::FirstFault, CncState::LastFault, ResetStep::ResetThenEnable},
    {CncState::JobRunning, CncState::LastRunning, ResetStep::Abort},
    {CncState::FirstInterrupted, CncState::Paused, ResetStep::ResetThenEnable},
    {CncState::Tracking, CncState::Tracking, ResetStep::ResetThenEnable},
    {CncState::Moving, 20, ResetStep::Abort},
    {21, 21, ResetStep::ResetThenEnable},
};

ResetStep StepForState(int32_t state)
{
    for (const StateStep& row : kStepByState) {
        if (state >= row.first && state <= row.last)
            return row.step;
    }
    return ResetStep::Enable;
}

bool DrivesEnabled(const CncApi& cnc)
{
    return cnc.CncGetInput(CncIo::Drives) == 1;
}

// Brings the drives up; the status text to show then, none when they were
// up already.
std::optional<wxString> EnableDrives(const CncApi& cnc)
{
    if (DrivesEnabled(cnc)) {
        cnc.CncSetOutput(CncIo::Drives, 0);
        return std::nullopt;
    }
    cnc.CncReset();
    if (!DrivesEnabled(cnc))
        return wxGetTranslation("Drives NOT enabled.");
    if (cnc.CncGetAllAxesHomed() != 0)
        return wxGetTranslation("Drives enabled.");
    return wxGetTranslation("Drives enabled.") + " " + wxGetTranslation("Not homed.");
}
}  // namespace

void DriveReset::ResetAndEnable(const CancelToken& run)
{
    const CncApi* cnc = link.Cnc();
    if (!cnc)
        return;
    // The gate may have opened the link, and a stop inside its notification
    // shows its own text, which the clearing would erase.
    if (!run.Silenced()) {
        panel.ShowMessage(wxEmptyString);
        // Clearing the text is a host request; a poll inside it may have
        // released the library.
        if (!(cnc = link.Cnc()))
            return;
    }
    const int32_t state = cnc->CncGetState();
    if (cnc->CncGetEMStopActive() != 0)
        return;
    switch (StepForState(state)) {
    case ResetStep::Nothing:
        return;
    case ResetStep::Abort:
        cnc->CncAbortJob();
        return;
    case ResetStep::ResetThenEnable:
        cnc->CncReset();
        cnc->CncSetOutput(CncIo::Drives, 0);
        break;
    case ResetStep::Enable:
        break;
    }
    // The reset is a stop, and what it sent stands; bringing the drives up is
    // a command, which a later stop ends.
    if (run.Cancelled())
        return;
    if (const std::optional<wxString> message = EnableDrives(*cnc))
        panel.ShowMessage(*message);
}
