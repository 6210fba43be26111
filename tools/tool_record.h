// The controller's tool record as built from one of the host's tools.
#pragma once

#include <hostcore/tools.h>

#include "controller/cnc_abi.h"

// The tool numbers the two tool tables exchange: 1 to 98. Tool 0 and the
// numbers from 99 up are never written in either direction.
constexpr int32_t kFirstSyncedTool = 1;
constexpr int32_t kLastSyncedTool = 98;
inline bool IsSyncedToolNumber(int32_t number)
{
    return number >= kFirstSyncedTool && number <= kLastSyncedTool;
}

// Fills the whole record from the tool: number, name (its first 79 UTF-16
// units as 8-bit ASCII), diameter and, for a rotary tool, length. The record
// is cleared first, so the same tool always gives the same 112 bytes.
void ToolToRecord(CncToolRecord& record, RoundTool& tool);
