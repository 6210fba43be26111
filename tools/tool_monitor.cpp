#include <cstdint>
#include <cstring>

#include <hostcore/parts.h>

#include "plugin/host_tools.h"
#include "plugin/korvex.h"
#include "tools/tool_record.h"

namespace {
// Marked on the host's parts after a diameter came back from the controller.
constexpr int kToolGeometryDirty = 0x202;
}  // namespace

void Korvex::MonitorTools()
{
    const GrowArrayNoNew<ToolBase>& list = Parts::Get().GetTools().List();
    const int32_t count = list.Count();
    // One position per poll, walking the list round; a list that shrank
    // starts again from its head.
    if (static_cast<uint32_t>(toolSync.toolMonitorIndex + 1) >= static_cast<uint32_t>(count))
        toolSync.toolMonitorIndex = 0;
    else
        ++toolSync.toolMonitorIndex;
    if (count == 0)
        return;

    RoundTool* tool = AsRoundTool(list[toolSync.toolMonitorIndex]);
    if (!tool || !IsSyncedToolNumber(tool->number))
        return;
    const int32_t number = tool->number;
    const CncApi* cnc = Cnc();
    if (!cnc)
        return;

    const CncToolRecord fresh = cnc->CncGetToolData(number);
    CncToolRecord& known = toolSync.toolCache[number];
    if (std::memcmp(&fresh, &known, sizeof fresh) == 0)
        return;

    if (fresh.length != known.length) {
        if (RotaryTool* rotary = AsRotaryTool(tool))
            rotary->length.SetFromFloat(fresh.length);
    }
    // Only a diameter taken from the controller marks the host's parts.
    int dirtyFlags = 0;
    if (fresh.diameter != known.diameter) {
        tool->diameter.SetFromFloat(fresh.diameter);
        dirtyFlags = tool->dirtyFlags;
    }
    known = fresh;

    if (dirtyFlags != 0)
        Parts::Get().SetDirty(dirtyFlags | kToolGeometryDirty, true);
}
