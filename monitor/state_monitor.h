// The state monitor: follows the controller's state, tells the machinist of a
// fault, a running job or a tool to load, and enables the panel's controls for
// the state's category. The poll makes its reads within its budget: the state
// on every poll, and for a state not yet applied the reads it needs, which a
// slow controller may spread over several polls.
#pragma once

#include <cstdint>

#include <wx/string.h>

#include "common/control_enabling.h"
#include "controller/cnc_api.h"
#include "controller/cnc_vocabulary.h"

class HostPanel;
class ToolSync;

// The reads a new state needs before the monitor applies it, one after another.
enum class StateRead : uint8_t { None, Text, Pause, ToolNumber, Done };

class StateMonitor {
public:
    StateMonitor(HostPanel& hostPanel, const ToolSync& tools) : panel(hostPanel), toolSync(tools) {}
    StateMonitor(const StateMonitor&) = delete;
    StateMonitor& operator=(const StateMonitor&) = delete;

    // Reads the state and returns it; one that differs from the state applied
    // starts its reads, or goes on with them when it is the state they were begun for.
    int32_t ReadState(const CncApi& cnc);
    // Makes the next read the new state needs; false when none is left.
    bool ReadStateDetail(const CncApi& cnc);
    // Whether a new state still needs a read, or has them all and is to be
    // applied; inline for the idle poll.
    bool Reading() const { return reading != StateRead::None && reading != StateRead::Done; }
    bool ToApply() const { return reading == StateRead::Done; }
    // [host] A new state whose reads are all made.
    void ApplyState();
    // The reads of a new state begun over a link that has gone count for nothing.
    void ForgetReads() { reading = StateRead::None; }

    int32_t LastState() const { return lastState; }
    StateCategory Category() const { return stateCategory; }

private:
    HostPanel& panel;
    const ToolSync& toolSync;  // its cache names a tool the host does not know

    int32_t lastState = CncState::AssumedAtStart;  // controller state applied last
    StateCategory stateCategory = CategoryNone;    // category last applied to the controls
    // A state that differs from `lastState`, and its reads so far: its text,
    // whether it stopped for a tool change, the tool to load.
    int32_t newState = CncState::AssumedAtStart;
    StateRead reading = StateRead::None;  // the next read; Done once it can be applied
    wxString stateText;
    bool toolChange = false;
    bool prompts = false;  // the tool number was read: the load prompt is shown
    int32_t toolNumber = 0;
};
