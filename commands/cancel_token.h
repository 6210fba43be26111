// The cancel token of a command under way: what ends it early. Every hand-back to the host (a
// request, a box, a yield) may run a Stop, a quit or a release; a command that
// goes on afterwards asks Cancelled() before it sends anything more, and
// Silenced() before it shows anything more. What the stop itself sent and
// showed stands; a stop that a later stop overtakes still sends its own calls,
// and the later one's text is the one that stays.
#pragma once

#include <cstdint>

#include "commands/stop_count.h"
#include "host/host_panel.h"

class CancelToken {
public:
    // What, besides a stop, ends the command.
    enum class Ends : uint8_t {
        Never,             // a stop itself, or a release: nothing cancels it
        AtStop,            // a command
        AtStopOrSwitchOff, // a post hook: `enabled` gates only the posts
    };

    // Notes the counts now, when the command begins.
    CancelToken(const StopCount& stopsSoFar, const HostPanel& hostPanel, Ends endsAlso = Ends::AtStop)
        : stopCount(stopsSoFar), panel(hostPanel), ends(endsAlso), stops(stopsSoFar.Count()),
          switchOffs(hostPanel.SwitchOffs())
    {
    }
    // A jog press, which a release of its own axis also ends; `axisReleases`
    // counts that axis's releases.
    static CancelToken JogPress(const StopCount& stopsSoFar, const HostPanel& hostPanel, const uint32_t& axisReleases)
    {
        CancelToken run(stopsSoFar, hostPanel);
        run.releaseCount = &axisReleases;
        run.releases = axisReleases;
        return run;
    }

    bool Cancelled() const
    {
        if (ends == Ends::Never)
            return false;
        return stopCount.Count() != stops ||
               (ends == Ends::AtStopOrSwitchOff && panel.SwitchOffs() != switchOffs) ||
               (releaseCount && *releaseCount != releases);
    }
    // Whether the command is to show nothing more: it was cancelled, or a stop
    // came since it began, even for a command that nothing cancels.
    bool Silenced() const { return said || Cancelled() || stopCount.Count() != stops; }
    // The command has shown why it ended, which nothing of the gate's is to replace.
    void Said() const { said = true; }

private:
    const StopCount& stopCount;
    const HostPanel& panel;
    Ends ends;
    uint32_t stops;
    uint32_t switchOffs;
    const uint32_t* releaseCount = nullptr;  // a jog press's axis: its releases
    uint32_t releases = 0;
    mutable bool said = false;
};
