#include "job/job_transfer.h"

JobTransfer::JobTransfer(ControllerLink& controllerLink, const HostPanel& hostPanel, const SettingsState& settingsRead,
                         ResumeSafetyMove& resumeMove, ToolSync& tools, const Korvex& commandsFrom)
    : link(controllerLink), panel(hostPanel), settings(settingsRead), safetyMove(resumeMove), toolSync(tools),
      commands(commandsFrom)
{
}
