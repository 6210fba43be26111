// The commands held back while the safety move runs.
#pragma once

#include <cstdint>

// True for a control code whose command the control-code table holds back
// while the safety move runs.
bool HeldDuringSafetyMove(int32_t code);
