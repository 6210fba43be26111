// Hands the host's jobs to the controller: the posted G-code file loaded
// around the host's post, and the host's MDI line run as one G-code line.
#pragma once

#include <cstdint>

#include "common/settings.h"
#include "controller/controller_link.h"
#include "host/host_panel.h"
#include "tools/tool_sync.h"

class ResumeSafetyMove;
class StopCount;

// Operations tagged [host] hand control to the host, which may drop the link,
// release the library or run anything else: a caller going on asks again.
class JobTransfer {
public:
    // `stopCount`: what a post or an MDI line under way watches for a stop.
    JobTransfer(ControllerLink& controllerLink, const HostPanel& hostPanel, const SettingsState& settingsState,
                ResumeSafetyMove& resumeMove, ToolSync& tools, const StopCount& stopCount)
        : link(controllerLink), panel(hostPanel), settings(settingsState), safetyMove(resumeMove), toolSync(tools),
          stops(stopCount)
    {
    }
    JobTransfer(const JobTransfer&) = delete;
    JobTransfer& operator=(const JobTransfer&) = delete;

    // A hook whose `skip` is true does nothing; the first argument of
    // OnPostBegin is not read.
    bool OnPostBegin(intptr_t notRead, bool skip);        // [host]
    void OnPostEnd(const char16_t* fileName, bool skip);  // [host]
    void RunMdiLine();                                    // [host]

private:
    ControllerLink& link;
    const HostPanel& panel;
    const SettingsState& settings;
    ResumeSafetyMove& safetyMove;
    ToolSync& toolSync;
    const StopCount& stops;
};
