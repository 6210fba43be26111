#include "commands/safety_move_hold.h"

#include "plugin/control_codes.h"

bool HeldDuringSafetyMove(int32_t code)
{
    return RowOfCode(code).safetyMove == DuringSafetyMove::Held;
}
