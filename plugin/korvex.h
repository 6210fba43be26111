// The bridge between the CAM host and the controller: one object for the whole
// loaded library, its state in one group per subsystem (settings, display, state
// monitor, tool sync, safety move, poll), each field noting the operations that
// write it, beside the host's panel, the controller link, the stop count, the jog
// and the drive reset, which keep their state to themselves. Its operations are
// implemented by subsystem, each in its own folder.
#pragma once

#include <cstdint>

#include <wx/string.h>

#include "commands/drive_reset.h"
#include "commands/jogging.h"
#include "commands/stop_count.h"
#include "controller/cnc_api.h"
#include "controller/cnc_vocabulary.h"
#include "controller/controller_link.h"
#include "controller/poll_cycle.h"
#include "controller/raw_codes_text.h"
#include "job/job_heights.h"
#include "plugin/control_registry.h"
#include "plugin/host_events.h"
#include "plugin/host_panel.h"
#include "plugin/plugin_base.h"
#include "plugin/settings.h"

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

// The tool table synchronisation.
struct ToolSyncState {
    // The records are byte-packed; aligned to four bytes, their 32-bit words
    // (which the tool push and monitor compare) stay aligned wherever the
    // group lies in the object.
    alignas(4) CncToolRecord toolCache[kCncToolCount] = {};  // FillToolCache, SyncTools, ApplyMonitoredTool: the tool table
    int32_t toolMonitorIndex = 0;  // ApplyMonitoredTool: the position in the host's tool list it looked at last
    // The tool monitor's read in the poll under way: the position it looks
    // at next, the tool number there (-1: nothing to read), the record read
    // and the cache entry it is compared with.
    struct MonitorRead {
        bool looked = false;  // the monitor ran: the position counts as looked at when the poll shows it
        int32_t position = 0;
        int32_t number = -1;
        CncToolRecord fresh = {};
        CncToolRecord known = {};
    } monitorRead;
};
static_assert(alignof(ToolSyncState) >= alignof(int32_t), "the tool cache's 32-bit words stay aligned");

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
    bool SafetyMove();                           // [host]

    // Tool table synchronisation.
    void SyncTools();  // [host] while a link's tool table is still being read, only says so

    // Job transfer.
    bool OnPostBegin(intptr_t unused, bool flag);         // [host]
    void OnPostEnd(const char16_t* fileName, bool flag);  // [host]
    void RunMdiLine();                                    // [host]

    // Display overlay.
    void DrawDisplay();

    SettingsState settings;
    HostPanel panel;
    // The binding, the server's link and the commands' gate; its events,
    // wired when the object is made, act on the groups here.
    ControllerLink link;
    StopCount stops;
    DisplayedState displayed;
    MonitorState monitor;
    ToolSyncState toolSync;
    SafetyMoveState safetyMove;
    Jogging jog;
    DriveReset driveReset;
    PollState poll;

private:
    // The poll's reads from `from` to `to` (CycleAt positions) shown, with the
    // settings and a new state, while the link of `session` stands. [host]
    void ShowCycle(int32_t from, int32_t to, uint32_t session);
    void PushRead(int32_t at);  // [host] the values of one position of the cycle
    void ApplyState();  // [host] a new state whose reads are all made
    KTPluginBase* Host() const { return pluginBase; }
    // What the link's opening asks of the tool sync.
    void FillToolCache(const CncApi& cnc);  // tools/tool_push.cpp
};
