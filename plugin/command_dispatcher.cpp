#include <cmath>
#include <string>

#include "commands/cancel_token.h"
#include "commands/command_table.h"
#include "commands/fixed_decimal.h"
#include "common/safe_number.h"
#include "controller/cnc_vocabulary.h"
#include "plugin/korvex.h"

namespace {
// Axis letters in the order of every axis code range.
const char kAxisLetters[] = "XYZABC";
const char kHomeLetters[] = "xyzabc";

void RunLine(const CncApi& cnc, const std::string& line)
{
    cnc.CncRunSingleLine(line.c_str());
}

// Flips a controller output from its current state. A point the controller
// does not have has no state to flip and is left alone.
void ToggleOutput(const CncApi& cnc, int32_t channel)
{
    const CncIoStatus* status = cnc.CncGetIOStatus(channel);
    if (status)
        cnc.CncSetOutput(channel, status->value == 0 ? 1 : 0);
}

// The spindle control flips the spindle from its state at the moment of the
// notification, whatever the control's value says.
void ToggleSpindle(const SentCommand& sent)
{
    const CncIoStatus* spindle = sent.cnc.CncGetIOStatus(CncIo::Spindle);
    if (spindle)
        RunLine(sent.cnc, spindle->value != 0 ? "M5" : "M3");
}

void StartOrResume(const SentCommand& sent)
{
    const CommandParts& parts = sent.parts;
    const CncApi& cnc = sent.cnc;
    if (parts.safetyMove.Holds(SafetyMoveAsk::Start))
        return;
    const int32_t state = cnc.CncGetState();
    if (!CncState::IsInterrupted(state)) {
        // Only a ready controller begins a new job; a start it refuses, say
        // while a jog still runs in a paused job, keeps the height that job's
        // safety move will lift to.
        if (state == CncState::Ready)
            parts.safetyMove.JobStarted();
        parts.link.MotionSent();
        cnc.CncRunOrResumeJob();
        return;
    }
    // The sequence halts at a stop that comes while it runs; the start
    // checks once more before it resumes.
    if (!parts.safetyMove.ConfirmAndReturn()) {
        if (parts.safetyMove.SaidWhy())
            sent.run.Said();
        return;
    }
    // The safety move hands control to the host, which may have dropped the
    // link and released the library meanwhile.
    const CncApi* resumed = sent.run.Cancelled() ? nullptr : parts.link.Cnc();
    if (resumed) {
        parts.link.MotionSent();
        resumed->CncRunOrResumeJob();
    }
    parts.safetyMove.ClearLegLine();
}

// A command's value for a flag: on when nonzero.
bool IsOn(double value)
{
    return value != 0.0;
}

void TakeSetting(bool& setting, double value, double)
{
    setting = IsOn(value);
}

// A number reaches its setting only as a number other than zero (DropsValue).
void TakeSetting(double& setting, double value, double scale)
{
    setting = value / scale;
}

// The settings' handlers, one per row of the settings' table: they need no
// controller, so a machinist can set them before it runs, and a persisted one
// is kept for the next session once a command has set it.
#define KORVEX_STORE_SETTING(name, field, type, byDefault, code, scale, kept, shown) \
    void Store##name(const LocalCommand& command)                                    \
    {                                                                                \
        SettingsState& settings = command.parts.settings;                           \
        TakeSetting(settings.field, command.value, scale);                           \
        settings.known |= Setting##name;                                             \
    }
KORVEX_SETTINGS(KORVEX_STORE_SETTING)
#undef KORVEX_STORE_SETTING

// A release is a stop: it goes out whatever the link's state.
void JogAxisOfCode(const LocalCommand& command)
{
    const int32_t code = CodeJogFirst + command.offset;
    if (command.value == 0.0)
        command.parts.jog.Release(JogCodeToAxis(code));
    else
        command.parts.jog.Press(JogCodeToAxis(code), JogCodeDirection(code));
}

void SetOutput(const SentCommand& sent)
{
    sent.cnc.CncSetOutput(CodeOutputFirst + sent.offset, TruncateToInt32(sent.value));
}
void ToggleOutput5(const SentCommand& sent)
{
    ToggleOutput(sent.cnc, CncIo::Output5);
}
void ToggleOutput4(const SentCommand& sent)
{
    ToggleOutput(sent.cnc, CncIo::Output4);
}
void EnableBlockDelete(const SentCommand& sent)
{
    sent.cnc.CncEnableBlockDelete(TruncateToInt32(sent.value));
}
void SetSingleStep(const SentCommand& sent)
{
    sent.cnc.CncSingleStepMode(TruncateToInt32(sent.value));
}
void SetSimulation(const SentCommand& sent)
{
    sent.cnc.CncSetSimulationMode(TruncateToInt32(sent.value));
}

void ResetDrives(const SentCommand& sent)
{
    sent.parts.driveReset.ResetAndEnable(sent.run);
}
// Homing moves the machine: noted as motion as it goes out.
void HomeAll(const SentCommand& sent)
{
    sent.parts.link.MotionSent();
    RunLine(sent.cnc, "gosub home_all");
}
void PauseJob(const SentCommand& sent)
{
    sent.cnc.CncPauseJob();
}
// Stop always pauses before it resets; the pause tells whether it went out.
int32_t PauseThenReset(const SentCommand& sent)
{
    const int32_t paused = sent.cnc.CncPauseJob();
    sent.cnc.CncReset();
    return paused;
}
void RewindJob(const SentCommand& sent)
{
    sent.cnc.CncRewindJob();
}
void ZeroAxis(const SentCommand& sent)
{
    RunLine(sent.cnc, std::string("G92 ") + kAxisLetters[sent.offset] + "0");
}
void HomeAxis(const SentCommand& sent)
{
    sent.parts.link.MotionSent();
    RunLine(sent.cnc, std::string("gosub home_") + kHomeLetters[sent.offset]);
}
void PushTools(const SentCommand& sent)
{
    sent.parts.toolSync.SyncTools();
}
void SetWorkPosition(const SentCommand& sent)
{
    RunLine(sent.cnc, std::string("G92 ") + kAxisLetters[sent.offset] + FixedDecimal(sent.value));
}
void SetFeed(const SentCommand& sent)
{
    RunLine(sent.cnc, "F " + FixedDecimal(sent.value));
}
void SetFeedOverride(const SentCommand& sent)
{
    sent.cnc.CncSetFeedOverride(sent.value / 100.0);
}
void SetSpindleSpeed(const SentCommand& sent)
{
    RunLine(sent.cnc, "S " + FixedDecimal(sent.value));
}

// Every code the host can send a command for, in the codes' order.
constexpr CommandRow kCommands[] = {
    OutputRow(CodeOutputFirst, CodeOutputLast, SetOutput),
    PressRow(CodeResetDrives, ResetDrives),
    PressRow(CodeHomeAll, HomeAll),
    PressRow(CodeStart, StartOrResume),
    PressRow(CodePause, PauseJob),
    StopRow(CodeStop, PauseThenReset),
    PressRow(CodeRewind, RewindJob),
    ValueRow(CodeToggleOutput5, ToggleOutput5),
    ValueRow(CodeToggleOutput4, ToggleOutput4),
    ValueRow(CodeSpindle, ToggleSpindle),
    JogRow(CodeJogFirst, CodeJogLast, JogAxisOfCode),
    PressRow(CodeZeroAxisFirst, CodeZeroAxisLast, ZeroAxis),
    SettingRow(CodeStepJog, StoreStepJog),
    PressRow(CodeHomeAxisFirst, CodeHomeAxisLast, HomeAxis),
    ValueRow(CodeBlockDelete, EnableBlockDelete),
    ValueRow(CodeSingleStep, SetSingleStep),
    SettingRow(CodeFullJogSpeed, StoreFullJogSpeed),
    PressRow(CodePushTools, PushTools),
    SettingRow(CodeAutoSync, StoreAutoSync),
    SettingRow(CodeAutoMonitor, StoreAutoMonitor),
    ValueRow(CodeSimulation, SetSimulation),
    PressRow(CodeWorkPosFirst, CodeWorkPosLast, SetWorkPosition),
    PressRow(CodeFeed, SetFeed),
    PressRow(CodeFeedOverride, SetFeedOverride),
    PressRow(CodeSpindleSpeed, SetSpindleSpeed),
    SettingRow(CodeStepSize, StoreStepSize),
    SettingRow(CodeJogVel, StoreJogVel),
};

// The row of `code`, or null for a code that carries no command.
constexpr const CommandRow* CommandOf(int32_t code)
{
    for (const CommandRow& row : kCommands) {
        if (code >= row.first && code <= row.last)
            return &row;
    }
    return nullptr;
}

// Every code whose row carries a command has exactly one row here, over the
// same codes, with a handler of its kind on its kind's route; no row here
// covers a code without a command. A stop is a way of stopping the machine.
constexpr bool CommandsMatchTheCodes()
{
    for (const ControlCodeRow& codes : kControlCodes) {
        if (codes.command == CodeCommand::None) {
            for (int32_t code = codes.first; code <= codes.last; ++code) {
                if (CommandOf(code))
                    return false;
            }
            continue;
        }
        const CommandRow* row = CommandOf(codes.first);
        if (!row || row->first != codes.first || row->last != codes.last || !KindFits(codes.command, row->kind) ||
            row->route != RouteOf(row->kind) || (row->route == Route::Local) != (row->local != nullptr) ||
            (row->route == Route::OverGate) != (row->sent != nullptr) ||
            (row->route == Route::AsStop) != (row->stop != nullptr) ||
            (row->kind == HandlerKind::Stop && codes.safetyMove != DuringSafetyMove::Halts))
            return false;
    }
    for (const CommandRow& row : kCommands) {
        if (RowOfCode(row.first).first != row.first || RowOfCode(row.first).last != row.last)
            return false;
    }
    return true;
}
static_assert(CommandsMatchTheCodes(), "a command code without its handler, or a handler off its code's row");

// A code that takes a number takes neither a zero nor a value that is no
// number: a setting would keep it for good, a line would carry it.
bool DropsValue(const ControlCodeRow& row, double value)
{
    return row.value == CodeValue::Number && (value == 0.0 || !std::isfinite(value));
}
}  // namespace

void Korvex::OnCommand(int32_t code, double value)
{
    const CommandRow* command = CommandOf(code);
    const ControlCodeRow& row = RowOfCode(code);
    if (!command || DropsValue(row, value))
        return;
    const int32_t offset = code - command->first;
    const CommandParts parts{settings, link, safetyMove, jog, driveReset, toolSync};
    // Settings and jogs run whatever the controller's state: a release must
    // clear a held axis even after the controller has gone.
    if (command->route == Route::Local) {
        command->local(LocalCommand{parts, offset, value});
        return;
    }
    if (safetyMove.Holds(SafetyMoveAsk::Command, code))
        return;
    // Only a command that calls the controller asks for the link, so that a
    // button's release sends nothing and says nothing.
    if (row.command == CodeCommand::Press && value == 0.0)
        return;
    // Each way of stopping the machine ends whatever a command under way was
    // still waiting for, a running safety move too, whatever the controller
    // reports afterwards. Nothing cancels the stop itself.
    const bool stop = row.safetyMove == DuringSafetyMove::Halts;
    if (stop)
        AdvanceStops();
    // Noted after this stop's own advance: a later stop silences it, and ends
    // whatever it is not itself, such as the drive reset's enable sequence.
    const CancelToken never(stops, panel, CancelToken::Ends::Never);
    if (command->route == Route::AsStop) {
        link.DeliverStop(LinkOpener::Machinist, never,
                         [&](const CncApi& cnc) { return command->stop(SentCommand{parts, cnc, offset, value, never}); });
        return;
    }
    const CancelToken run(stops, panel);
    link.SendOverLink(stop ? never : run,
                      [&](const CncApi& cnc) { command->sent(SentCommand{parts, cnc, offset, value, run}); });
}

void Korvex::AdvanceStops()
{
    stops.Advance();
    safetyMove.Halt();
    lateWatch.StopCame();
}
