#include <cmath>
#include <string>

#include "commands/command_run.h"
#include "commands/fixed_decimal.h"
#include "controller/cnc_vocabulary.h"
#include "plugin/korvex.h"
#include "plugin/safe_number.h"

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
void ToggleSpindle(const CncApi& cnc)
{
    const CncIoStatus* spindle = cnc.CncGetIOStatus(CncIo::Spindle);
    if (spindle)
        RunLine(cnc, spindle->value != 0 ? "M5" : "M3");
}

void StartOrResume(Korvex& korvex, const CncApi& cnc, const CommandRun& run)
{
    if (korvex.safetyMove.Holds(SafetyMoveAsk::Start))
        return;
    const int32_t state = cnc.CncGetState();
    if (!CncState::IsInterrupted(state)) {
        // Only a ready controller begins a new job; a start it refuses, say
        // while a jog still runs in a paused job, keeps the height that job's
        // safety move will lift to.
        if (state == CncState::Ready)
            korvex.safetyMove.JobStarted();
        cnc.CncRunOrResumeJob();
        return;
    }
    // The sequence halts at a stop that comes while it runs; the start
    // checks once more before it resumes.
    if (!korvex.safetyMove.SafetyMove() || run.Cancelled())
        return;
    // The safety move hands control to the host, which may have dropped the
    // link and released the library meanwhile.
    if (const CncApi* resumed = korvex.link.Cnc())
        resumed->CncRunOrResumeJob();
}

void Jog(Jogging& jog, int32_t code, int32_t axis, double value)
{
    const int32_t direction = JogCodeDirection(code);
    // A release is a stop: it goes out whatever the link's state.
    if (value == 0.0)
        jog.JogAxis(axis, direction, false);
    else
        jog.Press(axis, direction);
}

// A command's value for a flag: on when nonzero.
bool IsOn(double value)
{
    return value != 0.0;
}

bool TakeSetting(bool& setting, double value, double)
{
    setting = IsOn(value);
    return true;
}

// A number setting takes a press only: a zero never stores, and neither does
// a value that is no number, which would be kept for good.
bool TakeSetting(double& setting, double value, double scale)
{
    if (value == 0.0 || !std::isfinite(value))
        return false;
    setting = value / scale;
    return true;
}

// The plug-in's own settings: they need no controller, so a machinist can
// set them before it runs, and the persisted ones are kept for the next
// session once a command has set them.
bool ApplySetting(SettingsState& settings, Jogging& jog, int32_t code, double value)
{
    switch (code) {
    case CodeStepJog: jog.SetStepJog(IsOn(value)); return true;
    case CodeFullJogSpeed: jog.SetFullJogSpeed(IsOn(value)); return true;
#define KORVEX_APPLY_SETTING(name, field, type, byDefault, code, scale) \
    case code:                                                            \
        if (TakeSetting(settings.field, value, scale))                    \
            settings.known |= Setting##name;                              \
        return true;
        KORVEX_SETTINGS(KORVEX_APPLY_SETTING)
#undef KORVEX_APPLY_SETTING
    default: return false;
    }
}

// Whether the command calls the controller at all: only those ask for the
// link, so that a button's release or a zero sends nothing and says nothing.
bool CallsController(const ControlCodeRow& row, double value)
{
    if (row.command == CodeCommand::EveryValue)
        return true;
    if (value == 0.0 || (row.value == CodeValue::Number && !std::isfinite(value)))
        return false;
    return row.command == CodeCommand::Press;
}

// Codes that act on every notification. Returns false for a code that is
// not one of them, or that goes on to the push stage.
bool RunValueCommand(const CncApi& cnc, int32_t code, double value)
{
    switch (code) {
    case CodeToggleOutput5: ToggleOutput(cnc, CncIo::Output5); return false;
    case CodeToggleOutput4: ToggleOutput(cnc, CncIo::Output4); return false;
    case CodeSpindle: ToggleSpindle(cnc); return false;
    case CodeBlockDelete: cnc.CncEnableBlockDelete(TruncateToInt32(value)); return true;
    case CodeSingleStep: cnc.CncSingleStepMode(TruncateToInt32(value)); return true;
    case CodeSimulation: cnc.CncSetSimulationMode(TruncateToInt32(value)); return true;
    default: return false;
    }
}

// Codes that act on a press only, that is on a nonzero value.
void RunPushCommand(Korvex& korvex, const CncApi& cnc, int32_t code, double value, const CommandRun& run)
{
    if (code >= CodeZeroAxisFirst && code <= CodeZeroAxisLast) {
        RunLine(cnc, std::string("G92 ") + kAxisLetters[code - CodeZeroAxisFirst] + "0");
        return;
    }
    if (code >= CodeHomeAxisFirst && code <= CodeHomeAxisLast) {
        RunLine(cnc, std::string("gosub home_") + kHomeLetters[code - CodeHomeAxisFirst]);
        return;
    }
    if (code >= CodeWorkPosFirst && code <= CodeWorkPosLast) {
        RunLine(cnc, std::string("G92 ") + kAxisLetters[code - CodeWorkPosFirst] + FixedDecimal(value));
        return;
    }
    switch (code) {
    case CodeResetDrives: korvex.driveReset.ResetAndEnable(run); break;
    case CodeHomeAll: RunLine(cnc, "gosub home_all"); break;
    case CodeStart: StartOrResume(korvex, cnc, run); break;
    case CodePause: cnc.CncPauseJob(); break;
    case CodeRewind: cnc.CncRewindJob(); break;
    case CodePushTools: korvex.toolSync.SyncTools(); break;
    case CodeFeed: RunLine(cnc, "F " + FixedDecimal(value)); break;
    case CodeFeedOverride: cnc.CncSetFeedOverride(value / 100.0); break;
    case CodeSpindleSpeed: RunLine(cnc, "S " + FixedDecimal(value)); break;
    default: break;
    }
}
}  // namespace

void Korvex::OnCommand(int32_t code, double value)
{
    if (ApplySetting(settings, jog, code, value))
        return;
    // Jogging asks for the controller itself: a release must clear a held
    // axis even after the controller has gone.
    const int32_t axis = JogCodeToAxis(code);
    if (axis >= 0) {
        Jog(jog, code, axis, value);
        return;
    }
    const ControlCodeRow& row = RowOfCode(code);
    if (safetyMove.Holds(SafetyMoveAsk::Command, code))
        return;
    if (!CallsController(row, value))
        return;
    // Each way of stopping the machine ends whatever a command under way was
    // still waiting for, a running safety move too, whatever the controller
    // reports afterwards. Nothing cancels the stop itself.
    const bool stop = row.safetyMove == DuringSafetyMove::Halts;
    if (stop)
        AdvanceStops();
    if (code == CodeStop) {
        // Stop always pauses before it resets.
        link.DeliverStop(LinkOpener::Machinist, [](const CncApi& cnc) {
            cnc.CncPauseJob();
            cnc.CncReset();
        });
        return;
    }
    // Noted after the drive reset's own stop: a later one ends its enable sequence.
    const CommandRun run(stops, panel);
    link.SendOverLink(stop ? CommandRun(stops, panel, CommandRun::Ends::Never) : run, [&](const CncApi& cnc) {
        if (code >= CodeOutputFirst && code <= CodeOutputLast)
            cnc.CncSetOutput(code, TruncateToInt32(value));
        else if (!RunValueCommand(cnc, code, value))
            RunPushCommand(*this, cnc, code, value, run);
    });
}

void Korvex::AdvanceStops()
{
    stops.Advance();
    safetyMove.Halt();
}
