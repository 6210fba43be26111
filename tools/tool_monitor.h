// The tool monitor in three parts, so that the poll reads the controller
// within its budget and writes into the host only once the link has stood
// after the read: which tool it looks at next, the read, and what it
// carries into the host's tool and the cache.
#pragma once

#include "plugin/korvex.h"

// Takes the next position of the host's tool list to look at; true when a
// tool there is to be read from the controller.
bool LookAtNextTool(ToolSyncState& tools);
void ReadMonitoredTool(ToolSyncState& tools, const CncApi& cnc);
// Counts the position as looked at and carries the sizes read into the host's tool.
void ApplyMonitoredTool(ToolSyncState& tools);
