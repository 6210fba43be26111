#include <cstring>

#include <wx/defs.h>
#include <wx/intl.h>

#include "plugin/korvex.h"
#include "plugin/ui_seam.h"

namespace {
const int32_t kStateMoving = 19;
const int32_t kStateInterrupted = 12;
const double kSpeedFactor = 0.2;
const unsigned long kWaitStepMs = 50;

// Marks the safety move as running for as long as it is in scope, so that the
// commands the host sends while it waits can tell.
class RunningMark {
public:
    explicit RunningMark(bool& running) : flag(running) { flag = true; }
    ~RunningMark() { flag = false; }
    RunningMark(const RunningMark&) = delete;
    RunningMark& operator=(const RunningMark&) = delete;

private:
    bool& flag;
};

bool SamePosition(const CncAxisValues& a, const CncAxisValues& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

wxString MovePlan(bool xyDiffers, double liftZ, double x, double y, double lowerZ)
{
    wxString text = wxGetTranslation("The machine move sequence will be:\n");
    if (xyDiffers) {
        text += wxString::Format(wxGetTranslation("Z to %.3f\n"), liftZ);
        text += wxString::Format(wxGetTranslation("X,Y to %.3f, %.3f\n"), x, y);
    }
    text += wxString::Format(wxGetTranslation("Z to %.3f\n"), lowerZ);
    return text;
}

// Sends one move of the sequence; false when the library has gone meanwhile.
bool MoveTo(const Korvex& korvex, const CncAxisValues& target)
{
    const CncApi* cnc = korvex.Cnc();
    if (!cnc)
        return false;
    CncAxisFlags allAxes = {{1, 1, 1, 1, 1, 1}};
    cnc->CncMoveTo(target, &allAxes, kSpeedFactor);
    return true;
}
}  // namespace

bool Korvex::WaitForMove()
{
    for (;;) {
        Ui().Sleep(kWaitStepMs);
        Ui().Yield();
        // A poll run during the yield may have dropped the link.
        const CncApi* cnc = Cnc();
        if (!cnc)
            return false;
        const int32_t state = cnc->CncGetState();
        if (state != kStateMoving)
            return state == kStateInterrupted;
    }
}

bool Korvex::SafetyMove()
{
    const CncApi* cnc = Cnc();
    if (!cnc)
        return false;
    // A stop for a manual tool change leaves the tool where the job wants it.
    if (cnc->CncGetPauseStatus()->toolChange != 0)
        return true;
    const CncPauseStatus pause = *cnc->CncGetPauseStatus();
    if (pause.resumeAllowed == 0)
        return false;
    const CncAxisValues origin = cnc->CncGetActualOriginOffset();
    const double zOffset = cnc->CncGetActualToolZOffset() + origin.z;
    const CncAxisValues current = cnc->CncGetMachinePosition();
    const CncAxisValues& back = pause.pausePosition;
    if (SamePosition(current, back))
        return true;

    RunningMark running(safetyMoveRunning);
    if (current.z > safeZ)
        safeZ = current.z;
    if (back.z > safeZ)
        safeZ = back.z;
    const bool xyDiffers = current.x != back.x || current.y != back.y;
    const wxString plan = MovePlan(xyDiffers, safeZ - zOffset, back.x - origin.x, back.y - origin.y, back.z - zOffset);
    if (Ui().MessageBox(plan, wxGetTranslation("Safety move"), wxOK | wxCANCEL | wxICON_QUESTION) != wxOK)
        return false;
    // The dialog let the host run; a poll may have dropped the link.
    if (!Cnc())
        return false;

    // Polls during the dialog may have raised safeZ; the lift takes its
    // value now, not the one shown.
    CncAxisValues target = current;
    if (xyDiffers) {
        target.z = safeZ;
        if (!MoveTo(*this, target))
            return false;
    }
    if (!WaitForMove())
        return false;

    cnc = Cnc();
    if (!cnc)
        return false;
    cnc->CncSetOutput(5, pause.output5);
    cnc->CncSetOutput(4, pause.output4);
    cnc->CncSetOutput(3, pause.output3);

    target.x = back.x;
    target.y = back.y;
    target.a = back.a;
    target.b = back.b;
    target.c = back.c;
    if (!MoveTo(*this, target) || !WaitForMove())
        return false;
    target.z = back.z;
    return MoveTo(*this, target) && WaitForMove();
}
