// Stops that reach the controller even over a link its library has closed.
#pragma once

#include "controller/cnc_api.h"
#include "controller/cnc_vocabulary.h"
#include "plugin/korvex.h"

// A call that times out makes the controller's library close its link without
// a word, and every command after it is lost while the controller runs on:
// a jog it never hears stopped goes on until someone stops the controller.
// So the link is checked after a stop, and when it has been closed it is
// opened again and the stop sent once more. The link opened again may reach
// a controller that restarted meanwhile, so it counts as a new session.
template <typename Stop>
void DeliverStop(const CncApi& cnc, LinkState& link, Stop stop)
{
    stop();
    if (cnc.CncIsServerConnected() == 0 && cnc.CncConnectServer("") == kServerLinked) {
        ++link.session;
        stop();
    }
}
