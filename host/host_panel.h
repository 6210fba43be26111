// The host's machine-control panel as the plug-in sees it: the controls the
// host registered, the host's switch, and every request that changes what
// the panel shows. Each request goes through the plug-in base current at that
// moment: the host may quit or replace it inside the request before.
#pragma once

#include <cstdint>

#include <wx/string.h>

#include "common/control_enabling.h"
#include "host/control_registry.h"

// The texts the plug-in shows on the status control without being asked,
// most urgent first. One shown unasked replaces only a text of its own rank
// or a lower one; a command's own text, shown with ShowMessage, replaces any
// text and counts as none of them, so that any unasked text may follow it.
enum class StatusRank : uint8_t {
    StateMonitor = 1,  // the controller's state texts and the tool-load prompt
    Lag = 2,           // the readouts lag behind a slow controller
    NotHomed = 3,      // the "Not homed." of a push of 0 to the homed lamp
    SafetyMoveLeg = 4, // the safety move's leg lines
    None = 5,          // an empty status, or a command's own text
};

class HostPanel {
public:
    // A control registered under the code `value` names, in the next slot;
    // -1 when every slot is taken. The host is told nothing.
    int32_t Register(double value);
    // The host's switch: on when the integer part of `value` is nonzero.
    void Switch(double value);
    bool Enabled() const { return enabled; }
    // How often the host has switched the plug-in off; a command or post under
    // way that sees this change ends.
    uint32_t SwitchOffs() const { return switchOffs; }

    // [host] Inline: the poll pushes some ninety values a cycle and nearly all of
    // them are unchanged, so the test for a change must cost next to nothing.
    void SetValue(int32_t code, double value)
    {
        for (int32_t index = controlIndex.First(code); index >= 0; index = controlIndex.Next(index)) {
            if (!(value == controls[index].lastValue))
                PushValue(index, value);
        }
    }
    void SetText(int32_t code, const wxString& text);  // [host]
    // [host] Reads the host's string `key` into `buffer` of `capacity` UTF-16
    // units; false when there is no plug-in base or the host has none.
    bool ReadString(const char16_t* key, char16_t* buffer, int32_t capacity) const;
    // [host] A command's own text for its press: replaces any text.
    void ShowMessage(const wxString& text);
    // [host] A text shown unasked: shown when the status shows nothing of a
    // more urgent rank; false when refused.
    bool ShowUnasked(StatusRank rank, const wxString& text);
    // [host] Clears the status when it still shows `text`: the part that
    // showed a text may always take it back, and only it.
    void ClearOwn(const wxString& text);
    // The text last sent to the status control.
    const wxString& StatusText() const { return statusText; }

    // For a command from a control that the poll also feeds: the control
    // shows what was typed or clicked, which the controller may have ignored
    // or refused, so the next poll pushes the machine's value again.
    void ForgetPushes(int32_t code);
    // Whether every control registered under `code`, one of the plug-in's own,
    // shows `value` already, so that pushing it would send nothing; NaN always
    // counts as new.
    bool Shows(int32_t code, double value) const
    {
        for (int32_t index = controlIndex.FirstOfKnown(code); index >= 0; index = controlIndex.Next(index)) {
            if (!(value == controls[index].lastValue))
                return false;
        }
        return true;
    }

    // [host] Enables and disables each control as its kind allows in `category`;
    // only the controls whose state changes are told.
    void EnableFor(StateCategory category);
    // [host] The program line the controller is at.
    void ShowLine(int32_t line);
    // [host] The 3-D view is to be drawn again.
    void Redraw();

    // The registered controls, in registration order.
    int32_t ControlCount() const { return controlCount; }
    const ControlSlot& Slot(int32_t index) const { return controls[index]; }

private:
    // [host] Tells the host the new value of one slot; NaN always counts as new.
    void PushValue(int32_t index, double value);
    void ShowStatus(StatusRank rank, const wxString& text);  // [host]
    void SendText(int32_t code, const wxString& text);      // [host] to every control of `code`

    bool enabled = false;                          // Switch: the host has switched the plug-in on
    ControlSlot controls[kControlSlotCount] = {};  // Register: the registered controls, in registration order
    int32_t controlCount = 0;                      // Register: slots of `controls` in use
    ControlIndex controlIndex;                     // Register: the slots by code, for the poll's pushes
    wxString statusText;                           // SetText: the text last sent to the status control
    StatusRank statusRank = StatusRank::None;      // ShowMessage, ShowUnasked: the rank of `statusText`
    uint32_t switchOffs = 0;                       // Switch
    uint32_t enablingPasses = 0;                   // EnableFor: the passes begun
};
