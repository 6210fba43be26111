#include "controller/link_gate.h"

const CncApi* Korvex::LinkForCommand()
{
    if (const CncApi* cnc = Cnc()) {
        // A link still opening was confirmed a moment ago.
        if (link.opening || cnc->CncIsServerConnected() != 0)
            return cnc;
        // A poll nested in the drop's notification may have opened a new link.
        if (link.connected && !DropLink())
            return Cnc();
        if (OpenLink(LinkOpener::Paced)) {
            if ((cnc = Cnc()))
                return cnc;
        }
    }
    ShowMessage(NoLinkText());
    return nullptr;
}

void Korvex::CheckLinkAfterCommand(uint32_t session)
{
    // A link opened meanwhile is another one, already checked by who opened it.
    if (link.opening || link.session != session)
        return;
    const CncApi* cnc = Cnc();
    if (!cnc || cnc->CncIsServerConnected() != 0)
        return;
    if (link.connected)
        DropLink();
    // The command may still be carried out, late.
    ShowMessage(NoAnswerText());
}

bool Korvex::ReopenAfterStop(LinkOpener opener)
{
    const CncApi* cnc = Cnc();
    if (!cnc || link.opening || cnc->CncIsServerConnected() != 0)
        return false;
    const bool wasCounted = link.connected;
    if (wasCounted) {
        if (opener == LinkOpener::Unload)
            link.connected = false;  // the host is letting go and hears nothing more
        else if (!DropLink())
            return true;  // a poll nested in the notification opened a new link
    }
    if (OpenLink(opener))
        return true;
    if (opener != LinkOpener::Unload)
        ShowMessage(wasCounted ? NoAnswerText() : NoLinkText());
    return false;
}
