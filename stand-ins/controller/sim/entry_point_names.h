// The entry points' names as the requests between the simulated
// controller's library and its server carry them, one constant per entry
// point of the one list: cnc_name::CncGetState is "CncGetState".
#pragma once

#include "controller/cnc_abi.h"

namespace cnc_name {
#define CNC_NAME_TEXT(result, name, parameters) constexpr char name[] = #name;
CNC_API_ENTRY_POINTS(CNC_NAME_TEXT)
#undef CNC_NAME_TEXT
}  // namespace cnc_name
