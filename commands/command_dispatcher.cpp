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
        korvex.link.MotionSent();
        cnc.CncRunOrResumeJob();
        return;
    }
    // The sequence halts at a stop that comes while it runs; the start
    // checks once more before it resumes.
    if (!korvex.safetyMove.SafetyMove() || run.Cancelled())
        return;
    // The safety move hands control to the host, which may have dropped the
    // link and released the library meanwhile.
    if (const CncApi* resumed = korvex.link.Cnc()) {
        korvex.link.MotionSent();
        resumed->CncRunOrResumeJob();
    }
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
// not one of them, or that goes on to the press stage.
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

// What a press hands its action.
struct Pressed {
    Korvex& korvex;
    const CncApi& cnc;
    int32_t offset;  // from the first code of the action's range: the axis, for an axis range
    double value;
    const CommandRun& run;
};

// Homing moves the machine: noted as motion as it goes out.
void Home(const Pressed& p, const std::string& line)
{
    p.korvex.link.MotionSent();
    RunLine(p.cnc, line);
}

// What a press of the codes first to last sends.
struct PressAction {
    int32_t first, last;
    void (*act)(const Pressed&);
};

constexpr PressAction kPressActions[] = {
    {CodeResetDrives, CodeResetDrives, [](const Pressed& p) { p.korvex.driveReset.ResetAndEnable(p.run); }},
    {CodeHomeAll, CodeHomeAll, [](const Pressed& p) { Home(p, "gosub home_all"); }},
    {CodeStart, CodeStart, [](const Pressed& p) { StartOrResume(p.korvex, p.cnc, p.run); }},
    {CodePause, CodePause, [](const Pressed& p) { p.cnc.CncPauseJob(); }},
    {CodeRewind, CodeRewind, [](const Pressed& p) { p.cnc.CncRewindJob(); }},
    {CodeZeroAxisFirst, CodeZeroAxisLast,
     [](const Pressed& p) { RunLine(p.cnc, std::string("G92 ") + kAxisLetters[p.offset] + "0"); }},
    {CodeHomeAxisFirst, CodeHomeAxisLast,
     [](const Pressed& p) { Home(p, std::string("gosub home_") + kHomeLetters[p.offset]); }},
    {CodePushTools, CodePushTools, [](const Pressed& p) { p.korvex.toolSync.SyncTools(); }},
    {CodeWorkPosFirst, CodeWorkPosLast,
     [](const Pressed& p) { RunLine(p.cnc, std::string("G92 ") + kAxisLetters[p.offset] + FixedDecimal(p.value)); }},
    {CodeFeed, CodeFeed, [](const Pressed& p) { RunLine(p.cnc, "F " + FixedDecimal(p.value)); }},
    {CodeFeedOverride, CodeFeedOverride, [](const Pressed& p) { p.cnc.CncSetFeedOverride(p.value / 100.0); }},
    {CodeSpindleSpeed, CodeSpindleSpeed, [](const Pressed& p) { RunLine(p.cnc, "S " + FixedDecimal(p.value)); }},
};

// The action of `code`, or null for a code that sends nothing on a press.
constexpr const PressAction* PressActionOf(int32_t code)
{
    for (const PressAction& action : kPressActions) {
        if (code >= action.first && code <= action.last)
            return &action;
    }
    return nullptr;
}

// Every code whose row acts on a press has its action, and every action
// covers one whole row of such codes. Stop is the one press without an
// action here: the link delivers it on a path of its own.
constexpr bool PressActionsMatchTheCodes()
{
    for (const ControlCodeRow& row : kControlCodes) {
        if (row.command != CodeCommand::Press || row.first == CodeStop)
            continue;
        for (int32_t code = row.first; code <= row.last; ++code) {
            if (!PressActionOf(code))
                return false;
        }
    }
    for (const PressAction& action : kPressActions) {
        const ControlCodeRow& row = RowOfCode(action.first);
        if (row.command != CodeCommand::Press || row.first != action.first || row.last != action.last)
            return false;
    }
    return true;
}
static_assert(PressActionsMatchTheCodes(), "a press code without its action, or an action off its row");

// Codes that act on a press only, that is on a nonzero value.
void RunPressCommand(Korvex& korvex, const CncApi& cnc, int32_t code, double value, const CommandRun& run)
{
    if (const PressAction* action = PressActionOf(code))
        action->act(Pressed{korvex, cnc, code - action->first, value, run});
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
        // Stop always pauses before it resets; the pause tells whether it went out.
        link.DeliverStop(LinkOpener::Machinist, [](const CncApi& cnc) {
            const int32_t paused = cnc.CncPauseJob();
            cnc.CncReset();
            return paused;
        });
        return;
    }
    // Noted after the drive reset's own stop: a later one ends its enable sequence.
    const CommandRun run(stops, panel);
    link.SendOverLink(stop ? CommandRun(stops, panel, CommandRun::Ends::Never) : run, [&](const CncApi& cnc) {
        if (code >= CodeOutputFirst && code <= CodeOutputLast)
            cnc.CncSetOutput(code, TruncateToInt32(value));
        else if (!RunValueCommand(cnc, code, value))
            RunPressCommand(*this, cnc, code, value, run);
    });
}

void Korvex::AdvanceStops()
{
    stops.Advance();
    safetyMove.Halt();
    lateWatch.StopCame();
}
