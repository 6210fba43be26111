#include "commands/safety_move_hold.h"

#include "plugin/control_registry.h"
#include "plugin/korvex.h"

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

// Nested in the sequence's box or waits, whatever would move the machine or
// change its coordinates is held back: a start would run the job from wherever
// the machine happens to be, a jog press or an MDI line move it anywhere, and
// the post's loads would replace the job being resumed (the controller is as
// busy with it as in any state but the ready one).
bool SafetyMoveState::Holds(SafetyMoveAsk ask, int32_t code) const
{
    return running && (ask != SafetyMoveAsk::Command || HeldDuringSafetyMove(code));
}
