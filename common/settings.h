// The plug-in's persisted settings, one row each: the name of its bit, its
// field (named as its key in the host's store), type and default, the
// control that sets and shows it, and the control's value for one unit of
// the setting. The fields, the bits, the load, the write, the commands and
// the poll's pushes are all built from this list; a flag goes to the store
// and to the panel as 1 or 0.
#pragma once

#include <cstdint>

#include "common/control_codes.h"

#define KORVEX_SETTINGS(X)                                                                             \
    X(JogVel, jogVel, double, 0.25, CodeJogVel, 100.0) /* a fraction of full speed, shown in percent */ \
    X(StepSize, stepSize, double, 1.0, CodeStepSize, 1.0) /* length of one jog step */                 \
    X(AutoSync, autoSync, bool, false, CodeAutoSync, 1.0) /* push the host's tools after each post */  \
    X(AutoMonitor, autoMonitor, bool, false, CodeAutoMonitor, 1.0) /* read tool edits back each poll */

#define KORVEX_SETTING_CHECK(name, field, type, byDefault, code, scale)                                      \
    static_assert(RowOfCode(code).command == CodeCommand::Setting && RowOfCode(code).feed == PollFeed::Setting, \
                  #field " is set and shown as a setting");
KORVEX_SETTINGS(KORVEX_SETTING_CHECK)
#undef KORVEX_SETTING_CHECK

enum SettingIndex {
#define KORVEX_SETTING_INDEX(name, ...) SettingIndex##name,
    KORVEX_SETTINGS(KORVEX_SETTING_INDEX)
#undef KORVEX_SETTING_INDEX
    kSettingCount
};

// One bit each in SettingsState::known.
enum SettingBit : uint8_t {
#define KORVEX_SETTING_BIT(name, ...) Setting##name = 1 << SettingIndex##name,
    KORVEX_SETTINGS(KORVEX_SETTING_BIT)
#undef KORVEX_SETTING_BIT
    SettingsAll = (1 << kSettingCount) - 1,
};

// The settings and what this session knows of them.
struct SettingsState {
#define KORVEX_SETTING_FIELD(name, field, type, byDefault, ...) type field = byDefault;
    KORVEX_SETTINGS(KORVEX_SETTING_FIELD)
#undef KORVEX_SETTING_FIELD
    // The settings this session knows (SettingBit): read from the host's
    // store by a successful DllInit, or set by a command. Only these are
    // written back at unload, so a session that never had the user's values
    // (a failed DllInit, a host that only called ktInit) leaves the store as
    // it was.
    uint8_t known = 0;
    bool initialised = false;  // DllInit has read them; the position marker is drawn from then on
};
