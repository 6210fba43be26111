// The host's machine-control panel as the plug-in sees it: the controls the
// host registered, the host's switch, and every request that changes what
// the panel shows. Each request goes through the plug-in base current at that
// moment: the host may quit or replace it inside the request before.
#pragma once

#include <cstdint>

#include <wx/string.h>

#include "common/control_enabling.h"
#include "host/control_registry.h"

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
    void ShowMessage(const wxString& text);            // [host]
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

    bool enabled = false;                          // Switch: the host has switched the plug-in on
    ControlSlot controls[kControlSlotCount] = {};  // Register: the registered controls, in registration order
    int32_t controlCount = 0;                      // Register: slots of `controls` in use
    ControlIndex controlIndex;                     // Register: the slots by code, for the poll's pushes
    wxString statusText;                           // SetText: the text last sent to the status control
    uint32_t switchOffs = 0;                       // Switch
};
