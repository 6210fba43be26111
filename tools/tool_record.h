// The controller's tool record as built from one of the host's tools.
#pragma once

#include "controller/cnc_abi.h"
#include "stand-ins/host/core/tools.h"

// Fills the whole record from the tool: number, name (its first 79 UTF-16
// units as 8-bit ASCII), diameter and, for a rotary tool, length. The record
// is cleared first, so the same tool always gives the same 112 bytes.
void ToolToRecord(CncToolRecord& record, RoundTool& tool);
