#include "plugin/host_events.h"

#include "plugin/korvex.h"
#include "plugin/safe_number.h"

int32_t Korvex::OnNotify(int32_t type, double value)
{
    if (type >= EventCommandBase) {
        const int32_t code = (type - EventCommandBase) % kControlCodeSpan;
        // The slots of the control that sent it, matched exactly as the pushes match.
        if (EchoesThePoll(RowOfCode(code)))
            registry.ForgetPushes(type - EventCommandBase);
        OnCommand(code, value);
        return 0;
    }
    switch (type) {
    case EventEnable:
        registry.enabled = TruncateToInt32(value) != 0;
        if (!registry.enabled)
            ++registry.switchOffs;
        return 0;
    case EventRegister: {
        if (registry.controlCount >= kControlSlotCount)
            return -1;
        ControlSlot& slot = registry.controls[registry.controlCount++];
        slot.enabled = true;
        slot.lastValue = kUnknownValue;
        slot.code = TruncateToInt32(value);
        slot.kind = RowOfCode(slot.code % kControlCodeSpan).kind;
        registry.controlIndex.Add(slot.code, registry.controlCount - 1);
        return 0;
    }
    case EventPoll:
        Poll();
        return 0;
    case EventMdi:
        RunMdiLine();
        return 0;
    default:
        return 0;
    }
}
