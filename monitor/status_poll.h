// The status poll: reads the controller within the poll's budget, asks whether
// the link still stands and only then shows what it read on the host's panel.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include <wx/string.h>

#include "common/settings.h"
#include "host/control_registry.h"
#include "monitor/poll_cycle.h"
#include "monitor/raw_codes_text.h"

class ControllerLink;
class HostPanel;
class StateMonitor;
class ResumeSafetyMove;
class StopCount;
class ToolSync;

class StatusPoll {
public:
    StatusPoll(ControllerLink& controllerLink, HostPanel& hostPanel, const SettingsState& settingsState,
               StateMonitor& stateMonitor, ToolSync& tools, ResumeSafetyMove& resumeMove, const StopCount& stopCount)
        : link(controllerLink),
          panel(hostPanel),
          settings(settingsState),
          monitor(stateMonitor),
          toolSync(tools),
          safetyMove(resumeMove),
          stops(stopCount)
    {
    }
    StatusPoll(const StatusPoll&) = delete;
    StatusPoll& operator=(const StatusPoll&) = delete;

    // [host] Reads the controller within the poll's budget, asks whether the
    // link still stands and only then shows what it read.
    void Poll();
    // [host] What is told of each state read over a link that stood after the reads.
    void TellStateRead(std::function<void(int32_t state)> tell) { stateRead = std::move(tell); }

    // Work X, Y and Z as last shown, where the marker is drawn; kUnknownValue
    // until a position has been read.
    const double* WorkPos() const { return workPos; }
    const wxString& CodesText() const { return codesText; }
    // Polls before this time of the UI seam's clock rest after one that overran its budget.
    uint64_t RestUntilMs() const { return restUntilMs; }

private:
    // The reads from `from` to `to` (CycleAt positions) shown, with the
    // settings, a new state and, with `workRead`, the work position read
    // ahead of them, while the link of `linkSession` stands, no other poll
    // has run and no stop (the host's quit among them) has come since
    // `stopsAtStart`. [host]
    void ShowCycle(int32_t from, int32_t to, bool workRead, uint32_t linkSession, uint32_t stopsAtStart);
    // Whether a poll begun now makes no call and shows nothing: it runs inside
    // another poll's request or a link's opening, unless the safety move's box
    // or wait is the innermost hand-back under way.
    bool Nested() const;
    void PushRead(int32_t at);  // [host] the values of one position of the cycle
    // [host] Says on the status how far the readouts lag behind the machine, as of
    // `nowMs`, or takes back what it said once they have caught up.
    void SayLag(uint64_t nowMs);

    ControllerLink& link;
    HostPanel& panel;
    const SettingsState& settings;
    StateMonitor& monitor;
    ToolSync& toolSync;
    ResumeSafetyMove& safetyMove;
    const StopCount& stops;
    std::function<void(int32_t state)> stateRead;

    // A poll is under way: a poll the host runs inside one of its requests
    // makes no controller call and shows nothing. It began inside the safety
    // move's hand-back `underWayIn` (0 none).
    bool underWay = false;
    uint32_t underWayIn = 0;
    uint32_t fullPolls = 0;  // polls that read the controller: one nested in another's request ends its pushes
    uint32_t session = 0;  // the link whose cycle this is; a new link starts the cycle afresh
    int32_t next = CycleAt::GCodes;  // the read the next poll goes on from
    // No whole cycle has fitted one poll's budget since the link opened or a
    // poll last overran: each poll reads the work position after the state.
    bool slow = true;
    // A poll that overran its budget is followed by a rest of the same
    // length: polls before this time of the UI seam's clock read nothing.
    uint64_t restUntilMs = 0;
    CycleReads reads;
    // When the values shown were read: the round of the cycle under way
    // began, the last whole round began, the work position was last read.
    uint64_t roundBeganMs = 0;
    uint64_t oldestShownMs = 0;
    uint64_t workShownMs = 0;
    int32_t lagShownS = 0;  // the figure of the lag text shown, in seconds; 0 none
    wxString lagText;       // the lag text shown, which the poll alone takes back

    // What the poll showed the host last.
    wxString codesText;     // the G and M codes text last sent to its control
    RawCodesText rawCodes;  // the controller's codes texts as last read
    double workPos[3] = {kUnknownValue, kUnknownValue, kUnknownValue};  // work X, Y, Z, where the marker is drawn
    int32_t lastLine = -1;  // program line last reported to the host; -1 none
};
