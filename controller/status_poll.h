// The status poll: reads the controller within the poll's budget, asks whether
// the link still stands and only then shows what it read on the host's panel.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include <wx/string.h>

#include "controller/poll_cycle.h"
#include "controller/raw_codes_text.h"
#include "plugin/control_registry.h"
#include "plugin/settings.h"

class ControllerLink;
class HostPanel;
class StateMonitor;
class ResumeSafetyMove;
class ToolSync;

class StatusPoll {
public:
    StatusPoll(ControllerLink& theLink, HostPanel& thePanel, const SettingsState& theSettings,
               StateMonitor& stateMonitor, ToolSync& tools, ResumeSafetyMove& move)
        : link(theLink),
          panel(thePanel),
          settings(theSettings),
          monitor(stateMonitor),
          toolSync(tools),
          safetyMove(move)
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
    int32_t LastLine() const { return lastLine; }
    // Polls before this time of the UI seam's clock rest after one that overran its budget.
    uint64_t RestUntilMs() const { return restUntilMs; }

private:
    // The reads from `from` to `to` (CycleAt positions) shown, with the
    // settings and a new state, while the link of `linkSession` stands. [host]
    void ShowCycle(int32_t from, int32_t to, uint32_t linkSession);
    void PushRead(int32_t at);  // [host] the values of one position of the cycle

    ControllerLink& link;
    HostPanel& panel;
    const SettingsState& settings;
    StateMonitor& monitor;
    ToolSync& toolSync;
    ResumeSafetyMove& safetyMove;
    std::function<void(int32_t state)> stateRead;

    // A poll is under way: a poll the host runs inside one of its requests
    // makes no controller call and shows nothing.
    bool underWay = false;
    uint32_t session = 0;  // the link whose cycle this is; a new link starts the cycle afresh
    int32_t next = CycleAt::GCodes;  // the read the next poll goes on from
    // A poll that overran its budget is followed by a rest of the same
    // length: polls before this time of the UI seam's clock read nothing.
    uint64_t restUntilMs = 0;
    CycleReads reads;

    // What the poll showed the host last.
    wxString codesText;     // the G and M codes text last sent to its control
    RawCodesText rawCodes;  // the controller's codes texts as last read
    double workPos[3] = {kUnknownValue, kUnknownValue, kUnknownValue};  // work X, Y, Z, where the marker is drawn
    int32_t lastLine = -1;  // program line last reported to the host; -1 none
};
