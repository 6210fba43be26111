#include "commands/safety_move.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <wx/defs.h>
#include <wx/intl.h>

#include "common/ui_seam.h"
#include "controller/cnc_vocabulary.h"

struct PlanReadings {
    CncPauseStatus pause;
    CncAxisValues origin;
    double toolZOffset;
    CncAxisValues position;
};

namespace {
const double kSpeedFactor = 0.2;
const unsigned long kWaitStepMs = 50;
// How far an axis may have gone from where the plan was made while the box
// was open: well above the standstill jitter of a servo-driven axis, which
// must not block a resume, and well below any move made at a console.
const double kStandstillTolerance = 0.01;
// The reads of state 12 at the standing machine after which a move counts
// as refused: a second for the controller to begin it.
const int32_t kReadsBeforeTheMoveBegins = 20;

// The return in work coordinates: X and Y less the origin offset, Z less the
// tool's and the origin's Z offsets, as the box shows them.
SafetyPath PlannedPath(const CncAxisValues& current, const CncAxisValues& back, const CncAxisValues& origin,
                       double zOffset, bool xyDiffers, const JobHeights& job)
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
    path.jobZ = job.MachineZ(zOffset);
    return path;
}

bool SamePosition(const CncAxisValues& a, const CncAxisValues& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// An axis that had no reading before and has none now has not moved. A
// difference of the tolerance itself counts as none, at any coordinate's
// size, however its decimal figures round in binary.
bool AxisMoved(double before, double now)
{
    if (std::isnan(before) || std::isnan(now))
        return std::isnan(before) != std::isnan(now);
    const double size = std::max({1.0, std::fabs(before), std::fabs(now)});
    const double rounding = 4 * std::numeric_limits<double>::epsilon() * size;
    return std::fabs(now - before) > kStandstillTolerance + rounding;
}

bool MachineMoved(const CncAxisValues& before, const CncAxisValues& now)
{
    for (double CncAxisValues::*axis : kCncAxisMembers) {
        if (AxisMoved(before.*axis, now.*axis))
            return true;
    }
    return false;
}

bool SamePause(const CncPauseStatus& before, const CncPauseStatus& now)
{
    return SamePosition(now.pausePosition, before.pausePosition) && now.resumeAllowed == before.resumeAllowed &&
           now.output3 == before.output3 && now.output4 == before.output4 && now.output5 == before.output5;
}

template <typename Refuse>
void StateChangedInTheBox(Refuse refuse)
{
    refuse(wxGetTranslation(
        "The safety move was not made: the controller's state changed while it waited for confirmation."));
}

// [host] The box handed control to the host, and the machine may have changed
// meanwhile: a jog at the controller's own console, an emergency stop, a
// reset, the job running again, a G92 or a tool change. The plan holds only
// while the job still stands interrupted, the machine where the plan was
// made, the pause record as it was read and the offsets, which place the
// lift, as they were. `standing` is where the machine stands now. `refuse`
// says why not.
template <typename Refuse>
bool MachineAsPlanned(const CncApi& cnc, const PlanReadings& plan, CncAxisValues& standing, Refuse refuse)
{
    if (!CncState::IsInterrupted(cnc.CncGetState())) {
        StateChangedInTheBox(refuse);
        return false;
    }
    standing = cnc.CncGetMachinePosition();
    if (MachineMoved(plan.position, standing)) {
        refuse(wxGetTranslation(
            "The machine moved while the safety move was waiting for confirmation. Press Start again."));
        return false;
    }
    const bool same = SamePause(plan.pause, *cnc.CncGetPauseStatus()) &&
                      !MachineMoved(plan.origin, cnc.CncGetActualOriginOffset()) &&
                      !AxisMoved(plan.toolZOffset, cnc.CncGetActualToolZOffset());
    if (!same)
        StateChangedInTheBox(refuse);
    return same;
}

// The lines of the box, one a leg, each ending in a line feed; the status
// shows the same line for the leg under way.
wxString VerticalLeg(double workZ)
{
    return wxString::Format(wxGetTranslation("Z to %.3f\n"), workZ);
}
wxString LegAcross(const SafetyPath& path)
{
    return wxString::Format(wxGetTranslation("X,Y to %.3f, %.3f\n"), path.resume[0], path.resume[1]);
}

wxString MovePlan(const SafetyPath& path, double safeZ)
{
    wxString text = wxGetTranslation("The machine move sequence will be:\n");
    if (path.lifts)
        text += VerticalLeg(path.LiftZ(safeZ) - path.zOffset) + LegAcross(path);
    text += VerticalLeg(path.resume[2]);
    return text;
}
}  // namespace

// Shows the planned path in the host's 3-D view for as long as it is in
// scope; the host is asked to redraw as it appears and as it goes.
class ResumeSafetyMove::ShownPath {
public:
    ShownPath(ResumeSafetyMove& move, const SafetyPath& plan) : drawn(move.path), panel(move.panel)
    {
        drawn = plan;
        drawn.shown = true;
        panel.Redraw();
    }
    ~ShownPath()
    {
        drawn = SafetyPath();
        panel.Redraw();
    }
    ShownPath(const ShownPath&) = delete;
    ShownPath& operator=(const ShownPath&) = delete;

private:
    SafetyPath& drawn;
    HostPanel& panel;
};

void ResumeSafetyMove::ShowLegLine(const wxString& line)
{
    legLine = line;
    legLine.Trim();
    panel.ShowUnasked(StatusRank::SafetyMoveLeg, legLine);
}

void ResumeSafetyMove::ClearLegLine()
{
    if (!legLine.empty())
        panel.ClearOwn(legLine);
    legLine.clear();
}

// The controller for the sequence's next call after control came back from
// the host, or null when the sequence has to end: a nested command or the
// host's quitting halted it, or the library it began with was released. A
// library bound again, or a link opened again, meanwhile is a new controller
// session, which the pause record, positions and outputs copied from the old
// one do not describe.
const CncApi* ResumeSafetyMove::SameSession(const PlanSession& session) const
{
    const PlanSession now = CurrentSession();
    if (halted || lost || now.binding != session.binding || now.link != session.link)
        return nullptr;
    return link.Cnc();
}

// Over a link that the controller's library has closed every read answers
// zeros, which would look like a machine that moved or a state that changed:
// the sequence blames the machine only once the link has answered that it
// stands.
void ResumeSafetyMove::Refuse(const CncApi& cnc, const wxString& why)
{
    said = true;
    panel.ShowMessage(cnc.CncIsServerConnected() != 0 ? why : LinkLostText());
}

wxString ResumeSafetyMove::LinkLostText()
{
    return wxGetTranslation("The safety move stopped: the link to the controller was lost. Nothing more was sent.");
}

// Sends one move of the sequence; false when the sequence has to end.
bool ResumeSafetyMove::MoveTo(const PlanSession& session, const CncAxisValues& target)
{
    const CncApi* cnc = SameSession(session);
    if (!cnc)
        return false;
    CncAxisFlags allAxes = kCncAllAxes;
    link.MotionSent();
    cnc->CncMoveTo(target, &allAxes, kSpeedFactor);
    return true;
}

// [host] Waits while the controller moves; true when the move ended at rest
// in the interrupted job, at `target`, where the sequence goes on from.
// `standing` is where the machine stood as the move was sent, and becomes
// where it arrived. A controller that refuses a move, or has not begun it,
// still reads 12 where the machine stood: the wait gives it some reads to
// begin, and a move that ends anywhere else fails it, so that no leg is sent
// from where the last one did not take the tool.
bool ResumeSafetyMove::WaitForMove(const PlanSession& session, const CncAxisValues& target, CncAxisValues& standing)
{
    bool begun = false;
    int32_t readsStanding = 0;
    for (;;) {
        {
            const PollsInFull within(*this);
            Ui().Sleep(kWaitStepMs);
            Ui().Yield();
        }
        // What ran during the yield may have halted the sequence or dropped
        // the link; the wait then ends at once, whatever the state.
        const CncApi* cnc = SameSession(session);
        if (!cnc)
            return false;
        const int32_t state = cnc->CncGetState();
        if (state == CncState::Moving) {
            begun = true;
            continue;
        }
        if (state != CncState::Paused) {
            Refuse(*cnc, wxGetTranslation("The safety move stopped: the controller's state changed during the move."));
            return false;
        }
        const CncAxisValues now = cnc->CncGetMachinePosition();
        if (!MachineMoved(target, now)) {
            standing = now;
            return true;
        }
        if (!begun && !MachineMoved(standing, now) && ++readsStanding < kReadsBeforeTheMoveBegins)
            continue;
        Refuse(*cnc, wxGetTranslation(
                         "The safety move stopped: the machine did not arrive where the box said. Nothing more was sent."));
        return false;
    }
}

bool ResumeSafetyMove::ConfirmAndReturn()
{
    said = false;
    const CncApi* cnc = link.Cnc();
    if (!cnc)
        return false;
    // A stop for a manual tool change leaves the tool where the job wants it.
    if (cnc->CncGetPauseStatus()->toolChange != 0)
        return true;
    PlanReadings plan;
    plan.pause = *cnc->CncGetPauseStatus();
    const CncPauseStatus& pause = plan.pause;
    if (pause.resumeAllowed == 0)
        return false;
    plan.origin = cnc->CncGetActualOriginOffset();
    plan.toolZOffset = cnc->CncGetActualToolZOffset();
    const double zOffset = plan.toolZOffset + plan.origin.z;
    plan.position = cnc->CncGetMachinePosition();
    const CncAxisValues& current = plan.position;
    const CncAxisValues& back = pause.pausePosition;
    if (SamePosition(current, back))
        return true;

    const PlanSession session = CurrentSession();
    const RunningMark mark(*this);
    SeeZ(current.z);
    SeeZ(back.z);
    const bool xyDiffers = current.x != back.x || current.y != back.y;
    const SafetyPath planned = PlannedPath(current, back, plan.origin, zOffset, xyDiffers, job);
    const wxString text = MovePlan(planned, safeZ);
    bool declined = false;
    const bool made = [&] {
        // The path shows in the host's view with the box and until the sequence ends.
        const ShownPath shown(*this, planned);
        // The redraw handed control to the host.
        if (!SameSession(session))
            return false;
        int answer;
        {
            const PollsInFull within(*this);
            answer = Ui().MessageBox(text, wxGetTranslation("Safety move"), wxOK | wxCANCEL | wxICON_QUESTION);
        }
        if (answer != wxOK) {
            declined = true;
            return false;
        }
        return Return(session, plan, planned);
    }();
    // The path's last redraw handed control to the host too: the job resumes
    // only in the session, and over the link, that the box was confirmed in,
    // and only while the library still holds that link. A stop or the host
    // quitting ended it without a word; a link counted closed, one the
    // library has closed or a new session says so, unless the machinist
    // declined or the sequence said why it ended already.
    if (halted)
        return false;
    if (const CncApi* resumeOver = SameSession(session)) {
        if (!made || resumeOver->CncIsServerConnected() != 0)
            return made;
    }
    if (!declined && !said) {
        said = true;
        panel.ShowMessage(LinkLostText());
    }
    return false;
}

// [host] The confirmed return, leg by leg; false when it ended early.
bool ResumeSafetyMove::Return(const PlanSession& session, const PlanReadings& plan, const SafetyPath& planned)
{
    const CncAxisValues& current = plan.position;
    const CncPauseStatus& pause = plan.pause;
    const CncAxisValues& back = pause.pausePosition;
    const bool xyDiffers = planned.lifts;
    // The dialog let the host run: a stop, a dropped link or a new session
    // ends the sequence even after OK, and so does a machine that is no
    // longer as the plan found it.
    const CncApi* cnc = SameSession(session);
    CncAxisValues standing = current;
    if (!cnc || !MachineAsPlanned(*cnc, plan, standing, [&](const wxString& why) { Refuse(*cnc, why); }))
        return false;

    // A sequence that ends short clears its leg's line; one that arrived
    // leaves it to the resume.
    struct LegLineAtTheEnd {
        ResumeSafetyMove& move;
        bool arrived = false;
        ~LegLineAtTheEnd()
        {
            if (!arrived)
                move.ClearLegLine();
        }
    } legLineAtTheEnd{*this};

    // Polls during the dialog may have raised safeZ; the lift takes its
    // value now, not the one shown.
    CncAxisValues target = current;
    if (xyDiffers) {
        target.z = planned.LiftZ(safeZ);
        ShowLegLine(VerticalLeg(target.z - planned.zOffset));
        if (!MoveTo(session, target))
            return false;
    }
    if (!WaitForMove(session, target, standing))
        return false;

    cnc = SameSession(session);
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
    ShowLegLine(LegAcross(planned));
    if (!MoveTo(session, target) || !WaitForMove(session, target, standing))
        return false;
    target.z = back.z;
    ShowLegLine(VerticalLeg(planned.resume[2]));
    legLineAtTheEnd.arrived = MoveTo(session, target) && WaitForMove(session, target, standing);
    return legLineAtTheEnd.arrived;
}
