// The resume safety move: before an interrupted job resumes, the tool goes
// back to where it stopped by way of a safe height, once the machinist has
// confirmed the plan; meanwhile it holds back what would move the machine.
#pragma once

#include <cstdint>

#include "commands/safety_path_plan.h"
#include "controller/cnc_api.h"
#include "controller/controller_link.h"
#include "job/job_heights.h"
#include "plugin/control_codes.h"
#include "plugin/host_panel.h"

// What the machinist or the host may ask for while the safety move runs.
enum class SafetyMoveAsk : uint8_t { Command, Start, JogPress, MdiLine, PostBegin, PostEnd };

class ResumeSafetyMove {
public:
    // Marks the safety move as running, and not yet halted, for as long as it
    // is in scope, so that the commands the host sends while it waits can tell.
    class RunningMark {
    public:
        explicit RunningMark(ResumeSafetyMove& marked) : move(marked) { move.running = true; move.halted = false; }
        ~RunningMark() { move.running = false; move.halted = false; }
        RunningMark(const RunningMark&) = delete;
        RunningMark& operator=(const RunningMark&) = delete;

    private:
        ResumeSafetyMove& move;
    };

    ResumeSafetyMove(ControllerLink& controllerLink, HostPanel& hostPanel)
        : link(controllerLink), panel(hostPanel)
    {
    }
    ResumeSafetyMove(const ResumeSafetyMove&) = delete;
    ResumeSafetyMove& operator=(const ResumeSafetyMove&) = delete;

    // [host] Plans the return, asks the machinist and makes it; true when the
    // job may resume. It hands control to the host in its box and its waits.
    bool SafetyMove();

    // Whether the running sequence holds `ask` back (a command by its code's row): a start,
    // a jog press or an MDI line would move the machine anywhere, the post's loads replace
    // the job being resumed, and the held codes shift what it returns to.
    bool Holds(SafetyMoveAsk ask, int32_t code = 0) const
    {
        return running && (ask != SafetyMoveAsk::Command || RowOfCode(code).safetyMove == DuringSafetyMove::Held);
    }
    // A stop, pause, reset or rewind while it runs, a dropped link, or the host
    // quitting: it ends at its next step, with no output, move or resume.
    void Halt() { halted = halted || running; }

    void SeeZ(double z) { safeZ = z > safeZ ? z : safeZ; }  // a machine Z read by the poll or the sequence
    void JobStarted() { safeZ = kNoHeight; }  // the heights of the job before no longer count
    // A post hook handed the controller another job, or a new link opened to
    // a controller that may hold one.
    void ForgetJob() { job = JobHeights(); }
    // The heights of the job the post loaded.
    void LoadedJob(const JobHeights& heights) { job = heights; }

    bool Running() const { return running; }
    bool Halted() const { return halted; }
    // The highest machine Z seen since the job started; the lift goes at least this high.
    double SafeZ() const { return safeZ; }
    // The planned return, drawn while the sequence runs.
    const SafetyPath& Path() const { return path; }

private:
    // The controller session the sequence was planned in: the binding of the
    // controller's library and the link opened through it.
    struct PlanSession {
        uint32_t binding;
        uint32_t link;
    };
    class ShownPath;

    PlanSession CurrentSession() const { return {link.Generation(), link.Session()}; }
    const CncApi* SameSession(const PlanSession& session) const;
    bool MoveTo(const PlanSession& session, const CncAxisValues& target);
    bool WaitForMove(const PlanSession& session, const CncAxisValues& target, CncAxisValues& standing);

    ControllerLink& link;  // its moves are noted as motion
    HostPanel& panel;

    double safeZ = kNoHeight;
    bool running = false;  // the sequence is under way, nested in the host's calls
    bool halted = false;   // a halt came while it ran: it ends at its next step
    SafetyPath path;       // shown while the sequence runs
    JobHeights job;        // the heights of the job the controller holds, where known
};
