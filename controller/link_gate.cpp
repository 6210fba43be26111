#include "controller/link_gate.h"

const CncApi* Korvex::LinkForCommand(const CommandRun& run)
{
    if (run.Cancelled())
        return nullptr;
    // A link still opening is asked too: a command pressed inside its
    // notification passes the same gate as any other.
    const CncApi* cnc = Cnc();
    if (cnc && cnc->CncIsServerConnected() == 0) {
        // A poll nested in the drop's notification may have opened a new
        // link, which then stands. A command tries once whatever the polls'
        // back-off: it is the machinist's own act.
        const bool reopened = link.connected && !DropLink();
        cnc = reopened || (!run.Cancelled() && OpenLink(LinkOpener::Machinist)) ? Cnc() : nullptr;
    }
    if (run.Cancelled())
        return nullptr;
    if (!cnc)
        panel.ShowMessage(NoLinkText());
    return cnc;
}

bool Korvex::LinkClosedDuring(uint32_t session)
{
    // A link opened meanwhile is another one, already checked by who opened it.
    if (link.session != session)
        return false;
    const CncApi* cnc = Cnc();
    if (!cnc || cnc->CncIsServerConnected() != 0)
        return false;
    if (link.connected)
        DropLink();
    return true;
}

bool Korvex::ReopenAfterStop(LinkOpener opener)
{
    const CncApi* cnc = Cnc();
    if (!cnc || cnc->CncIsServerConnected() != 0)
        return false;
    if (link.connected) {
        if (opener == LinkOpener::Unload)
            link.connected = false;  // the host is letting go and hears nothing more
        else if (!DropLink())
            return true;  // a poll nested in the notification opened a new link
    }
    if (OpenLink(opener))
        return true;
    if (opener != LinkOpener::Unload)
        panel.ShowMessage(StopSentText());
    return false;
}
