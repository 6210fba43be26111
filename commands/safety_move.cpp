#include <cmath>
#include <cstring>

#include <wx/defs.h>
#include <wx/intl.h>

#include "controller/cnc_vocabulary.h"
#include "plugin/korvex.h"
#include "plugin/ui_seam.h"

namespace {
const double kSpeedFactor = 0.2;
const unsigned long kWaitStepMs = 50;
// How far an axis may have gone from where the plan was made while the box
// was open: well above the standstill jitter of a servo-driven axis, which
// must not block a resume, and well below any move made at a console.
const double kStandstillTolerance = 0.01;

// Marks the safety move as running, and not yet halted, for as long as it is
// in scope, so that the commands the host sends while it waits can tell.
class RunningMark {
public:
    explicit RunningMark(SafetyMoveState& marked) : move(marked) { move.running = true; move.halted = false; }
    ~RunningMark() { move.running = false; move.halted = false; }
    RunningMark(const RunningMark&) = delete;
    RunningMark& operator=(const RunningMark&) = delete;

private:
    SafetyMoveState& move;
};

// The controller session the sequence was planned in: the binding of the
// controller's library and the link opened through it.
struct Session {
    uint32_t binding;
    uint32_t link;
};

Session CurrentSession(const Korvex& korvex)
{
    return {korvex.binding.library.Generation(), korvex.link.session};
}

// The controller for the sequence's next call after control came back from
// the host, or null when the sequence has to end: a nested command or the
// host's quitting halted it, or the library it began with was released. A
// library bound again, or a link opened again, meanwhile is a new controller
// session, which the pause record, positions and outputs copied from the old
// one do not describe.
const CncApi* SameSession(const Korvex& korvex, const Session& session)
{
    const Session now = CurrentSession(korvex);
    if (korvex.safetyMove.halted || now.binding != session.binding || now.link != session.link)
        return nullptr;
    return korvex.Cnc();
}

// Shows the planned path in the host's 3-D view for as long as it is in
// scope; the host is asked to redraw as it appears and as it goes.
class ShownPath {
public:
    ShownPath(SafetyPath& drawnPath, const SafetyPath& plan) : drawn(drawnPath)
    {
        drawn = plan;
        drawn.shown = true;
        Redraw();
    }
    ~ShownPath()
    {
        drawn = SafetyPath();
        Redraw();
    }
    ShownPath(const ShownPath&) = delete;
    ShownPath& operator=(const ShownPath&) = delete;

private:
    static void Redraw()
    {
        if (pluginBase)
            pluginBase->Redraw();
    }
    SafetyPath& drawn;
};

// The return in work coordinates: X and Y less the origin offset, Z less the
// tool's and the origin's Z offsets, as the box shows them.
SafetyPath PlannedPath(const CncAxisValues& current, const CncAxisValues& back, const CncAxisValues& origin,
                       double zOffset, bool xyDiffers)
{
    SafetyPath path;
    path.lifts = xyDiffers;
    path.from[0] = current.x - origin.x;
    path.from[1] = current.y - origin.y;
    path.from[2] = current.z - zOffset;
    path.resume[0] = back.x - origin.x;
    path.resume[1] = back.y - origin.y;
    path.resume[2] = back.z - zOffset;
    path.zOffset = zOffset;
    return path;
}

bool SamePosition(const CncAxisValues& a, const CncAxisValues& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// An axis that had no reading before and has none now has not moved.
bool AxisMoved(double before, double now)
{
    if (std::isnan(before) || std::isnan(now))
        return std::isnan(before) != std::isnan(now);
    return std::fabs(now - before) > kStandstillTolerance;
}

bool MachineMoved(const CncAxisValues& before, const CncAxisValues& now)
{
    for (double CncAxisValues::*axis : kCncAxisMembers) {
        if (AxisMoved(before.*axis, now.*axis))
            return true;
    }
    return false;
}

// The box handed control to the host, and the machine may have changed
// meanwhile: a jog at the controller's own console, an emergency stop, a
// reset, the job running again. The plan holds only while the job still
// stands interrupted, the machine where the plan was made and the pause
// record as it was read.
bool MachineAsPlanned(Korvex& korvex, const CncApi& cnc, const CncPauseStatus& pause, const CncAxisValues& position)
{
    if (!CncState::IsInterrupted(cnc.CncGetState()))
        return false;
    if (MachineMoved(position, cnc.CncGetMachinePosition())) {
        korvex.ShowMessage(wxGetTranslation(
            "The machine moved while the safety move was waiting for confirmation. Press Start again."));
        return false;
    }
    const CncPauseStatus* now = cnc.CncGetPauseStatus();
    return SamePosition(now->pausePosition, pause.pausePosition) && now->resumeAllowed == pause.resumeAllowed;
}

wxString MovePlan(const SafetyPath& path, double safeZ)
{
    wxString text = wxGetTranslation("The machine move sequence will be:\n");
    if (path.lifts) {
        text += wxString::Format(wxGetTranslation("Z to %.3f\n"), safeZ - path.zOffset);
        text += wxString::Format(wxGetTranslation("X,Y to %.3f, %.3f\n"), path.resume[0], path.resume[1]);
    }
    text += wxString::Format(wxGetTranslation("Z to %.3f\n"), path.resume[2]);
    return text;
}

// Sends one move of the sequence; false when the sequence has to end.
bool MoveTo(const Korvex& korvex, const Session& session, const CncAxisValues& target)
{
    const CncApi* cnc = SameSession(korvex, session);
    if (!cnc)
        return false;
    CncAxisFlags allAxes = kCncAllAxes;
    cnc->CncMoveTo(target, &allAxes, kSpeedFactor);
    return true;
}

// Waits while the controller moves; true when the move ended at rest in the
// interrupted job, where the sequence goes on from.
bool WaitForMove(const Korvex& korvex, const Session& session)
{
    for (;;) {
        Ui().Sleep(kWaitStepMs);
        Ui().Yield();
        // What ran during the yield may have halted the sequence or dropped
        // the link; the wait then ends at once, whatever the state.
        const CncApi* cnc = SameSession(korvex, session);
        if (!cnc)
            return false;
        const int32_t state = cnc->CncGetState();
        if (state != CncState::Moving)
            return state == CncState::Paused;
    }
}
}  // namespace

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

    const Session session = CurrentSession(*this);
    RunningMark running(safetyMove);
    safetyMove.SeeZ(current.z);
    safetyMove.SeeZ(back.z);
    const bool xyDiffers = current.x != back.x || current.y != back.y;
    const SafetyPath path = PlannedPath(current, back, origin, zOffset, xyDiffers);
    const wxString plan = MovePlan(path, safetyMove.safeZ);
    // The path shows in the host's view with the box and until the sequence ends.
    const ShownPath shown(safetyMove.path, path);
    // The redraw handed control to the host.
    if (!SameSession(*this, session))
        return false;
    if (Ui().MessageBox(plan, wxGetTranslation("Safety move"), wxOK | wxCANCEL | wxICON_QUESTION) != wxOK)
        return false;
    // The dialog let the host run: a stop, a dropped link or a new session
    // ends the sequence even after OK, and so does a machine that is no
    // longer as the plan found it.
    cnc = SameSession(*this, session);
    if (!cnc || !MachineAsPlanned(*this, *cnc, pause, current))
        return false;

    // Polls during the dialog may have raised safeZ; the lift takes its
    // value now, not the one shown.
    CncAxisValues target = current;
    if (xyDiffers) {
        target.z = safetyMove.safeZ;
        if (!MoveTo(*this, session, target))
            return false;
    }
    if (!WaitForMove(*this, session))
        return false;

    cnc = SameSession(*this, session);
    if (!cnc)
        return false;
    cnc->CncSetOutput(CncIo::Output5, pause.output5);
    cnc->CncSetOutput(CncIo::Output4, pause.output4);
    cnc->CncSetOutput(CncIo::Spindle, pause.output3);

    target.x = back.x;
    target.y = back.y;
    target.a = back.a;
    target.b = back.b;
    target.c = back.c;
    if (!MoveTo(*this, session, target) || !WaitForMove(*this, session))
        return false;
    target.z = back.z;
    return MoveTo(*this, session, target) && WaitForMove(*this, session);
}
