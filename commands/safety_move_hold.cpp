#include "commands/safety_move_hold.h"

#include "plugin/control_registry.h"

namespace {
struct CodeRange {
    int32_t first, last;
};

const CodeRange kHeldCodes[] = {
    {CodeHomeAll, CodeHomeAll},
    {CodeZeroAxisFirst, CodeZeroAxisLast},
    {CodeHomeAxisFirst, CodeHomeAxisLast},
    {CodePushTools, CodePushTools},
    {CodeWorkPosFirst, CodeWorkPosLast},
};
}  // namespace

bool HeldDuringSafetyMove(int32_t code)
{
    for (const CodeRange& range : kHeldCodes) {
        if (code >= range.first && code <= range.last)
            return true;
    }
    return false;
}
