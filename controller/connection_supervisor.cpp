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
    if (!processes->IsControllerRunning()) {
        connectDelay = 0;
        bindFailureReported = false;
        if (!connected)
            return;
        // The host hears of the drop while `connected` is already false, so
        // anything it runs in answer sees the link closed.
        connected = false;
        if (KTPluginBase* host = Host())
            host->Notify(NotifyConnection, kLinkDropped);
        // A poll nested in that notification may have seen the controller
        // back and opened a new link; that link is the current one.
        if (connected)
            return;
        if (const CncApi* cnc = Cnc())
            cnc->CncDisConnectServer();
        // Held axes belonged to the controller that has gone.
        ForgetJogs();
        binding.Unload();
        return;
    }
    if (connected)
        return;
    if (connectDelay < kConnectDelayPolls) {
        ++connectDelay;
        return;
    }

    if (!LoadApi())
        return;
    const CncApi* cnc = Cnc();
    if (cnc->CncConnectServer("") != kServerLinked || cnc->CncIsServerConnected() == 0)
        return;
    connected = true;
    linkOpening = true;
    if (KTPluginBase* host = Host())
        host->Notify(NotifyConnection, kLinkOpened);
    // Asked again: the notification handed control to the host.
    if ((cnc = Cnc())) {
        for (int32_t number = 0; number < kCncToolCount; ++number)
            toolCache[number] = cnc->CncGetToolData(number);
    }
    linkOpening = false;
}
