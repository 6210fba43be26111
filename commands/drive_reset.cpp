#include <wx/intl.h>

#include "plugin/korvex.h"

namespace {
enum class ResetStep { Nothing, Abort, ResetThenEnable, Enable };

// What the reset button does in each controller state: abort what runs,
// leave the states where nothing can be enabled, and otherwise bring the
// drives up, after a reset where the controller needs one first.
ResetStep StepForState(int32_t state)
{
    switch (state) {
    case 0:
    case 1:
        return ResetStep::Nothing;
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 19:
    case 20:
        return ResetStep::Abort;
    case 3:
    case 4:
    case 5:
    case 11:
    case 12:
    case 16:
    case 21:
        return ResetStep::ResetThenEnable;
    default:
        return ResetStep::Enable;
    }
}

bool DrivesEnabled(const CncApi& cnc)
{
    return cnc.CncGetInput(2) == 1;
}

void EnableDrives(Korvex& korvex, const CncApi& cnc)
{
    if (DrivesEnabled(cnc)) {
        cnc.CncSetOutput(2, 0);
        return;
    }
    cnc.CncReset();
    if (!DrivesEnabled(cnc))
        korvex.ShowMessage(wxGetTranslation("Drives NOT enabled."));
    else if (cnc.CncGetAllAxesHomed() != 0)
        korvex.ShowMessage(wxGetTranslation("Drives enabled."));
    else
        korvex.ShowMessage(wxGetTranslation("Drives enabled.") + " " + wxGetTranslation("Not homed."));
}
}  // namespace

void Korvex::ResetAndEnable()
{
    const CncApi* cnc = Cnc();
    if (!cnc)
        return;
    ShowMessage(wxEmptyString);
    // Clearing the text is a host request; a poll inside it may have
    // released the library.
    if (!(cnc = Cnc()))
        return;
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
        cnc->CncSetOutput(2, 0);
        EnableDrives(*this, *cnc);
        return;
    case ResetStep::Enable:
        EnableDrives(*this, *cnc);
        return;
    }
}
