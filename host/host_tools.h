// The class tests on the host's tools: a tool is taken as a RoundTool (or a
// RotaryTool) only when its run-time class information says it is one.
#pragma once

#include <hostcore/tools.h>

RoundTool* AsRoundTool(ToolBase* tool);
RotaryTool* AsRotaryTool(ToolBase* tool);

// The host's tool model, which its core library keeps for the whole process:
// the features reach it only through these.
Tools& HostTools();
// Marks the host's parts changed in the ways `flags` names, so that the host
// takes up the new geometry.
void MarkHostPartsDirty(int flags);
