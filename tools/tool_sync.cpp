#include "tools/tool_sync.h"

ToolSync::ToolSync(const ControllerLink& controllerLink, HostPanel& hostPanel) : link(controllerLink), panel(hostPanel)
{
}

void ToolSync::FillToolCache(const CncApi& cnc)
{
    for (int32_t number = 0; number < kCncToolCount; ++number)
        toolCache[number] = cnc.CncGetToolData(number);
    tableReadIn = link.Session();
}
