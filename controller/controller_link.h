// The controller link: the bound cncapi.dll, the server's link with its
// supervision (the process watch, the delay and the back-off) and the gate
// every command passes on its way to the controller. The rest of the plug-in
// reaches the controller only through it; what the link tells the host, and
// what others do when it opens or drops, are handed to it by its owner.
#pragma once

#include <cstdint>
#include <functional>

#include <wx/string.h>
#include <wx/translation.h>

#include "common/ui_seam.h"
#include "controller/cnc_api.h"
#include "controller/process_list.h"

// What the machinist reads when a command found no link, when the link
// closed while a command was under way (which may still be carried out):
// after a call the library gave up on, or as the controller answered, when a
// stop went out but no link could be confirmed after it, and when a stop
// could not go out since the library had no link.
inline wxString NoLinkText()
{
    return wxGetTranslation("No link to the controller: command not sent.");
}
inline wxString NoAnswerText()
{
    return wxGetTranslation(
        "The controller did not answer in time and the link was closed: the command may still be carried out.");
}
inline wxString ClosedAsSentText()
{
    return wxGetTranslation(
        "The link to the controller closed as the command was sent: the command may still be carried out.");
}
// The controller's library closes its link when a call waits past its
// timeout, which lies above this: a command whose calls came back sooner
// was answered, and the link closed for another reason; a stop whose first
// call failed sooner was refused by the library itself.
constexpr uint64_t kAnsweredCallMs = 400;
inline wxString StopSentText()
{
    return wxGetTranslation(
        "Stop sent, but the link to the controller is down: check that the machine has stopped.");
}
inline wxString StopNotSentText()
{
    return wxGetTranslation("Stop not sent: no link to the controller. Check that the machine has stopped.");
}

// Who opens a link, and so how. The polls keep to the back-off and tell the
// host; a command or a stop, the machinist's own act, tries at once and tells
// the host; the stops at unload try at once, tell the host nothing and read no
// tools, since the host is letting go.
enum class LinkOpener : uint8_t { Paced, Machinist, Unload };

// Operations tagged [host] hand control to the host, which may drop the link,
// release the library or run anything else: a caller going on asks Cnc() again.
class ControllerLink {
public:
    // What the link tells the host, each assigned by name. Each call may run
    // anything.
    struct HostSide {
        // The link has opened (true) or dropped (false).
        std::function<void(bool up)> tellLink = [](bool) {};
        // A word to the machinist.
        std::function<void(const wxString&)> showText = [](const wxString&) {};
    };
    // What others do at the link's moments, in this order around the host's
    // calls, each assigned by name; one left unassigned does nothing.
    struct Events {
        // Counted open, before the host hears of it (at unload too).
        std::function<void(const CncApi&)> opened = [](const CncApi&) {};
        // The host has been told and the table asked afresh; the link is
        // still opening. After a stop's reopen this comes once the stop has
        // gone out again: the stop waits for no read of the opening.
        std::function<void(const CncApi&)> openedAndHostTold = [](const CncApi&) {};
        // Counted closed, before the host hears of it.
        std::function<void()> closing = [] {};
        // Disconnected, with no newer link opened meanwhile.
        std::function<void()> dropped = [] {};
        // The controller's processes have gone, whether a link stood or not.
        std::function<void()> controllerGone = [] {};
    };

    ControllerLink(HostSide hostSide, Events linkEvents);

    // Cnc() is the one check before every controller call: null while the
    // library is not bound. LoadApi leaves a failed bind to the loader's own
    // report, once per episode.
    bool LoadApi();
    const CncApi* Cnc() const { return library.Bound(); }
    // The host initialises the plug-in with the directory that holds
    // cncapi.dll, read at each bind from then on: a failed bind is reported afresh.
    void Initialise(const wxString& directory)
    {
        apiDirectory = directory;
        ReportNextBindFailure();
    }
    // Releases the library; CheckConnection does when the controller goes away.
    void UnloadApi() { library.Unload(); }

    // Where CheckConnection looks for the controller's processes.
    void WatchProcesses(ProcessWatch& watch) { processes = &watch; }

    // [host] The connection check on every poll: opens the link once the
    // controller has run for a few polls, drops it and releases the library
    // when the controller goes away.
    void CheckConnection();
    // [host] Opens the link (connect, check, new session, host told as `opener`
    // says); false when it does not open.
    bool OpenLink(LinkOpener opener) { return OpenLink(opener, OpenTold::Now); }
    // [host] Closes a link counted open: the host is told; the library stays
    // bound. False when a poll nested in the host's notification opened a new
    // link, which then stands. A link found closed soon after it opened
    // lengthens the polls' back-off.
    enum class LinkLoss : uint8_t { FoundClosed, ControllerGone };
    bool DropLink(LinkLoss loss = LinkLoss::FoundClosed);

    // [host] The gate of every command that calls the controller: the table over a
    // link that answers, opened first when it is closed; null after telling
    // the machinist that the command was not sent, or, silently, once `run`
    // (anything that answers Cancelled() and Silenced()) has been cancelled.
    // A run that is silenced but not cancelled, a stop that a later one
    // overtook, still gets the table and says nothing when there is none.
    template <typename Run>
    const CncApi* LinkForCommand(const Run& run);
    // [host] After a command sent in `session`: true when the link closed during
    // it and has been dropped.
    bool LinkClosedDuring(uint32_t session);
    // [host] After a stop: whether the link stood, was found closed and opened
    // again (or a nested poll opened a new one), so that the stop goes out once
    // more, or could not be confirmed.
    enum class AfterStop : uint8_t { Stands, Reopened, Unconfirmed };
    AfterStop ReopenAfterStop(LinkOpener opener);
    // [host] Runs `send` with the controller's table over a link that answers, and
    // checks afterwards that the link survived it. A command that finds no link
    // sends nothing; one that a stop cancelled meanwhile sends and shows nothing more.
    template <typename Run, typename Send>
    void SendOverLink(const Run& run, Send send);
    // [host] A call that times out makes the controller's library close its link
    // without a word, and a jog it never hears stopped goes on until someone
    // stops the controller. So a stop is sent whatever the link's state, then the
    // link is asked, even one still opening; when it has closed, it is opened
    // again and the stop sent once more. Nothing cancels a stop; a later stop
    // that came inside its hand-backs silences it (`run`). `stop` sends the
    // stop's calls and returns the result of the first; that result and the
    // link question just before tell the machinist whether it went out.
    template <typename Run, typename Stop>
    void DeliverStop(LinkOpener opener, const Run& run, Stop stop);

    // The commands that move the machine (a start, homing, the MDI line, a
    // jog press, the safety move's moves) note each one they send, so that
    // what watches for a late one can tell whether the plug-in itself moved
    // the machine since a given moment.
    void MotionSent() { ++motions; }
    uint32_t MotionsSent() const { return motions; }

    bool Connected() const { return connected; }
    // Advanced by every link opened, whoever opens it.
    uint32_t Session() const { return session; }
    // From the host's notification of a new link until `openedAndHostTold` has
    // run: what the host runs inside it reads nothing not yet filled for the
    // new link, and a poll leaves the link alone.
    bool Opening() const { return openingUnderWay != 0; }
    // The session of the innermost link opening under way, 0 for none: a
    // hand-back that began inside it can tell it from one that began later.
    uint32_t OpeningUnderWay() const { return openingUnderWay; }
    // Counts the bindings made so far: a library released and bound again is a new session.
    uint32_t Generation() const { return library.Generation(); }
    // When the last attempt to open the link began, by the UI seam's clock:
    // an opening's reads keep within the budget counted from here.
    uint64_t OpenStartedMs() const { return openStartedMs; }

private:
    // Whether OpenLink runs `openedAndHostTold` itself or leaves it to its caller.
    enum class OpenTold : uint8_t { Now, ByCaller };
    bool OpenLink(LinkOpener opener, OpenTold told);
    template <typename Stop>
    bool StopWentOut(const CncApi& cnc, Stop& stop);
    void PauseAfterSlowFailure(uint64_t endedMs);
    void NoteFailedAttempt(uint64_t startedMs, uint64_t endedMs);
    void NoteLinkClosed(uint64_t closedMs);
    void EndBackOff() { backOffMs = 0; retryAtMs = 0; }

    void ReportNextBindFailure() { failureReported = false; }

    wxString apiDirectory;  // Initialise: empty until the host names it
    const HostSide host;
    const Events events;

    CncBinding library;  // LoadApi, CheckConnection's unload: cncapi.dll and its entry points
    // A failed bind was reported in this episode, which ends when the
    // controller goes away, the host initialises the plug-in or a bind
    // succeeds. The attempts on every poll stay quiet: a GUI host shows one
    // error box, not one per poll.
    bool failureReported = false;

    ProcessWatch* processes = &SystemProcesses();
    bool connected = false;   // OpenLink, DropLink, an unload's ReopenAfterStop: the server's link is up
    uint32_t session = 0;     // OpenLink
    uint64_t openedAtMs = 0;  // OpenLink: when the link last opened, by the UI seam's clock
    uint32_t openingUnderWay = 0;  // OpenLink: the session whose opening the host is being told of
    uint64_t openStartedMs = 0;    // OpenLink: when its last timed attempt began
    int32_t connectDelay = 0;  // CheckConnection, OpenLink: polls with the controller running and no link yet
    // A controller that hangs makes each link attempt wait for the library's
    // timeout, and one that flaps closes each link at once: after such an
    // attempt the polls' next one waits this long, doubling up to a limit, so
    // that the host's user interface stays usable.
    uint32_t backOffMs = 0;  // the pause after the last slow failed attempt; 0 none yet
    uint64_t retryAtMs = 0;  // no paced attempt before this time of the UI seam's clock
    uint32_t motions = 0;    // MotionSent
};

template <typename Run>
const CncApi* ControllerLink::LinkForCommand(const Run& run)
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
        const bool reopened = connected && !DropLink();
        cnc = reopened || (!run.Cancelled() && OpenLink(LinkOpener::Machinist)) ? Cnc() : nullptr;
    }
    if (run.Cancelled())
        return nullptr;
    if (!cnc && !run.Silenced())
        host.showText(NoLinkText());
    return cnc;
}

template <typename Run, typename Send>
void ControllerLink::SendOverLink(const Run& run, Send send)
{
    const CncApi* cnc = LinkForCommand(run);
    if (!cnc)
        return;
    const uint32_t sentIn = session;
    const uint64_t sendingFrom = ClockMs();
    send(*cnc);
    const bool answered = ClockMs() - sendingFrom <= kAnsweredCallMs;
    // A stop that came meanwhile has asked the link itself.
    if (!run.Cancelled() && LinkClosedDuring(sentIn) && !run.Silenced())
        host.showText(answered ? ClosedAsSentText() : NoAnswerText());
}

// Sends the stop's calls; false when they cannot have gone out: the library
// said it had no link just before them, or the first failed at once, refused
// by the library itself. One that fails later may have reached the controller
// before the library gave up on it, and a controller that refuses a stop it
// has no use for (a pause with no job) answers above 0: it heard the stop.
template <typename Stop>
bool ControllerLink::StopWentOut(const CncApi& cnc, Stop& stop)
{
    const bool linked = cnc.CncIsServerConnected() != 0;
    const uint64_t sentAt = ClockMs();
    const int32_t result = stop(cnc);
    return linked && !(result < 0 && ClockMs() - sentAt < kAnsweredCallMs);
}

template <typename Run, typename Stop>
void ControllerLink::DeliverStop(LinkOpener opener, const Run& run, Stop stop)
{
    const CncApi* cnc = Cnc();
    const bool tells = opener != LinkOpener::Unload;
    if (!cnc) {
        if (tells)
            host.showText(NoLinkText());
        return;
    }
    // The host hears nothing at unload, so the stop is not judged there.
    const auto send = [&](const CncApi& api) {
        if (tells)
            return StopWentOut(api, stop);
        stop(api);
        return true;
    };
    bool wentOut = send(*cnc);
    const AfterStop after = ReopenAfterStop(opener);
    if (after == AfterStop::Stands)
        return;
    bool confirmed = false;
    if (after == AfterStop::Reopened) {
        const uint32_t sentIn = session;
        if ((cnc = Cnc())) {
            const bool resent = send(*cnc);
            wentOut = wentOut || resent;
            // The reopened link's own reads come after the stop.
            if (tells && connected && session == sentIn)
                events.openedAndHostTold(*cnc);
            // A link that closed again is dropped before the machinist reads why.
            confirmed = tells && !LinkClosedDuring(sentIn) && resent;
        }
    }
    if (tells && !confirmed && !run.Silenced())
        host.showText(wentOut ? StopSentText() : StopNotSentText());
}
