#include "tools/tool_sync.h"

ToolSync::ToolSync(const ControllerLink& controllerLink, HostPanel& hostPanel) : link(controllerLink), panel(hostPanel)
{
}
