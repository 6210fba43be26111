// The state monitor's reads, which the poll makes within its budget: the
// state on every poll, and for a state not yet applied the reads it needs,
// which a slow controller may spread over several polls.
#pragma once

#include "plugin/korvex.h"

// Reads the state; one that differs from the state applied starts its reads,
// or goes on with them when it is the state they were begun for.
void ReadState(MonitorState& monitor, const CncApi& cnc);
// Makes the next read the new state needs; false when none is left.
bool ReadStateDetail(MonitorState& monitor, const CncApi& cnc);
