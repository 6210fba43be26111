// The class tests on the host's tools: a tool is taken as a RoundTool (or a
// RotaryTool) only when its run-time class information says it is one.
#pragma once

#include <hostcore/tools.h>

RoundTool* AsRoundTool(ToolBase* tool);
RotaryTool* AsRotaryTool(ToolBase* tool);
