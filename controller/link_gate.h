// How commands reach the controller: over a link that answers, or with a word
// to the machinist that they did not.
#pragma once

#include <wx/translation.h>

#include "plugin/korvex.h"

// What the machinist reads when a command found no link, or when the link
// closed while a command was under way (which may still be carried out).
inline wxString NoLinkText()
{
    return wxGetTranslation("No link to the controller: command not sent.");
}
inline wxString NoAnswerText()
{
    return wxGetTranslation("The controller did not answer: the link was closed.");
}

// Runs `send` with the controller's table over a link that answers, and checks
// afterwards that the link survived it. A command that finds no link sends
// nothing.
template <typename Send>
void SendOverLink(Korvex& korvex, Send send)
{
    const CncApi* cnc = korvex.LinkForCommand();
    if (!cnc)
        return;
    const uint32_t session = korvex.link.session;
    send(*cnc);
    korvex.CheckLinkAfterCommand(session);
}

// A call that times out makes the controller's library close its link without
// a word, and a jog it never hears stopped goes on until someone stops the
// controller. So a stop is sent whatever the link's state, then the link is
// asked; when it has closed, it is opened again and the stop sent once more.
template <typename Stop>
void DeliverStop(Korvex& korvex, LinkOpener opener, Stop stop)
{
    const CncApi* cnc = korvex.Cnc();
    if (!cnc) {
        if (opener != LinkOpener::Unload)
            korvex.ShowMessage(NoLinkText());
        return;
    }
    stop(*cnc);
    if (korvex.ReopenAfterStop(opener) && (cnc = korvex.Cnc())) {
        const uint32_t session = korvex.link.session;
        stop(*cnc);
        if (opener != LinkOpener::Unload)
            korvex.CheckLinkAfterCommand(session);
    }
}
