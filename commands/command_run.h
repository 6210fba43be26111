// A command under way, and what ends it early. Every hand-back to the host (a
// request, a box, a yield) may run a Stop, a quit or a release; a command that
// goes on afterwards asks Cancelled() before it sends or shows anything more.
// What the stop itself sent and showed stands.
#pragma once

#include <cstdint>

#include "plugin/korvex.h"

class CommandRun {
public:
    // What, besides a stop, ends the command.
    enum class Ends : uint8_t {
        Never,             // a stop itself, or a release: nothing cancels it
        AtStop,            // a command
        AtStopOrSwitchOff, // a post hook: `enabled` gates only the posts
    };

    // Notes the counts now, when the command begins.
    explicit CommandRun(const Korvex& plugin, Ends endsAlso = Ends::AtStop)
        : korvex(plugin), ends(endsAlso), stops(plugin.stops.count), switchOffs(plugin.panel.SwitchOffs())
    {
    }
    // A jog press, which a release of its own axis also ends.
    static CommandRun JogPress(const Korvex& plugin, int32_t axis)
    {
        CommandRun run(plugin);
        run.axis = axis;
        run.releases = plugin.jog.releases[axis];
        return run;
    }

    bool Cancelled() const
    {
        if (ends == Ends::Never)
            return false;
        return korvex.stops.count != stops ||
               (ends == Ends::AtStopOrSwitchOff && korvex.panel.SwitchOffs() != switchOffs) ||
               (axis >= 0 && korvex.jog.releases[axis] != releases);
    }

private:
    const Korvex& korvex;
    Ends ends;
    uint32_t stops;
    uint32_t switchOffs;
    int32_t axis = -1;
    uint32_t releases = 0;
};
