// The bridge between the CAM host and the controller, one object for the whole
// loaded library. It owns the two ports (the host's panel and the controller
// link) and the features built on them, each of which keeps its state to
// itself. It routes the host's events to them, dispatches each command by its
// row in the command table, keeps the settings, and wires the link's moments
// to the features that act on them.
#pragma once

#include <cstdint>

#include <wx/string.h>

#include "commands/drive_reset.h"
#include "commands/jogging.h"
#include "commands/late_command_watch.h"
#include "commands/safety_move.h"
#include "commands/stop_count.h"
#include "common/settings.h"
#include "controller/cnc_api.h"
#include "controller/cnc_vocabulary.h"
#include "controller/controller_link.h"
#include "host/control_registry.h"
#include "host/host_panel.h"
#include "host/plugin_base.h"
#include "job/job_transfer.h"
#include "monitor/state_monitor.h"
#include "monitor/status_poll.h"
#include "plugin/host_events.h"
#include "tools/tool_sync.h"

// Operations tagged [host] hand control to the host (a request, a box, a yield), which may drop the
// link, release the library or replace the plug-in base: a caller going on asks Cnc() or Host() again.
class Korvex {
public:
    Korvex();
    ~Korvex();
    Korvex(const Korvex&) = delete;
    Korvex& operator=(const Korvex&) = delete;

    // Lifetime and settings. DllInit: binds the controller library from
    // `directory` and, once bound, reads the settings.
    bool Initialise(const wxString& directory);  // [host]
    void LoadSettings();   // [host]
    void WriteSettings();  // [host]

    // The host's notifications: registration, the switch, polls, the MDI line and commands.
    int32_t OnNotify(int32_t type, double value);  // [host]

    // Machine commands.
    void OnCommand(int32_t code, double value);  // [host]
    // A way of stopping the machine, or the host quitting: the one place where
    // the stop count advances; a running safety move halts.
    void AdvanceStops();

    // The host's post hooks.
    bool OnPostBegin(intptr_t notRead, bool skip) { return jobTransfer.OnPostBegin(notRead, skip); }  // [host]
    void OnPostEnd(const char16_t* fileName, bool skip) { jobTransfer.OnPostEnd(fileName, skip); }  // [host]

    // Display overlay.
    void DrawDisplay();

private:
    // The tests' one view of the parts below (tests/support/korvex_inside.h).
    friend struct KorvexInside;

    KTPluginBase* Host() const { return pluginBase; }
    // What the link tells the host and what the features do at its moments, wired by name.
    ControllerLink::HostSide LinkHostSide();
    ControllerLink::Events LinkMoments();

    SettingsState settings;
    HostPanel panel;
    // The binding, the server's link and the commands' gate; its events,
    // wired when the object is made, reach the features below.
    ControllerLink link;
    StopCount stops;
    ToolSync toolSync;
    ResumeSafetyMove safetyMove;
    Jogging jog;
    DriveReset driveReset;
    StateMonitor monitor;
    StatusPoll poll;
    JobTransfer jobTransfer;
    LateCommandWatch lateWatch;
};
