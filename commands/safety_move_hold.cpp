// What the running safety move holds back.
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

// Nested in the sequence's box or waits, whatever would move the machine or
// change its coordinates is held back: a start would run the job from wherever
// the machine happens to be, a jog press or an MDI line move it anywhere, the
// post's loads replace the job being resumed, homing, zeroing and setting
// axes or the tool push shift what it returns to.
bool SafetyMoveState::Holds(SafetyMoveAsk ask, int32_t code) const
{
    if (!running || ask != SafetyMoveAsk::Command)
        return running;
    for (const CodeRange& range : kHeldCodes) {
        if (code >= range.first && code <= range.last)
            return true;
    }
    return false;
}
