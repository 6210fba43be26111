#include "controller/cnc_vocabulary.h"
#include "plugin/korvex.h"

namespace {
// Polls that pass with the controller running before the first attempt, so
// that its server has come up when the link is asked for.
constexpr int32_t kConnectDelayPolls = 4;
constexpr double kLinkDropped = 1.0;
constexpr double kLinkOpened = 2.0;
}  // namespace

void Korvex::CheckConnection()
{
    if (!link.processes->IsControllerRunning()) {
        link.connectDelay = 0;
        link.bindFailureReported = false;
        if (!link.connected)
            return;
        // The host hears of the drop while `connected` is already false, so
        // anything it runs in answer sees the link closed.
        link.connected = false;
        if (KTPluginBase* host = Host())
            host->Notify(NotifyConnection, kLinkDropped);
        // A poll nested in that notification may have seen the controller
        // back and opened a new link; that link is the current one.
        if (link.connected)
            return;
        if (const CncApi* cnc = Cnc())
            cnc->CncDisConnectServer();
        // Held axes belonged to the controller that has gone.
        jog.Forget();
        link.binding.Unload();
        return;
    }
    if (link.connected)
        return;
    if (link.connectDelay < kConnectDelayPolls) {
        ++link.connectDelay;
        return;
    }

    if (!LoadApi())
        return;
    const CncApi* cnc = Cnc();
    if (cnc->CncConnectServer("") != kServerLinked || cnc->CncIsServerConnected() == 0)
        return;
    link.connected = true;
    ++link.session;
    link.opening = true;
    if (KTPluginBase* host = Host())
        host->Notify(NotifyConnection, kLinkOpened);
    // Asked again: the notification handed control to the host.
    if ((cnc = Cnc())) {
        for (int32_t number = 0; number < kCncToolCount; ++number)
            toolSync.toolCache[number] = cnc->CncGetToolData(number);
    }
    link.opening = false;
}
