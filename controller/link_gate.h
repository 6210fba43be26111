// How commands reach the controller: over a link that answers, or with a word
// to the machinist that they did not.
#pragma once

#include <wx/translation.h>

#include "commands/command_run.h"
#include "plugin/korvex.h"

// What the machinist reads when a command found no link, when the link
// closed while a command was under way (which may still be carried out), and
// when a stop went out but no link could be confirmed after it.
inline wxString NoLinkText()
{
    return wxGetTranslation("No link to the controller: command not sent.");
}
inline wxString NoAnswerText()
{
    return wxGetTranslation(
        "The controller did not answer in time and the link was closed: the command may still be carried out.");
}
inline wxString StopSentText()
{
    return wxGetTranslation(
        "Stop sent, but the link to the controller is down: check that the machine has stopped.");
}

// [host] Runs `send` with the controller's table over a link that answers, and checks
// afterwards that the link survived it. A command that finds no link sends
// nothing; one that a stop cancelled meanwhile sends and shows nothing more.
template <typename Send>
void SendOverLink(Korvex& korvex, const CommandRun& run, Send send)
{
    const CncApi* cnc = korvex.LinkForCommand(run);
    if (!cnc)
        return;
    const uint32_t session = korvex.link.session;
    send(*cnc);
    // A stop that came meanwhile has asked the link itself.
    if (!run.Cancelled() && korvex.LinkClosedDuring(session) && !run.Cancelled())
        korvex.panel.ShowMessage(NoAnswerText());
}

// [host] A call that times out makes the controller's library close its link without
// a word, and a jog it never hears stopped goes on until someone stops the
// controller. So a stop is sent whatever the link's state, then the link is
// asked, even one still opening; when it has closed, it is opened again and
// the stop sent once more. Nothing cancels a stop.
template <typename Stop>
void DeliverStop(Korvex& korvex, LinkOpener opener, Stop stop)
{
    const CncApi* cnc = korvex.Cnc();
    if (!cnc) {
        if (opener != LinkOpener::Unload)
            korvex.panel.ShowMessage(NoLinkText());
        return;
    }
    stop(*cnc);
    if (!korvex.ReopenAfterStop(opener))
        return;
    const uint32_t session = korvex.link.session;
    if ((cnc = korvex.Cnc()))
        stop(*cnc);
    if (opener == LinkOpener::Unload)
        return;
    if (!cnc || korvex.LinkClosedDuring(session))
        korvex.panel.ShowMessage(StopSentText());
}
