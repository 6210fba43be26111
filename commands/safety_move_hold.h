// The commands held back while the safety move runs.
#pragma once

#include <cstdint>

// True for a control code whose command would move the machine or change its
// coordinates: homing, zeroing and setting axes, and the tool push. Nested in
// the safety move's dialog or waits, such a command would reach a controller
// that is moving the tool back to where the job stopped.
bool HeldDuringSafetyMove(int32_t code);
