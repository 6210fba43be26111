#include "host/host_tools.h"

#include <hostcore/parts.h>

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

Tools& HostTools()
{
    return Parts::Get().GetTools();
}

void MarkHostPartsDirty(int flags)
{
    Parts::Get().SetDirty(flags, true);
}
