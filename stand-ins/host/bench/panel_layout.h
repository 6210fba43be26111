// The bench's machine-control panel as data: every control it registers with
// the plug-in, in registration order, with its label, its kind of widget and
// the group it sits in.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/string.h>

enum class Widget {
    Button,      // a press sends 1.0
    JogButton,   // 1.0 while held, 0.0 on release
    Toggle,      // a check box: each change sends its new state
    Entry,       // a number field: Enter sends the number; shows what is pushed
    Readout,     // shows the pushed number
    Lamp,        // shows a pushed flag as lit or dark; a press sends 1.0
    Text,        // shows the pushed text
    Region,      // a part of the bench (MDI, post, tool table) enabled by state
};

struct PanelControl {
    int32_t code;
    wxString label;
    Widget widget;
    wxString group;
};

// The I/O points shown: the registry holds 100 controls, the panel's other
// controls take 64 of them, so points 0 to 35 of the controller's 52 fit.
constexpr int kShownIoPoints = 36;

// The whole panel, in the order the controls are registered.
const std::vector<PanelControl>& PanelControls();

// The row of `code`, or null.
const PanelControl* FindPanelControl(int32_t code);

// Codes whose values change on every poll while the machine moves; the log
// gathers them into one line instead of one line per change.
bool IsMotionReadout(int32_t code);
