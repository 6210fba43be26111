// The bridge between the CAM host and the controller: one object for the whole
// loaded library, its state in one group per subsystem (settings, jog, tool sync,
// safety move, stops), each field noting the operations that write it, beside the
// host's panel, the controller link, the state monitor and the status poll, which
// keep their state to themselves. Its operations are implemented by subsystem,
// each in its own folder.
#pragma once

#include <cstdint>

#include <wx/string.h>

#include "commands/safety_move.h"
#include "controller/cnc_api.h"
#include "controller/cnc_vocabulary.h"
#include "controller/controller_link.h"
#include "controller/state_monitor.h"
#include "controller/status_poll.h"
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

    // Machine commands.
    void OnCommand(int32_t code, double value);  // [host]
    // A way of stopping the machine, or the host quitting: the one place where
    // the stop count advances; a running safety move halts.
    void AdvanceStops();
    // [host] Starts or stops the jog of one axis (0..5 for X..C), direction +1 or -1.
    void JogAxis(int32_t axis, int32_t direction, bool press);
    // Stops each held axis the way it was started, then forgets them.
    void StopJogsAtUnload();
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
    JogState jog;
    ToolSync toolSync;
    ResumeSafetyMove safetyMove;
    StopState stops;
    StateMonitor monitor;
    StatusPoll poll;
    JobTransfer jobTransfer;

private:
    KTPluginBase* Host() const { return pluginBase; }
    // What the link's opening asks of the jog.
    void StopUnheldMotion(const CncApi& cnc);  // commands/jogging.cpp
};
