#include "host/host_tools.h"

RoundTool* AsRoundTool(ToolBase* tool)
{
    if (tool && tool->GetClassInfo()->IsKindOf(&RoundTool::ms_classInfo))
        return static_cast<RoundTool*>(tool);
    return nullptr;
}

RotaryTool* AsRotaryTool(ToolBase* tool)
{
    if (tool && tool->GetClassInfo()->IsKindOf(&RotaryTool::ms_classInfo))
        return static_cast<RotaryTool*>(tool);
    return nullptr;
}
