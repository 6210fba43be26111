// Helpers of the command dispatcher that other code and tests use on their own.
#pragma once

#include <cstdint>

#include "controller/cnc_api.h"

// The axis index 0..5 (X, Y, Z, A, B, C) of a jog code 1009..1020, else -1.
int32_t JogCodeToAxis(int32_t code);
// The direction of a jog code 1009..1020: +1 for the plus buttons (even
// offsets from 1009), -1 for the minus buttons.
int32_t JogCodeDirection(int32_t code);

// Flips a controller output from its current state. A point the controller
// does not have has no state to flip and is left alone.
void ToggleOutput(const CncApi& cnc, int32_t channel);
