// The tool push: the host's round tools into the controller's tool table,
// changed records only.
#include <cstring>
#include <string>

#include <wx/translation.h>


#include "host/host_text.h"
#include "host/host_tools.h"
#include "tools/tool_record.h"
#include "tools/tool_sync.h"

namespace {
// The description of a controller tool number that the host does not use.
const char kUnused[] = "Unused";
const size_t kNameUnits = 79;

bool HostUsesNumber(const GrowArrayNoNew<ToolBase>& list, int32_t number)
{
    for (int index = 0; index < list.Count(); ++index) {
        const RoundTool* tool = AsRoundTool(list[index]);
        if (tool && tool->number == number)
            return true;
    }
    return false;
}
}  // namespace

void ToolToRecord(CncToolRecord& record, RoundTool& tool)
{
    std::memset(&record, 0, sizeof record);
    record.number = tool.number;
    const std::string name = ToControllerAscii(ToHostText(tool.name).substr(0, kNameUnits));
    std::memcpy(record.description, name.c_str(), name.size() + 1);
    record.diameter = tool.diameter.GetFloat(true);
    const RotaryTool* rotary = AsRotaryTool(&tool);
    record.length = rotary ? rotary->length.GetFloat(true) : 0.0;
    record.reserved = 0.0;
    record.extra = 9;
}

void ToolSync::SyncTools()
{
    const CncApi* cnc = link.Cnc();
    if (!cnc)
        return;
    // Compared against a cache still being filled, every tool would look
    // changed and the unused numbers would go back to the controller zeroed.
    if (!TableWhole()) {
        panel.ShowMessage(wxGetTranslation("The controller's tool table is still being read: tools not sent."));
        return;
    }
    Tools& tools = HostTools();

    for (int32_t number = kFirstSyncedTool; number <= kLastSyncedTool; ++number) {
        if (HostUsesNumber(tools.List(), number))
            continue;
        CncToolRecord& cached = toolCache[number];
        if (std::memcmp(cached.description, kUnused, sizeof kUnused) == 0)
            continue;
        std::memcpy(cached.description, kUnused, sizeof kUnused);
        cnc->CncUpdateToolData(&cached, number);
    }

    const GrowArrayNoNew<ToolBase>& list = tools.List();
    for (int index = 0; index < list.Count(); ++index) {
        RoundTool* tool = AsRoundTool(list[index]);
        if (!tool || !IsSyncedToolNumber(tool->number))
            continue;
        CncToolRecord record;
        ToolToRecord(record, *tool);
        CncToolRecord& cached = toolCache[tool->number];
        if (std::memcmp(&record, &cached, sizeof record) == 0)
            continue;
        cnc->CncUpdateToolData(&record, tool->number);
        cached = record;
    }

    cnc->CncLoadToolTable();
}
