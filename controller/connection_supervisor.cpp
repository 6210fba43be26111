#include <algorithm>

#include "controller/cnc_vocabulary.h"
#include "plugin/korvex.h"
#include "plugin/ui_seam.h"

namespace {
// Polls that pass with the controller running before the first attempt, so
// that its server has come up when the link is asked for.
constexpr int32_t kConnectDelayPolls = 4;
constexpr double kLinkDropped = 1.0;
constexpr double kLinkOpened = 2.0;
// An attempt that fails after this long has waited on a controller that does
// not answer; the pause after it starts here and doubles up to the limit.
constexpr uint64_t kSlowAttemptMs = 200;
constexpr uint32_t kFirstPauseMs = 2000;
constexpr uint32_t kLongestPauseMs = 8000;

// A jog start or stop sent over a link that then closed may have been carried
// out unheard: a controller that jogs on with no button held is stopped.
// Jogging begun at the controller's own pendant has no such history.
void StopUnheldMotion(JogState& jog, const CncApi& cnc)
{
    if (!jog.sentSinceLinkOpened)
        return;
    jog.sentSinceLinkOpened = false;
    for (JogWay way : jog.jogWay) {
        if (way != JogWay::None)
            return;
    }
    const int32_t state = cnc.CncGetState();
    if (state != CncState::Tracking && state != CncState::Jogging)
        return;
    cnc.CncStopTracking();
    for (int32_t axis = 0; axis < kCncAxisCount; ++axis)
        cnc.CncStopJog(axis);
}

void NoteFailedAttempt(LinkState& link, uint64_t startedMs, uint64_t endedMs)
{
    if (endedMs - startedMs <= kSlowAttemptMs) {
        link.retryAtMs = 0;
        return;
    }
    link.backOffMs = link.backOffMs == 0 ? kFirstPauseMs : std::min(link.backOffMs * 2, kLongestPauseMs);
    link.retryAtMs = endedMs + link.backOffMs;
}
}  // namespace

void Korvex::CheckConnection()
{
    if (!link.processes->IsControllerRunning()) {
        link.connectDelay = 0;
        binding.EpisodeEnded();
        link.EndBackOff();
        // Whatever the old processes were told has gone with them.
        jog.sentSinceLinkOpened = false;
        if (link.connected && DropLink())
            binding.library.Unload();
        return;
    }
    if (link.connected)
        return;
    if (link.connectDelay < kConnectDelayPolls) {
        ++link.connectDelay;
        return;
    }
    OpenLink(LinkOpener::Paced);
}

bool Korvex::OpenLink(LinkOpener opener)
{
    if (opener == LinkOpener::Paced && link.retryAtMs != 0 && Ui().NowMs() < link.retryAtMs)
        return false;
    // The attempt at unload is the last one: nothing comes after it to pace,
    // the library is bound (its stop has just gone through it), and the seam
    // and the library's folder may already be gone with the other statics.
    const bool timed = opener != LinkOpener::Unload;
    const uint64_t started = timed ? Ui().NowMs() : 0;
    const CncApi* cnc = !timed || LoadApi() ? Cnc() : nullptr;
    if (!cnc || cnc->CncConnectServer("") != kServerLinked || cnc->CncIsServerConnected() == 0) {
        if (timed)
            NoteFailedAttempt(link, started, Ui().NowMs());
        return false;
    }
    link.EndBackOff();
    link.connected = true;
    ++link.session;
    // The controller may hold a job that this plug-in did not load.
    safetyMove.ForgetJob();
    // A link that closes while the processes run is tried again on the next
    // poll, with no new delay, even when a command opened it early.
    link.connectDelay = kConnectDelayPolls;
    StopUnheldMotion(jog, *cnc);
    if (opener == LinkOpener::Unload)
        return true;
    link.opening = true;
    if (KTPluginBase* host = Host())
        host->Notify(NotifyConnection, kLinkOpened);
    // Asked again: the notification handed control to the host.
    if ((cnc = Cnc())) {
        for (int32_t number = 0; number < kCncToolCount; ++number)
            toolSync.toolCache[number] = cnc->CncGetToolData(number);
    }
    link.opening = false;
    return link.connected;
}

bool Korvex::DropLink()
{
    // The host hears of the drop while `connected` is already false, so
    // anything it runs in answer sees the link closed.
    link.connected = false;
    safetyMove.Halt();
    if (KTPluginBase* host = Host())
        host->Notify(NotifyConnection, kLinkDropped);
    // A poll nested in that notification may have opened a new link; that
    // link is the current one.
    if (link.connected)
        return false;
    if (const CncApi* cnc = Cnc())
        cnc->CncDisConnectServer();
    // Held axes belonged to the link that has gone.
    jog.Forget();
    return true;
}
