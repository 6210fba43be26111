// The tests' one view into a Korvex: its parts, which the product reaches
// only through Korvex's operations, so that a test can drive one part and
// read what another holds.
#pragma once

#include "plugin/korvex.h"

struct KorvexInside {
    explicit KorvexInside(Korvex& korvex)
        : settings(korvex.settings),
          panel(korvex.panel),
          link(korvex.link),
          stops(korvex.stops),
          toolSync(korvex.toolSync),
          safetyMove(korvex.safetyMove),
          jog(korvex.jog),
          driveReset(korvex.driveReset),
          monitor(korvex.monitor),
          poll(korvex.poll),
          jobTransfer(korvex.jobTransfer),
          lateWatch(korvex.lateWatch)
    {
    }

    SettingsState& settings;
    HostPanel& panel;
    ControllerLink& link;
    StopCount& stops;
    ToolSync& toolSync;
    ResumeSafetyMove& safetyMove;
    Jogging& jog;
    DriveReset& driveReset;
    StateMonitor& monitor;
    StatusPoll& poll;
    JobTransfer& jobTransfer;
    LateCommandWatch& lateWatch;
};
