// The control codes under which the host registers its panel's controls:
// one row per code or range of codes, with all that the plug-in does with
// it. The ControlCode names and the table of rows are both built from the
// one list below.
#pragma once

#include <cstdint>
#include <iterator>

#include "common/control_enabling.h"

// How a command takes its value.
enum class CodeValue : uint8_t {
    Level,   // a flag or an output level: on when nonzero, an integer where one is needed
    Number,  // a number for a line or a setting: a value that is no number is dropped as a zero is
};

// What a command does while the safety move runs.
enum class DuringSafetyMove : uint8_t {
    Runs,  // acts as at any other time
    // Held back: nested in the safety move's dialog or waits, it would move
    // the machine or change its coordinates while the tool moves back.
    Held,
    Halts,  // a way of stopping the machine: it also ends the safety move
};

// When a press or an edit of the control reaches the controller.
enum class CodeCommand : uint8_t {
    None,        // no command: a display, or a control that is only enabled and disabled
    Setting,     // sets one of the plug-in's own settings; no controller call
    Jog,         // a jog button; jogging asks for the controller itself
    EveryValue,  // on every notification, whatever the value
    Press,       // on a press only, that is a nonzero value
};

// What the status poll pushes to the control, and from which record.
enum class PollFeed : uint8_t {
    Nothing,
    Setting,          // the setting, as the settings table shows it
    CodesText,        // CncGetCurrentGcodesText and CncGetCurrentMcodesText, as one text
    IoPoint,          // CncGetIOStatus(point)->value, one code per point
    SpindleOutput,    // CncGetIOStatus(CncIo::Spindle)->value
    MachinePosition,  // CncGetMachinePosition(), x to c: one code per axis
    WorkPosition,     // CncGetWorkPosition(), x to c: one code per axis
    ActualFeed,       // CncGetActualFeed()
    SpindleSpeed,     // CncGetSpindleStatus()->speed
    FeedOverride,     // CncGetActualFeedOverride(): a factor at the controller, a percentage on the panel
    BlockDelete,      // CncGetBlocDelete()
    SingleStep,       // CncGetSingleStepMode()
    AllAxesHomed,     // CncGetAllAxesHomed(); a push of 0 also shows "Not homed."
    SimulationMode,   // CncGetSimulationMode()
    JointHomed,       // CncGetJointStatus(joint)->homed: one code per joint
};

// The codes in ascending order. CODE(name, code, ...) names one code
// Code<name>; RANGE(name, first, last, ...) names Code<name>First and
// Code<name>Last. Then: enabled (EnablingKind without "Enabled"), value,
// during the safety move, command, poll feed. Axis ranges run X, Y, Z, A, B, C.
#define KORVEX_CONTROL_CODES(CODE, RANGE)                                                                \
    RANGE(Output, 0, 51, Always, Level, Runs, EveryValue, IoPoint) /* set controller output `code` */ \
    CODE(ResetDrives, 1000, Always, Level, Halts, Press, Nothing)                                       \
    CODE(HomeAll, 1001, UpToIdle, Level, Held, Press, AllAxesHomed)                                     \
    CODE(Start, 1002, UnlessRunning, Level, Runs, Press, Nothing) /* or resume, by the safety move */   \
    CODE(Pause, 1003, UpToRunning, Level, Halts, Press, Nothing)                                        \
    CODE(Stop, 1004, Always, Level, Halts, Press, Nothing) /* pause, then reset */                      \
    CODE(Rewind, 1005, UpToIdle, Level, Halts, Press, Nothing)                                          \
    CODE(ToggleOutput5, 1006, Always, Level, Runs, EveryValue, Nothing)                                 \
    CODE(ToggleOutput4, 1007, Always, Level, Runs, EveryValue, Nothing)                                 \
    CODE(Spindle, 1008, BelowManualMotion, Level, Runs, EveryValue, SpindleOutput) /* flips it */       \
    RANGE(Jog, 1009, 1020, UnlessRunning, Level, Runs, Jog, Nothing) /* plus, minus per axis */         \
    RANGE(ZeroAxis, 1021, 1026, BelowManualMotion, Level, Held, Press, Nothing) /* "G92 X0" */          \
    CODE(StepJog, 1027, UnlessRunning, Level, Runs, Setting, Nothing)                                   \
    RANGE(HomeAxis, 1028, 1033, UpToIdle, Level, Held, Press, JointHomed)                               \
    CODE(BlockDelete, 1034, UnlessRunning, Level, Runs, EveryValue, BlockDelete)                        \
    CODE(SingleStep, 1035, UnlessRunning, Level, Runs, EveryValue, SingleStep)                          \
    CODE(FullJogSpeed, 1036, UnlessRunning, Level, Runs, Setting, Nothing)                              \
    CODE(PushTools, 1037, UpToIdle, Level, Held, Press, Nothing)                                        \
    CODE(AutoSync, 1038, UpToIdle, Level, Runs, Setting, Setting)                                       \
    CODE(AutoMonitor, 1039, UpToIdle, Level, Runs, Setting, Setting)                                    \
    CODE(Simulation, 1040, UpToIdle, Level, Runs, EveryValue, SimulationMode)                           \
    RANGE(WorkPos, 2000, 2005, BelowManualMotion, Number, Held, Press, WorkPosition) /* "G92 X<v>" */   \
    CODE(Feed, 2006, Never, Number, Runs, Press, Nothing) /* "F <v>" */                                 \
    CODE(FeedOverride, 2007, Always, Number, Runs, Press, FeedOverride) /* in percent */                \
    CODE(ActualFeed, 2008, Never, Number, Runs, None, ActualFeed)                                       \
    CODE(SpindleSpeed, 2009, UpToRunning, Number, Runs, Press, SpindleSpeed) /* "S <v>" */              \
    RANGE(MachinePos, 2010, 2015, Never, Number, Runs, None, MachinePosition)                           \
    CODE(StepSize, 2016, Always, Number, Runs, Setting, Setting)                                        \
    CODE(JogVel, 2017, Always, Number, Runs, Setting, Setting) /* in percent */                         \
    CODE(EnabledUnlessRunning, 3000, UnlessRunning, Level, Runs, None, Nothing)                         \
    RANGE(EnabledWhenIdle, 3001, 3002, BelowManualMotion, Level, Runs, None, Nothing)                   \
    CODE(CodesText, 3003, Never, Level, Runs, None, CodesText) /* the G and M codes in force */         \
    CODE(StatusText, 3004, Never, Level, Runs, None, Nothing) /* ShowMessage's texts */

enum ControlCode : int32_t {
#define KORVEX_NAME_CODE(name, code, ...) Code##name = code,
#define KORVEX_NAME_RANGE(name, first, last, ...) Code##name##First = first, Code##name##Last = last,
    KORVEX_CONTROL_CODES(KORVEX_NAME_CODE, KORVEX_NAME_RANGE)
#undef KORVEX_NAME_CODE
#undef KORVEX_NAME_RANGE
};

struct ControlCodeRow {
    int32_t first, last;
    EnablingKind kind;
    CodeValue value;
    DuringSafetyMove safetyMove;
    CodeCommand command;
    PollFeed feed;

    constexpr int32_t Count() const { return last - first + 1; }
};

inline constexpr ControlCodeRow kControlCodes[] = {
#define KORVEX_RANGE_ROW(name, first, last, kind, value, safetyMove, command, feed)                   \
    {first, last, Enabled##kind, CodeValue::value, DuringSafetyMove::safetyMove, CodeCommand::command, \
     PollFeed::feed},
// Every column spelled out: MSVC's traditional preprocessor hands variable
// arguments forwarded to another macro on as a single argument.
#define KORVEX_CODE_ROW(name, code, kind, value, safetyMove, command, feed) \
    KORVEX_RANGE_ROW(name, code, code, kind, value, safetyMove, command, feed)
    KORVEX_CONTROL_CODES(KORVEX_CODE_ROW, KORVEX_RANGE_ROW)
#undef KORVEX_CODE_ROW
#undef KORVEX_RANGE_ROW
};

// What a code the table does not hold is: enabled always, no command, no display.
inline constexpr ControlCodeRow kUnknownCode = {0, -1, EnabledAlways, CodeValue::Level, DuringSafetyMove::Runs,
                                               CodeCommand::None, PollFeed::Nothing};

// The row of `code`, matched exactly.
constexpr const ControlCodeRow& RowOfCode(int32_t code)
{
    for (const ControlCodeRow& row : kControlCodes) {
        if (code >= row.first && code <= row.last)
            return row;
    }
    return kUnknownCode;
}

// One past the highest code the table holds.
inline constexpr int32_t kControlCodeEnd = std::end(kControlCodes)[-1].last + 1;

// The row that the poll pushes `feed` to: each feed but the settings' names
// one row. In a constant expression a feed that no row names does not compile.
constexpr const ControlCodeRow& RowFedBy(PollFeed feed)
{
    for (const ControlCodeRow& row : kControlCodes) {
        if (row.feed == feed)
            return row;
    }
    throw "no row holds this feed";
}

// Whether a command from a control with this row leaves the control showing a
// value that only the poll can correct, so that its next push is sent even
// when unchanged. Home all is not one: its lamp's value pushed again as 0
// would bring "Not homed." back on every press.
constexpr bool EchoesThePoll(const ControlCodeRow& row)
{
    return row.command != CodeCommand::None && row.feed != PollFeed::Nothing && row.first != CodeHomeAll;
}

// The axis index 0..5 (X, Y, Z, A, B, C) of a jog code, else -1.
constexpr int32_t JogCodeToAxis(int32_t code)
{
    return code < CodeJogFirst || code > CodeJogLast ? -1 : (code - CodeJogFirst) / 2;
}

// The direction of a jog code: +1 for the plus buttons (even offsets from
// the first), -1 for the minus buttons.
constexpr int32_t JogCodeDirection(int32_t code)
{
    return (code - CodeJogFirst) % 2 == 0 ? 1 : -1;
}
