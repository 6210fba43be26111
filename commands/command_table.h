// The command table's vocabulary: what a code's handler is, the route by
// which a command reaches it, and what it is handed. The table itself, one
// row per code or range that carries a command, stands with its handlers in
// the command dispatcher, checked there against the codes' table.
#pragma once

#include <cstdint>

#include "common/control_codes.h"
#include "controller/cnc_api.h"

class CancelToken;
class ControllerLink;
class DriveReset;
class Jogging;
class ResumeSafetyMove;
class ToolSync;
struct SettingsState;

// The parts a handler may act on, lent by the plug-in's root for the one
// command.
struct CommandParts {
    SettingsState& settings;
    ControllerLink& link;
    ResumeSafetyMove& safetyMove;
    Jogging& jog;
    DriveReset& driveReset;
    ToolSync& toolSync;
};

// What a command hands its handler. `offset` counts from the first code of
// the handler's row: the axis of an axis range, the channel of the outputs.
struct LocalCommand {
    const CommandParts& parts;
    int32_t offset;
    double value;
};
// What a command sent to the controller hands its handler, over the link's
// gate or as a stop ahead of it; `run` is what the command watches.
struct SentCommand {
    const CommandParts& parts;
    const CncApi& cnc;
    int32_t offset;
    double value;
    const CancelToken& run;
};

// What a row's handler is, by the code's command in the codes' table.
enum class HandlerKind : uint8_t {
    Setting,  // stores one of the plug-in's own settings
    JogAxis,  // jogs the axis of its code, in its code's direction
    Value,    // acts on every notification
    Output,   // sets the output of its code to the value
    Press,    // acts on a press only
    Stop,     // stops the machine
};

// How a command reaches its handler.
enum class Route : uint8_t {
    Local,     // no controller call: a setting, or a jog, which asks for the controller itself
    OverGate,  // through the link's gate, only while a link answers
    AsStop,    // delivered whatever the link's state, ahead of the gate, and again over a reopened link
};

// One row per code or range of codes that carries a command.
struct CommandRow {
    int32_t first, last;
    HandlerKind kind;
    Route route;
    void (*local)(const LocalCommand&);  // the handler of a local route
    void (*sent)(const SentCommand&);    // the handler of the route over the gate
    // The handler of a stop: its calls, and the result of the first, which
    // tells whether the stop went out.
    int32_t (*stop)(const SentCommand&);
};

constexpr CommandRow SettingRow(int32_t code, void (*handler)(const LocalCommand&))
{
    return {code, code, HandlerKind::Setting, Route::Local, handler, nullptr, nullptr};
}
constexpr CommandRow JogRow(int32_t first, int32_t last, void (*handler)(const LocalCommand&))
{
    return {first, last, HandlerKind::JogAxis, Route::Local, handler, nullptr, nullptr};
}
constexpr CommandRow ValueRow(int32_t code, void (*handler)(const SentCommand&))
{
    return {code, code, HandlerKind::Value, Route::OverGate, nullptr, handler, nullptr};
}
constexpr CommandRow OutputRow(int32_t first, int32_t last, void (*handler)(const SentCommand&))
{
    return {first, last, HandlerKind::Output, Route::OverGate, nullptr, handler, nullptr};
}
constexpr CommandRow PressRow(int32_t first, int32_t last, void (*handler)(const SentCommand&))
{
    return {first, last, HandlerKind::Press, Route::OverGate, nullptr, handler, nullptr};
}
constexpr CommandRow PressRow(int32_t code, void (*handler)(const SentCommand&))
{
    return PressRow(code, code, handler);
}
constexpr CommandRow StopRow(int32_t code, int32_t (*handler)(const SentCommand&))
{
    return {code, code, HandlerKind::Stop, Route::AsStop, nullptr, nullptr, handler};
}

// The kind of handler that a code's command needs.
constexpr bool KindFits(CodeCommand command, HandlerKind kind)
{
    switch (command) {
    case CodeCommand::Setting: return kind == HandlerKind::Setting;
    case CodeCommand::Jog: return kind == HandlerKind::JogAxis;
    case CodeCommand::EveryValue: return kind == HandlerKind::Value || kind == HandlerKind::Output;
    case CodeCommand::Press: return kind == HandlerKind::Press || kind == HandlerKind::Stop;
    case CodeCommand::None: return false;
    }
    return false;
}

// The route that a kind of handler takes.
constexpr Route RouteOf(HandlerKind kind)
{
    switch (kind) {
    case HandlerKind::Setting:
    case HandlerKind::JogAxis: return Route::Local;
    case HandlerKind::Stop: return Route::AsStop;
    case HandlerKind::Value:
    case HandlerKind::Output:
    case HandlerKind::Press: return Route::OverGate;
    }
    return Route::Local;
}
