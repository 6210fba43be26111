// The plug-in's own settings, one row each: the name of its bit, its field
// (named as its key in the host's store), type and default, the control that
// sets it, the control's value for one unit of the setting, whether the host's
// store keeps it for the next session, and whether the poll pushes it back to
// its control. The fields, the bits, the load, the write, the commands and the
// poll's pushes are all built from this list; a flag goes to the store and to
// the panel as 1 or 0.
#pragma once

#include <cstdint>

#include "common/control_codes.h"

// Whether the host's store keeps a setting.
enum class SettingKept : uint8_t { Persisted, SessionOnly };
// Whether the poll pushes a setting back to the control that sets it.
enum class SettingShown : uint8_t { PushedBack, NotPushed };

// Of the fields: jogVel is a fraction of full speed, shown in percent;
// stepSize the length of one jog step; autoSync pushes the host's tools after
// each post; autoMonitor reads tool edits back on each poll; stepJog jogs by
// steps instead of continuously; fullJogSpeed jogs at full speed, whatever
// jogVel says. The two jog switches last only for the session, and their
// buttons show their own state.
#define KORVEX_SETTINGS(X)                                                                    \
    X(JogVel, jogVel, double, 0.25, CodeJogVel, 100.0, Persisted, PushedBack)                 \
    X(StepSize, stepSize, double, 1.0, CodeStepSize, 1.0, Persisted, PushedBack)              \
    X(AutoSync, autoSync, bool, false, CodeAutoSync, 1.0, Persisted, PushedBack)              \
    X(AutoMonitor, autoMonitor, bool, false, CodeAutoMonitor, 1.0, Persisted, PushedBack)     \
    X(StepJog, stepJog, bool, false, CodeStepJog, 1.0, SessionOnly, NotPushed)                \
    X(FullJogSpeed, fullJogSpeed, bool, false, CodeFullJogSpeed, 1.0, SessionOnly, NotPushed)

// A setting pushed back is shown by its control; one that is not leaves the
// control to the host.
#define KORVEX_SETTING_CHECK(name, field, type, byDefault, code, scale, kept, shown)               \
    static_assert(RowOfCode(code).command == CodeCommand::Setting &&                                 \
                      (RowOfCode(code).feed == PollFeed::Setting) ==                                 \
                          (SettingShown::shown == SettingShown::PushedBack),                         \
                  #field " is set as a setting, and shown as one when pushed back");
KORVEX_SETTINGS(KORVEX_SETTING_CHECK)
#undef KORVEX_SETTING_CHECK

enum SettingIndex {
#define KORVEX_SETTING_INDEX(name, ...) SettingIndex##name,
    KORVEX_SETTINGS(KORVEX_SETTING_INDEX)
#undef KORVEX_SETTING_INDEX
    kSettingCount
};

// One bit each in SettingsState::known for the persisted settings; a
// session-only setting has none, so nothing of it is ever written.
enum SettingBit : uint8_t {
#define KORVEX_SETTING_BIT(name, field, type, byDefault, code, scale, kept, shown) \
    Setting##name = SettingKept::kept == SettingKept::Persisted ? 1 << SettingIndex##name : 0,
    KORVEX_SETTINGS(KORVEX_SETTING_BIT)
#undef KORVEX_SETTING_BIT
};
// Every persisted setting.
inline constexpr uint8_t SettingsAll = 0
#define KORVEX_SETTING_ALL(name, ...) | Setting##name
    KORVEX_SETTINGS(KORVEX_SETTING_ALL)
#undef KORVEX_SETTING_ALL
    ;

// The settings and what this session knows of them.
struct SettingsState {
#define KORVEX_SETTING_FIELD(name, field, type, byDefault, ...) type field = byDefault;
    KORVEX_SETTINGS(KORVEX_SETTING_FIELD)
#undef KORVEX_SETTING_FIELD
    // The persisted settings this session knows (SettingBit): read from the
    // host's store by a successful DllInit, or set by a command. Only these
    // are written back at unload, so a session that never had the user's
    // values (a failed DllInit, a host that only called ktInit) leaves the
    // store as it was.
    uint8_t known = 0;
    bool initialised = false;  // DllInit has read them; the position marker is drawn from then on
};
