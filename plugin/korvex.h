// The bridge between the CAM host and the controller: one object for the whole
// loaded library, its state in one group per subsystem (settings, display, state
// monitor, jog, tool sync, safety move, poll, stops), each field noting the operations that
// write it, beside the host's panel and the controller link, which keep their state to
// themselves. Its operations are implemented by subsystem, each in its own folder.
#pragma once

#include <cstdint>

#include <wx/string.h>

#include "controller/cnc_api.h"
#include "controller/cnc_vocabulary.h"
#include "controller/controller_link.h"
#include "controller/poll_cycle.h"
#include "controller/raw_codes_text.h"
#include "job/job_heights.h"
#include "job/job_transfer.h"
#include "plugin/control_registry.h"
#include "plugin/host_events.h"
#include "plugin/host_panel.h"
#include "plugin/plugin_base.h"
#include "plugin/settings.h"
#include "tools/tool_sync.h"

class CommandRun;
class KTPluginBase;

// The directory that holds cncapi.dll, as DllInit received it.
extern wxString apiDirectory;

// What the status poll showed the host last; Poll alone writes it.
struct DisplayedState {
    wxString codesText;     // the G and M codes text last sent to its control
    RawCodesText rawCodes;  // the controller's codes texts as last read
    double workPos[3] = {kUnknownValue, kUnknownValue, kUnknownValue};  // work X, Y, Z, where the marker is drawn
    int32_t lastLine = -1;  // program line last reported to the host; -1 none
};

// The reads a new state needs before the monitor applies it, one after another.
enum class StateRead : uint8_t { None, Text, Pause, ToolNumber, Done };

// What the state monitor saw and applied last, and the reads of a new state
// not yet applied; the poll's ReadState and ApplyState alone write it.
struct MonitorState {
    int32_t lastState = CncState::AssumedAtStart;  // controller state applied last
    StateCategory stateCategory = CategoryNone;    // category last applied to the controls
    // A state that differs from `lastState`, and its reads so far: its text,
    // whether it stopped for a tool change, the tool to load.
    int32_t newState = CncState::AssumedAtStart;
    StateRead reading = StateRead::None;  // the next read; Done once it can be applied
    wxString stateText;
    bool toolChange = false;
    bool prompts = false;  // the tool number was read: the load prompt is shown
    int32_t toolNumber = 0;
};

// The stops: every way of stopping the machine (a code whose row halts the
// safety move) and the host quitting advance the count, in AdvanceStops
// alone. A command notes it when it begins and, once it has changed, sends
// and shows nothing more. A dropped link is no stop.
struct StopState {
    uint32_t count = 0;  // AdvanceStops
};

// How a held axis was started, so that its release stops that same motion.
enum class JogWay : uint8_t { None, Tracking, Command };

// The jog: how it moves, and each axis held.
struct JogState {
    bool stepJog = false;                    // jog by steps instead of continuously
    bool fullJogSpeed = false;               // jog at full speed, whatever the jog speed setting
    double jogVelocity[kCncAxisCount] = {};  // signed jog command of each axis; nonzero while it jogs
    JogWay jogWay[kCncAxisCount] = {};       // how each held axis was started
    bool pressing[kCncAxisCount] = {};       // the dispatcher's press: under way, waiting for its link
    uint32_t releases[kCncAxisCount] = {};   // JogAxis: releases of each axis; a press under way ends at one
    // A start or stop has been sent since the link last opened: if that link
    // closes, the controller may have carried it out unheard, and the next
    // link looks for motion that nobody holds.
    bool sentSinceLinkOpened = false;

    // Forgets every held axis: the controller that ran them is gone.
    void Forget();
};

// The return a safety move has planned, in the work coordinates and with the
// offsets of the figures its box shows. Shown in the host's 3-D view from
// just before the box opens until the sequence ends.
struct SafetyPath {
    bool shown = false;
    bool lifts = false;        // X or Y differs: up to the safe height, across, down; else one vertical leg
    double from[3] = {};       // work X, Y, Z where the tool stands
    double resume[3] = {};     // work X, Y, Z where the job resumes
    double zOffset = 0.0;      // machine Z minus work Z: the lift is drawn at its height minus this
    double jobZ = kNoHeight;   // the highest machine Z of the loaded job, with the box's offsets

    // The lift's machine Z with the safe height at `safeZ`: the job's own
    // height where it lies above every Z seen.
    double LiftZ(double safeZ) const { return jobZ > safeZ ? jobZ : safeZ; }
};

// The resume safety move, and what the machinist or the host may ask for while it runs.
enum class SafetyMoveAsk : uint8_t { Command, Start, JogPress, MdiLine, PostBegin, PostEnd };
struct SafetyMoveState {
    // SeeZ, JobStarted: the highest machine Z seen since the job started; the lift goes at least this high.
    double safeZ = kNoHeight;
    bool running = false;      // the sequence's RunningMark: it is under way, nested in the host's calls
    // Halt, cleared by the RunningMark: a stop, pause, reset or rewind while it
    // runs, or the host quitting, ends it at its next step: no output, move or resume.
    bool halted = false;
    SafetyPath path;  // the planned return, drawn while the sequence runs
    // OnPostEnd: the heights of the job it loaded. ForgetJob: a post hook handed the
    // controller another job, or a new link opened to a controller that may hold one.
    JobHeights job;

    void SeeZ(double z) { safeZ = z > safeZ ? z : safeZ; }  // a machine Z read by the poll or the sequence
    void JobStarted() { safeZ = kNoHeight; }  // the heights of the job before no longer count
    void ForgetJob() { job = JobHeights(); }
    // Whether the running sequence holds `ask` back (a command by its code's row): a start,
    // a jog press or an MDI line would move the machine anywhere, the post's loads replace
    // the job being resumed, and the held codes shift what it returns to.
    bool Holds(SafetyMoveAsk ask, int32_t code = 0) const
    {
        return running && (ask != SafetyMoveAsk::Command || RowOfCode(code).safetyMove == DuringSafetyMove::Held);
    }
    void Halt() { halted = halted || running; }
};

// Operations tagged [host] hand control to the host (a request, a box, a yield), which may drop the
// link, release the library or replace the plug-in base: a caller going on asks Cnc() or Host() again.
class Korvex {
public:
    Korvex();
    ~Korvex();
    Korvex(const Korvex&) = delete;
    Korvex& operator=(const Korvex&) = delete;

    // Lifetime and settings.
    void LoadSettings();   // [host]
    void WriteSettings();  // [host]

    // The host's notifications: registration, the switch, polls, the MDI line and commands.
    int32_t OnNotify(int32_t type, double value);  // [host]

    // [host] Reads the controller within the poll's budget, asks whether the
    // link still stands and only then shows what it read.
    void Poll();

    // Machine commands.
    void OnCommand(int32_t code, double value);  // [host]
    // A way of stopping the machine, or the host quitting: the one place where
    // the stop count advances; a running safety move halts.
    void AdvanceStops();
    // [host] Starts or stops the jog of one axis (0..5 for X..C), direction +1 or -1.
    void JogAxis(int32_t axis, int32_t direction, bool press);
    // Stops each held axis the way it was started, then forgets them.
    void StopJogsAtUnload();
    bool SafetyMove();                           // [host]
    void ResetAndEnable(const CommandRun& run);  // [host] its enable sequence waits on `run`

    // The host's post hooks.
    bool OnPostBegin(intptr_t unused, bool flag) { return jobTransfer.OnPostBegin(unused, flag); }  // [host]
    void OnPostEnd(const char16_t* fileName, bool flag) { jobTransfer.OnPostEnd(fileName, flag); }  // [host]

    // Display overlay.
    void DrawDisplay();

    SettingsState settings;
    HostPanel panel;
    // The binding, the server's link and the commands' gate; its events,
    // wired when the object is made, act on the groups here.
    ControllerLink link;
    DisplayedState displayed;
    MonitorState monitor;
    JogState jog;
    ToolSync toolSync;
    SafetyMoveState safetyMove;
    StopState stops;
    PollState poll;
    JobTransfer jobTransfer;

private:
    // The poll's reads from `from` to `to` (CycleAt positions) shown, with the
    // settings and a new state, while the link of `session` stands. [host]
    void ShowCycle(int32_t from, int32_t to, uint32_t session);
    void PushRead(int32_t at);  // [host] the values of one position of the cycle
    void ApplyState();  // [host] a new state whose reads are all made
    KTPluginBase* Host() const { return pluginBase; }
    // What the link's opening asks of the jog.
    void StopUnheldMotion(const CncApi& cnc);  // commands/jogging.cpp
};
