// The resume safety move: before an interrupted job resumes, the tool goes
// back to where it stopped by way of a safe height, once the machinist has
// confirmed the plan; meanwhile it holds back what would move the machine.
#pragma once

#include <cstdint>

#include "common/control_codes.h"
#include "common/posted_job_heights.h"
#include "common/safety_path_plan.h"
#include "controller/cnc_api.h"
#include "controller/controller_link.h"
#include "host/host_panel.h"

// What the sequence's plan was made from, read before the box.
struct PlanReadings;

// What the machinist or the host may ask for while the safety move runs.
enum class SafetyMoveAsk : uint8_t { Command, Start, JogPress, MdiLine, PostBegin, PostEnd };

class ResumeSafetyMove {
public:
    // Marks the safety move as running, and not yet halted, for as long as it
    // is in scope, so that the commands the host sends while it waits can tell.
    class RunningMark {
    public:
        explicit RunningMark(ResumeSafetyMove& marked) : move(marked) { Clear(true); }
        ~RunningMark() { Clear(false); }
        RunningMark(const RunningMark&) = delete;
        RunningMark& operator=(const RunningMark&) = delete;

    private:
        void Clear(bool runs)
        {
            move.running = runs;
            move.halted = move.lost = false;
        }
        ResumeSafetyMove& move;
    };

    // The sequence's box or one of its waits, the innermost hand-back under
    // way: `id` counts them (0 none), `opening` is the link opening it began
    // inside (0 none). A poll there runs in full, whatever the sequence
    // itself was nested in; a poll or a link opening that began inside it
    // is innermost in turn.
    struct HandBack {
        uint32_t id = 0;
        uint32_t opening = 0;
    };

    ResumeSafetyMove(ControllerLink& controllerLink, HostPanel& hostPanel)
        : link(controllerLink), panel(hostPanel)
    {
    }
    ResumeSafetyMove(const ResumeSafetyMove&) = delete;
    ResumeSafetyMove& operator=(const ResumeSafetyMove&) = delete;

    // [host] Plans the return, asks the machinist and makes it; true when the
    // job may resume. It hands control to the host in its box and its waits.
    bool ConfirmAndReturn();

    // Whether the running sequence holds `ask` back (a command by its code's row): a start,
    // a jog press or an MDI line would move the machine anywhere, the post's loads replace
    // the job being resumed, and the held codes shift what it returns to.
    bool Holds(SafetyMoveAsk ask, int32_t code = 0) const
    {
        return running && (ask != SafetyMoveAsk::Command || RowOfCode(code).safetyMove == DuringSafetyMove::Held);
    }
    // A stop, pause, reset or rewind while it runs, or the host quitting: it
    // ends at its next step, with no output, move or resume, and says nothing.
    void Halt() { halted = halted || running; }
    // The link counted closed while it runs: it ends likewise, and says so.
    void LinkLost() { lost = lost || running; }

    void SeeZ(double z) { safeZ = z > safeZ ? z : safeZ; }  // a machine Z read by the poll or the sequence
    void JobStarted() { safeZ = kNoHeight; }  // the heights of the job before no longer count
    // A post hook handed the controller another job, or a new link opened to
    // a controller that may hold one.
    void ForgetJob() { job = JobHeights(); }
    // The heights of the job the post loaded.
    void LoadedJob(const JobHeights& heights) { job = heights; }

    bool Running() const { return running; }
    // A stop or a lost link came while it ran: it ends at its next step.
    bool Halted() const { return halted || lost; }
    // The last call of SafetyMove said why it ended: the Start that made it says nothing more.
    bool SaidWhy() const { return said; }
    // The highest machine Z seen since the job started; the lift goes at least this high.
    double SafeZ() const { return safeZ; }
    // The planned return, drawn while the sequence runs.
    const SafetyPath& Path() const { return path; }
    // The box or wait under way, innermost of the sequence's hand-backs.
    const HandBack& InnermostHandBack() const { return handBack; }
    // [host] Clears the status line of the last leg, if the status still shows it:
    // the sequence has ended, or the job's resume has gone out after it.
    void ClearLegLine();

private:
    // The controller session the sequence was planned in: the binding of the
    // controller's library and the link opened through it.
    struct PlanSession {
        uint32_t binding;
        uint32_t link;
    };
    class ShownPath;
    // Marks the box or a wait as the innermost hand-back for as long as it is in scope.
    class PollsInFull {
    public:
        explicit PollsInFull(ResumeSafetyMove& move)
            : handBack(move.handBack), outer(move.handBack)
        {
            handBack = {++move.handBacks, move.link.OpeningUnderWay()};
        }
        ~PollsInFull() { handBack = outer; }
        PollsInFull(const PollsInFull&) = delete;
        PollsInFull& operator=(const PollsInFull&) = delete;

    private:
        HandBack& handBack;
        HandBack outer;
    };

    PlanSession CurrentSession() const { return {link.Generation(), link.Session()}; }
    // [host] Before each leg the status says where it goes, as the box said it.
    void ShowLegLine(const wxString& line);  // unasked, of the lowest rank
    const CncApi* SameSession(const PlanSession& session) const;
    bool MoveTo(const PlanSession& session, const CncAxisValues& target);
    bool WaitForMove(const PlanSession& session, const CncAxisValues& target, CncAxisValues& standing);
    bool Return(const PlanSession& session, const PlanReadings& plan, const SafetyPath& planned);
    void Refuse(const CncApi& cnc, const wxString& why);
    static wxString LinkLostText();

    ControllerLink& link;  // its moves are noted as motion
    HostPanel& panel;

    double safeZ = kNoHeight;
    bool running = false;  // the sequence is under way, nested in the host's calls
    bool halted = false;   // a halt came while it ran: it ends at its next step
    bool lost = false;     // the link was counted closed while it ran: it ends likewise
    bool said = false;     // SafetyMove, under way or last, has shown why it ended
    uint32_t handBacks = 0;  // the boxes and waits begun
    HandBack handBack;       // the innermost under way
    SafetyPath path;       // shown while the sequence runs
    JobHeights job;        // the heights of the job the controller holds, where known
    wxString legLine;      // ShowLegLine: the status line of the last leg sent, until cleared
};
