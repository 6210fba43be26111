// The tool monitor: one position of the host's tool list per poll, its
// sizes in the controller carried back into the host's tool.
#include <cstdint>
#include <cstring>

#include "host/host_tools.h"
#include "tools/tool_record.h"
#include "tools/tool_sync.h"

namespace {
// Marked on the host's parts after a diameter came back from the controller.
constexpr int kToolGeometryDirty = 0x202;

// The round tool at `position` of the host's list, if it is still one with a table number.
RoundTool* RoundToolAt(int32_t position)
{
    const GrowArrayNoNew<ToolBase>& list = HostTools().List();
    if (position < 0 || position >= list.Count())
        return nullptr;
    RoundTool* tool = AsRoundTool(list[position]);
    return tool && IsSyncedToolNumber(tool->number) ? tool : nullptr;
}

bool SameRecord(const CncToolRecord& a, const CncToolRecord& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}
}  // namespace

bool ToolSync::LookAtNextPosition()
{
    MonitorRead& read = monitorRead;
    const int32_t count = HostTools().List().Count();
    // One position per cycle, walking the list round; a list that shrank
    // starts again from its head.
    const int32_t index = toolMonitorIndex;
    read.looked = true;
    read.position = static_cast<uint32_t>(index + 1) >= static_cast<uint32_t>(count) ? 0 : index + 1;
    const RoundTool* tool = count == 0 ? nullptr : RoundToolAt(read.position);
    read.number = tool ? tool->number : -1;
    return tool != nullptr;
}

void ToolSync::ReadMonitoredTool(const CncApi& cnc)
{
    MonitorRead& read = monitorRead;
    read.fresh = cnc.CncGetToolData(read.number);
    read.known = toolCache[read.number];
}

void ToolSync::ApplyMonitoredTool()
{
    MonitorRead& read = monitorRead;
    if (!read.looked)
        return;
    read.looked = false;
    toolMonitorIndex = read.position;
    if (read.number < 0)
        return;
    // What the host ran since the read may have pushed this tool or changed
    // the host's list: the record read then no longer says what changed.
    RoundTool* tool = RoundToolAt(read.position);
    CncToolRecord& known = toolCache[read.number];
    if (!tool || tool->number != read.number || !SameRecord(known, read.known) || SameRecord(read.fresh, known))
        return;

    const CncToolRecord& fresh = read.fresh;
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
        MarkHostPartsDirty(dirtyFlags | kToolGeometryDirty);
}
