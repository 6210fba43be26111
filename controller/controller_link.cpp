#include "controller/controller_link.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <wx/log.h>

#include "controller/cnc_vocabulary.h"
#include "plugin/ui_seam.h"

namespace {
// Polls that pass with the controller running before the first attempt, so
// that its server has come up when the link is asked for.
constexpr int32_t kConnectDelayPolls = 4;
// An attempt that fails after this long has waited on a controller that does
// not answer; the pause after it starts here and doubles up to the limit.
constexpr uint64_t kSlowAttemptMs = 200;
constexpr uint32_t kFirstPauseMs = 2000;
constexpr uint32_t kLongestPauseMs = 8000;
// A link that closes sooner than this after it opened is a controller that
// flaps: each link costs the tool table's reads and two notifications, so it
// counts as a slow failed attempt.
constexpr uint64_t kShortestLinkMs = 1000;
}  // namespace

ControllerLink::ControllerLink(const wxString& directory, HostSide hostSide, Events linkEvents)
    : libraryFolder(directory), host(std::move(hostSide)), events(std::move(linkEvents))
{
}

bool ControllerLink::LoadApi()
{
    std::optional<wxLogNull> quiet;
    if (failureReported)
        quiet.emplace();
    const bool bound = library.LoadApi(libraryFolder);
    failureReported = !bound;
    return bound;
}

void ControllerLink::PauseAfterSlowFailure(uint64_t endedMs)
{
    backOffMs = backOffMs == 0 ? kFirstPauseMs : std::min(backOffMs * 2, kLongestPauseMs);
    retryAtMs = endedMs + backOffMs;
}

void ControllerLink::NoteFailedAttempt(uint64_t startedMs, uint64_t endedMs)
{
    if (endedMs - startedMs <= kSlowAttemptMs)
        retryAtMs = 0;
    else
        PauseAfterSlowFailure(endedMs);
}

// The pause goes on growing while links close as soon as they open; a link
// that stood ends it.
void ControllerLink::NoteLinkClosed(uint64_t closedMs)
{
    if (closedMs - openedAtMs < kShortestLinkMs)
        PauseAfterSlowFailure(closedMs);
    else
        EndBackOff();
}

void ControllerLink::CheckConnection()
{
    if (!processes->IsControllerRunning()) {
        connectDelay = 0;
        EpisodeEnded();
        // Whatever the old processes were told has gone with them.
        events.controllerGone();
        // The controller that flapped or hung has gone; its successor starts afresh.
        EndBackOff();
        if (connected && DropLink(LinkLoss::ControllerGone))
            UnloadApi();
        return;
    }
    if (connected)
        return;
    if (connectDelay < kConnectDelayPolls) {
        ++connectDelay;
        return;
    }
    OpenLink(LinkOpener::Paced);
}

bool ControllerLink::OpenLink(LinkOpener opener)
{
    if (opener == LinkOpener::Paced && retryAtMs != 0 && Ui().NowMs() < retryAtMs)
        return false;
    // The attempt at unload is the last one: nothing comes after it to pace,
    // the library is bound (its stop has just gone through it), and the seam
    // and the library's folder may already be gone with the other statics.
    const bool timed = opener != LinkOpener::Unload;
    const uint64_t started = timed ? Ui().NowMs() : 0;
    const CncApi* cnc = !timed || LoadApi() ? Cnc() : nullptr;
    if (!cnc || cnc->CncConnectServer("") != kServerLinked || cnc->CncIsServerConnected() == 0) {
        if (timed)
            NoteFailedAttempt(started, Ui().NowMs());
        return false;
    }
    // The pause is kept until this link has stood: one that closes at once lengthens it.
    if (timed) {
        retryAtMs = 0;
        openedAtMs = Ui().NowMs();
    }
    connected = true;
    ++session;
    // A link that closes while the processes run is tried again on the next
    // poll, with no new delay, even when a command opened it early.
    connectDelay = kConnectDelayPolls;
    events.opened(*cnc);
    if (opener == LinkOpener::Unload)
        return true;
    // A stop inside the notification of another link opening may open this
    // one: what is filled at the opening is whole only once the outer one,
    // too, has filled it.
    const bool outerOpening = opening;
    opening = true;
    host.tellLink(true);
    // Asked again: the notification handed control to the host.
    if ((cnc = Cnc()))
        events.openTold(*cnc);
    opening = outerOpening;
    return connected;
}

bool ControllerLink::DropLink(LinkLoss loss)
{
    // The host hears of the drop while `connected` is already false, so
    // anything it runs in answer sees the link closed.
    connected = false;
    if (loss == LinkLoss::FoundClosed)
        NoteLinkClosed(Ui().NowMs());
    events.closing();
    host.tellLink(false);
    // A poll nested in that notification may have opened a new link; that
    // link is the current one.
    if (connected)
        return false;
    if (const CncApi* cnc = Cnc())
        cnc->CncDisConnectServer();
    events.dropped();
    return true;
}

bool ControllerLink::LinkClosedDuring(uint32_t sentIn)
{
    // A link opened meanwhile is another one, already checked by who opened it.
    if (session != sentIn)
        return false;
    const CncApi* cnc = Cnc();
    if (!cnc || cnc->CncIsServerConnected() != 0)
        return false;
    if (connected)
        DropLink();
    return true;
}

ControllerLink::AfterStop ControllerLink::ReopenAfterStop(LinkOpener opener)
{
    const CncApi* cnc = Cnc();
    if (!cnc || cnc->CncIsServerConnected() != 0)
        return AfterStop::Stood;
    if (connected) {
        if (opener == LinkOpener::Unload)
            connected = false;  // the host is letting go and hears nothing more
        else if (!DropLink())
            return AfterStop::Reopened;  // a poll nested in the notification opened a new link
    }
    return OpenLink(opener) ? AfterStop::Reopened : AfterStop::Lost;
}
