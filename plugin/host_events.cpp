#include "plugin/host_events.h"

#include "plugin/korvex.h"

int32_t Korvex::OnNotify(int32_t type, double value)
{
    if (type >= EventCommandBase) {
        const int32_t code = (type - EventCommandBase) % kControlCodeSpan;
        // The slots of the control that sent it, matched exactly as the pushes match.
        if (EchoesThePoll(RowOfCode(code)))
            panel.ForgetPushes(type - EventCommandBase);
        OnCommand(code, value);
        return 0;
    }
    switch (type) {
    case EventEnable:
        panel.Switch(value);
        return 0;
    case EventRegister:
        return panel.Register(value);
    case EventPoll:
        poll.Poll();
        return 0;
    case EventMdi:
        jobTransfer.RunMdiLine();
        return 0;
    default:
        return 0;
    }
}
