// The bridge between the CAM host and the controller, one object for the whole
// loaded library. It owns the two ports (the host's panel and the controller
// link) and the features built on them, each of which keeps its state to
// itself; it routes the host's events to them and wires the link's moments to
// the features that act on them, and does nothing else.
#pragma once

#include <cstdint>

#include <wx/string.h>

#include "commands/drive_reset.h"
#include "commands/jogging.h"
#include "commands/late_command_watch.h"
#include "commands/safety_move.h"
#include "commands/stop_count.h"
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

class KTPluginBase;

// The directory that holds cncapi.dll, as DllInit received it.
extern wxString apiDirectory;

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

    // The host's post hooks.
    bool OnPostBegin(intptr_t unused, bool flag) { return jobTransfer.OnPostBegin(unused, flag); }  // [host]
    void OnPostEnd(const char16_t* fileName, bool flag) { jobTransfer.OnPostEnd(fileName, flag); }  // [host]

    // Display overlay.
    void DrawDisplay();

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

private:
    KTPluginBase* Host() const { return pluginBase; }
};
