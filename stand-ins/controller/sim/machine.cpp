#include "machine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "job_file.h"

namespace {

bool InRange(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

// Copies item `number` of `items` (a joint's, a tool's, a point's) to
// `value`; false, and `value` untouched, for a number the machine lacks.
template <typename Items, typename Value>
bool ItemAt(const Items& items, int32_t number, Value& value)
{
    if (!InRange(number, 0, static_cast<int32_t>(std::size(items)) - 1))
        return false;
    value = items[static_cast<size_t>(number)];
    return true;
}

bool AllFinite(const Axes& values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// Speed factors of jogs and moves: a fraction of the joints' velocities.
bool ValidSpeedFactor(double factor) { return std::isfinite(factor) && factor > 0.0; }

void CopyName(char (&description)[80], const std::string& name)
{
    std::memset(description, 0, sizeof description);
    std::memcpy(description, name.data(), std::min(name.size(), sizeof description - 1));
}

std::string BaseName(const std::string& path)
{
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

Machine::Machine()
{
    // Linear axes in mm/s, rotary axes in degrees/s.
    maxVelocity = {50.0, 50.0, 50.0, 90.0, 90.0, 90.0};
    for (int32_t number = 0; number < kCncToolCount; ++number)
        tools[number].number = number;
    pause.resumeAllowed = 1;
}

// ---- state and texts ------------------------------------------------------

std::string Machine::StateText(int32_t number) const
{
    bool current = number == state && !faultText.empty();
    switch (number) {
    case SimState::EmergencyStop: return "Emergency stop";
    case SimState::Ready: return "Ready";
    case SimState::DrivesOff: return current ? faultText : "Drives not enabled: reset needed";
    case SimState::JobError: return current ? faultText : "Job error: reset needed";
    case SimState::MotionFault: return current ? faultText : "Motion fault: reset needed";
    case SimState::JobRunning: return "Running " + (jobName.empty() ? std::string("job") : jobName);
    case SimState::JobSimulating: return "Simulating " + (jobName.empty() ? std::string("job") : jobName);
    case SimState::JobStepping: return "Single step";
    case SimState::LineRunning: return "Executing line";
    case SimState::Homing: return "Homing";
    case SimState::Pausing: return "Pausing";
    case SimState::Paused: return "Paused";
    case SimState::ToolChange: return "Tool change: load tool " + std::to_string(currentTool);
    case SimState::StepStop: return "Single step stop";
    case SimState::ProgramStop: return "Program stop";
    case SimState::Tracking: return "Jogging (tracking)";
    case SimState::Jogging: return "Jogging";
    case SimState::Moving: return "Moving";
    default: return "Unknown state " + std::to_string(number);
    }
}

int32_t Machine::AllHomed() const
{
    return std::all_of(std::begin(homed), std::end(homed), [](int32_t flag) { return flag != 0; }) ? 1 : 0;
}

std::string Machine::GcodesText() const
{
    return "G" + std::to_string(modalMotion) + " G17 G21 G40 G49 G54 G80 G90 G94";
}

std::string Machine::McodesText() const
{
    std::string text = outputs[CncIo::Spindle] ? "M3" : "M5";
    if (outputs[CncIo::Output4])
        text += " M7";
    if (outputs[CncIo::Output5])
        text += " M8";
    if (!outputs[CncIo::Output4] && !outputs[CncIo::Output5])
        text += " M9";
    return text;
}

Axes Machine::WorkPosition() const
{
    Axes work;
    for (size_t axis = 0; axis < kCncAxisCount; ++axis)
        work[axis] = position[axis] - origin[axis] - (axis == 2 ? toolZOffset : 0.0);
    return work;
}

bool Machine::JointHomed(int32_t joint, int32_t& homedFlag) const { return ItemAt(homed, joint, homedFlag); }
bool Machine::JointMaxVelocity(int32_t joint, double& velocity) const { return ItemAt(maxVelocity, joint, velocity); }
bool Machine::Tool(int32_t number, CncToolRecord& record) const { return ItemAt(tools, number, record); }

// ---- I/O --------------------------------------------------------------------

bool Machine::IoPoint(int32_t point, int32_t& value) const { return ItemAt(outputs, point, value); }

int32_t Machine::Input(int32_t number) const
{
    if (number == 1)
        return emergencyStop ? 1 : 0;
    if (number == CncIo::Drives)
        return drivesEnabled ? 1 : 0;
    return 0;
}

int32_t Machine::SetOutput(int32_t point, int32_t value)
{
    if (!InRange(point, 0, kCncIoPointCount - 1))
        return SimBadArgument;
    outputs[point] = value ? 1 : 0;
    return SimAccepted;
}

// ---- shared helpers -----------------------------------------------------------

// A job stopped short of its end: pausing, paused, at a tool change, a
// single step or a program stop.
bool Machine::IsInterrupted() const { return CncState::IsInterrupted(state); }

// Manual motion starts from a standing machine: ready, or a job interrupted
// that has come to rest.
bool Machine::MayMove() const { return state == SimState::Ready || (IsInterrupted() && state != SimState::Pausing); }

double Machine::ActiveToolOffset() const
{
    return InRange(currentTool, 0, kCncToolCount - 1) ? tools[currentTool].length : 0.0;
}

bool Machine::DrivesReady()
{
    if (drivesEnabled)
        return true;
    Fault(SimState::DrivesOff, "Drives not enabled: reset needed");
    return false;
}

// Motion begun from an interrupted job ends in the paused state, so that the
// job can be resumed from where the machine then stands.
void Machine::BeginMotion(int32_t motionState)
{
    if (state == SimState::Ready || IsInterrupted())
        restState = state == SimState::Ready ? SimState::Ready : SimState::Paused;
    state = motionState;
}

void Machine::StopMotion()
{
    jobMove.active = false;
    directMove.active = false;
    for (JogAxis& axis : jog)
        axis = JogAxis();
    trackingVelocity = {};
}

void Machine::RewindProgram()
{
    jobMove.active = false;
    nextLine = 0;
    execLine = 0;
    interpreterLine = 0;
}

void Machine::ReturnToReady()
{
    StopMotion();
    RewindProgram();
    state = SimState::Ready;
}

void Machine::Fault(int32_t number, const std::string& text)
{
    StopMotion();
    state = number;
    faultText = text;
}

void Machine::EnterInterrupted(int32_t number, bool toolChange)
{
    pause.toolChange = toolChange ? 1 : 0;
    std::memcpy(&pause.pausePosition, position.data(), sizeof pause.pausePosition);
    pause.resumeAllowed = resumeAllowed ? 1 : 0;
    pause.output3 = outputs[CncIo::Spindle];
    pause.output4 = outputs[CncIo::Output4];
    pause.output5 = outputs[CncIo::Output5];
    state = number;
}

int32_t Machine::JobState() const
{
    if (singleStep)
        return SimState::JobStepping;
    return simulation ? SimState::JobSimulating : SimState::JobRunning;
}

bool Machine::TakeFaultNextMove()
{
    bool armed = faultNextMove;
    faultNextMove = false;
    return armed;
}

// ---- job control --------------------------------------------------------------

int32_t Machine::LoadJob(const std::string& path, int32_t& lineCount)
{
    lineCount = 0;
    if (state != SimState::Ready)
        return SimRefused;
    RewindProgram();
    jobLines.clear();
    jobName.clear();
    if (path.empty())
        return SimAccepted;
    if (!ReadJobFile(path, jobLines)) {
        Fault(SimState::JobError, "Cannot read job file " + path);
        return SimBadArgument;
    }
    jobName = BaseName(path);
    lineCount = static_cast<int32_t>(jobLines.size());
    return SimAccepted;
}

int32_t Machine::RunOrResume()
{
    bool interrupted = IsInterrupted();
    if (!interrupted && (state != SimState::Ready || jobLines.empty()))
        return SimRefused;
    if (!DrivesReady())
        return SimRefused;
    if (interrupted && jobMove.active)
        jobMove.Replan(position, maxVelocity);
    state = JobState();
    return SimAccepted;
}

int32_t Machine::PauseJob()
{
    if (!InRange(state, SimState::JobRunning, SimState::JobStepping))
        return SimRefused;
    EnterInterrupted(SimState::Pausing, false);
    return SimAccepted;
}

int32_t Machine::AbortJob()
{
    if (state == SimState::EmergencyStop || CncState::IsFault(state))
        return SimRefused;
    ReturnToReady();
    return SimAccepted;
}

int32_t Machine::RewindJob()
{
    if (state != SimState::Ready && !IsInterrupted())
        return SimRefused;
    ReturnToReady();
    return SimAccepted;
}

int32_t Machine::Reset()
{
    if (emergencyStop)
        return SimRefused;
    // Like a drive chain, a faulted machine wants the fault acknowledged
    // first: that reset clears it, and the next one brings the drives up.
    const bool faulted = CncState::IsFault(state);
    ReturnToReady();
    faultText.clear();
    drivesEnabled = drivesEnabled || !faulted;
    return SimAccepted;
}

int32_t Machine::RunSingleLine(const std::string& line)
{
    if (!MayMove())
        return SimRefused;
    GcodeBlock block;
    std::string error;
    if (!ParseGcodeLine(line, block, error)) {
        Fault(SimState::JobError, error);
        return SimBadArgument;
    }
    Outcome outcome = Execute(block, false, directMove, error);
    if (outcome == Outcome::Failed) {
        Fault(SimState::JobError, error);
        return SimBadArgument;
    }
    if (outcome == Outcome::Stopped)
        return SimRefused;
    if (outcome == Outcome::Moving)
        BeginMotion(block.homeAxes ? SimState::Homing : SimState::LineRunning);
    return SimAccepted;
}

int32_t Machine::SetFeedOverride(double factor)
{
    if (!std::isfinite(factor) || factor < 0.0)
        return SimBadArgument;
    feedOverride = factor;
    return SimAccepted;
}

int32_t Machine::SetSimulationMode(int32_t on)
{
    if (InRange(state, SimState::JobRunning, SimState::ProgramStop))
        return SimRefused;
    simulation = on ? 1 : 0;
    return SimAccepted;
}

int32_t Machine::SetSingleStepMode(int32_t on)
{
    singleStep = on ? 1 : 0;
    return SimAccepted;
}

int32_t Machine::SetBlockDelete(int32_t on)
{
    blockDelete = on ? 1 : 0;
    return SimAccepted;
}

// ---- executing blocks -----------------------------------------------------------

Axes Machine::MachineTarget(const GcodeBlock& block) const
{
    Axes target = position;
    for (size_t axis = 0; axis < kCncAxisCount; ++axis)
        if (block.hasAxis[axis])
            target[axis] = block.axis[axis] + origin[axis] + (axis == 2 ? toolZOffset : 0.0);
    return target;
}

Machine::Outcome Machine::Execute(const GcodeBlock& block, bool inJob, MotionSegment& move, std::string& error)
{
    bool moves = block.homeAxes || (block.HasAnyAxis() && !block.setPosition);
    if (block.Has(6) && moves) {
        error = "A tool change cannot share a line with a move";
        return Outcome::Failed;
    }
    if (block.hasFeed && block.feed < 0.0) {
        error = "Negative feed";
        return Outcome::Failed;
    }
    int motion = block.motion >= 0 ? block.motion : modalMotion;
    double lineFeed = block.hasFeed ? block.feed : feed;
    if (moves && !block.homeAxes && motion == 1 && lineFeed <= 0.0) {
        error = "Feed move without a feed";
        return Outcome::Failed;
    }
    if (moves && !DrivesReady())
        return Outcome::Stopped;

    if (block.hasFeed)
        feed = block.feed;
    if (block.hasSpeed)
        spindleSpeed = block.speed;
    if (block.tool >= 0)
        selectedTool = block.tool;
    if (block.motion >= 0)
        modalMotion = block.motion;
    for (int code : block.mcodes) {
        if (code == 3 || code == 5)
            outputs[CncIo::Spindle] = code == 3;
        else if (code == 7)
            outputs[CncIo::Output4] = 1;
        else if (code == 8)
            outputs[CncIo::Output5] = 1;
        else if (code == 9)
            outputs[CncIo::Output4] = outputs[CncIo::Output5] = 0;
    }
    // G92 shifts the origin offset itself, so that the offset the library
    // reports is the whole difference between machine and work positions,
    // tool length aside.
    if (block.setPosition) {
        Axes work = WorkPosition();
        for (size_t axis = 0; axis < kCncAxisCount; ++axis)
            if (block.hasAxis[axis])
                origin[axis] += work[axis] - block.axis[axis];
    }
    if (block.Has(6)) {
        currentTool = selectedTool;
        toolZOffset = ActiveToolOffset();
        if (inJob) {
            EnterInterrupted(SimState::ToolChange, true);
            return Outcome::Stopped;
        }
    }
    if (inJob && block.Has(0)) {
        EnterInterrupted(SimState::ProgramStop, false);
        return Outcome::Stopped;
    }
    if (inJob && (block.Has(2) || block.Has(30))) {
        ReturnToReady();
        return Outcome::Stopped;
    }
    if (!moves)
        return Outcome::Done;

    if (block.homeAxes) {
        Axes target = position;
        for (size_t axis = 0; axis < kCncAxisCount; ++axis)
            if (block.homeAxes & (1u << axis))
                target[axis] = 0.0;
        move.Plan(position, target, maxVelocity, 1.0, 0.0);
        move.homeAxes = block.homeAxes;
    } else {
        move.Plan(position, MachineTarget(block), maxVelocity, 1.0, motion == 1 ? lineFeed : 0.0);
        move.homeAxes = 0;
    }
    move.faultHalfway = TakeFaultNextMove();
    return Outcome::Moving;
}

void Machine::RunNextJobLine()
{
    if (nextLine >= jobLines.size()) {
        ReturnToReady();
        interpreterLine = static_cast<int32_t>(jobLines.size());
        return;
    }
    std::string text = jobLines[nextLine++];
    int32_t number = static_cast<int32_t>(nextLine);
    interpreterLine = number;
    execLine = number;
    size_t first = text.find_first_not_of(" \t");
    if (first != std::string::npos && text[first] == '/') {
        if (blockDelete) {
            FinishJobLine();
            return;
        }
        text.erase(first, 1);
    }
    GcodeBlock block;
    std::string error;
    if (!ParseGcodeLine(text, block, error)) {
        Fault(SimState::JobError, "Line " + std::to_string(number) + ": " + error);
        return;
    }
    Outcome outcome = Execute(block, true, jobMove, error);
    if (outcome == Outcome::Failed)
        Fault(SimState::JobError, "Line " + std::to_string(number) + ": " + error);
    else if (outcome == Outcome::Done)
        FinishJobLine();
    else if (outcome == Outcome::Moving && state == SimState::JobSimulating) {
        // A simulated run checks and counts the lines but leaves the machine still.
        jobMove.active = false;
        FinishJobLine();
    }
}

void Machine::FinishJobLine()
{
    if (state == SimState::JobStepping)
        EnterInterrupted(SimState::StepStop, false);
}

// ---- motion -----------------------------------------------------------------------

int32_t Machine::StartJog(const Axes& amounts, double speedFactor, int32_t continuous)
{
    if (state != SimState::Jogging && !MayMove())
        return SimRefused;
    if (!ValidSpeedFactor(speedFactor) || !AllFinite(amounts))
        return SimBadArgument;
    if (!DrivesReady())
        return SimRefused;
    double factor = std::min(speedFactor, 1.0);
    bool started = false;
    for (size_t axis = 0; axis < kCncAxisCount; ++axis) {
        // A held axis has had its press; a repeated amount for it is not a new one.
        if (amounts[axis] == 0.0 || jog[axis].held)
            continue;
        JogAxis& entry = jog[axis];
        entry.held = true;
        entry.continuous = continuous != 0;
        entry.velocity = std::copysign(maxVelocity[axis] * factor, amounts[axis]);
        entry.remaining = continuous ? 0.0 : amounts[axis];
        started = true;
    }
    if (started && state != SimState::Jogging)
        BeginMotion(SimState::Jogging);
    return SimAccepted;
}

int32_t Machine::StopJog(int32_t axis)
{
    if (!InRange(axis, 0, kCncAxisCount - 1))
        return SimBadArgument;
    // A step in progress runs to its end, so steps stay exact.
    jog[axis].held = false;
    jog[axis].continuous = false;
    return SimAccepted;
}

int32_t Machine::StartTracking()
{
    if (!MayMove())
        return SimRefused;
    if (!DrivesReady())
        return SimRefused;
    trackingVelocity = {};
    BeginMotion(SimState::Tracking);
    return SimAccepted;
}

int32_t Machine::SetTrackingVelocity(const Axes& velocities, const CncAxisFlags& flags)
{
    if (state != SimState::Tracking)
        return SimRefused;
    if (!AllFinite(velocities))
        return SimBadArgument;
    for (size_t axis = 0; axis < kCncAxisCount; ++axis)
        if (flags.flag[axis])
            trackingVelocity[axis] = std::clamp(velocities[axis], -maxVelocity[axis], maxVelocity[axis]);
    return SimAccepted;
}

int32_t Machine::StopTracking()
{
    if (state != SimState::Tracking)
        return SimRefused;
    trackingVelocity = {};
    state = restState;
    return SimAccepted;
}

int32_t Machine::MoveTo(const Axes& target, const CncAxisFlags& flags, double speedFactor)
{
    if (!MayMove())
        return SimRefused;
    if (!ValidSpeedFactor(speedFactor) || !AllFinite(target))
        return SimBadArgument;
    if (!DrivesReady())
        return SimRefused;
    Axes end = position;
    for (size_t axis = 0; axis < kCncAxisCount; ++axis)
        if (flags.flag[axis])
            end[axis] = target[axis];
    if (end[2] > zLimit) {
        char text[120];
        std::snprintf(text, sizeof text, "CncMoveTo refused: Z %.3f is beyond the Z limit %.3f", end[2], zLimit);
        log(text);
        return SimRefused;
    }
    directMove.Plan(position, end, maxVelocity, std::min(speedFactor, 1.0), 0.0);
    directMove.homeAxes = 0;
    directMove.faultHalfway = TakeFaultNextMove();
    BeginMotion(SimState::Moving);
    return SimAccepted;
}

// ---- tool table ---------------------------------------------------------------------

int32_t Machine::UpdateTool(const CncToolRecord& record, int32_t number)
{
    if (!InRange(number, 0, kCncToolCount - 1))
        return SimBadArgument;
    tools[number] = record;
    return SimAccepted;
}

// The active tool's offset is taken from the table when the tool is
// changed and when the table is loaded again.
int32_t Machine::LoadToolTable()
{
    toolZOffset = ActiveToolOffset();
    return SimAccepted;
}

int32_t Machine::EditTool(int32_t number, double diameter, double length, const std::string* name)
{
    if (!InRange(number, 0, kCncToolCount - 1) || !std::isfinite(diameter) || !std::isfinite(length))
        return SimBadArgument;
    tools[number].diameter = diameter;
    tools[number].length = length;
    if (name)
        CopyName(tools[number].description, *name);
    return SimAccepted;
}

// ---- control interface -------------------------------------------------------------

void Machine::ForceState(int32_t number, const std::string& text)
{
    StopMotion();
    state = number;
    if (IsInterrupted())
        EnterInterrupted(number, number == SimState::ToolChange);
    restState = SimState::Ready;
    faultText = text;
}

void Machine::SetEmergencyStop(bool pressed)
{
    if (pressed == emergencyStop)
        return;
    emergencyStop = pressed;
    if (pressed) {
        StopMotion();
        RewindProgram();
        outputs[CncIo::Spindle] = outputs[CncIo::Output4] = outputs[CncIo::Output5] = 0;
        drivesEnabled = false;
        state = SimState::EmergencyStop;
        faultText.clear();
    } else if (state == SimState::EmergencyStop) {
        state = SimState::DrivesOff;
        faultText = "Emergency stop released: reset needed";
    }
}

TracePoint Machine::TraceNow() const
{
    TracePoint now;
    now.state = state;
    now.exec = execLine;
    now.machine = position;
    now.work = WorkPosition();
    now.outputs = {outputs[CncIo::Spindle], outputs[CncIo::Output4], outputs[CncIo::Output5]};
    now.tool = currentTool;
    return now;
}

// ---- the clock ----------------------------------------------------------------------

// A move that has reached its end: a fault planned for it strikes now,
// otherwise the axes it homed are homed. False after a fault.
bool Machine::FinishMove(MotionSegment& move)
{
    move.active = false;
    if (move.faultHalfway) {
        Fault(SimState::MotionFault, "Following error");
        return false;
    }
    for (size_t axis = 0; axis < kCncAxisCount; ++axis)
        if (move.homeAxes & (1u << axis))
            homed[axis] = 1;
    return true;
}

void Machine::TickJob(double seconds)
{
    if (!jobMove.active) {
        RunNextJobLine();
        return;
    }
    if (jobMove.Advance(seconds, jobMove.feedMove ? feedOverride : 1.0, position) && FinishMove(jobMove))
        FinishJobLine();
}

void Machine::TickJog(double seconds)
{
    bool moving = false;
    for (size_t axis = 0; axis < kCncAxisCount; ++axis) {
        JogAxis& entry = jog[axis];
        if (entry.continuous && entry.held) {
            position[axis] += entry.velocity * seconds;
            moving = true;
        } else if (entry.remaining != 0.0) {
            double step = std::min(std::fabs(entry.remaining), std::fabs(entry.velocity) * seconds);
            step = std::copysign(step, entry.remaining);
            position[axis] += step;
            entry.remaining = std::fabs(entry.remaining - step) < 1e-12 ? 0.0 : entry.remaining - step;
            moving = true;
        }
    }
    if (!moving)
        state = restState;
}

void Machine::Tick(double seconds)
{
    Axes before = position;
    switch (state) {
    case SimState::JobRunning:
    case SimState::JobSimulating:
    case SimState::JobStepping:
        TickJob(seconds);
        break;
    case SimState::LineRunning:
    case SimState::Homing:
    case SimState::Moving:
        // A state set from the control interface has no move behind it.
        if (directMove.active && directMove.Advance(seconds, directMove.feedMove ? feedOverride : 1.0, position) &&
            FinishMove(directMove))
            state = restState;
        break;
    case SimState::Pausing:
        state = SimState::Paused;
        break;
    case SimState::Tracking:
        for (size_t axis = 0; axis < kCncAxisCount; ++axis)
            position[axis] += trackingVelocity[axis] * seconds;
        break;
    case SimState::Jogging:
        TickJog(seconds);
        break;
    default:
        break;
    }
    double pathSquared = 0.0;
    for (size_t axis = 0; axis < 3; ++axis)
        pathSquared += (position[axis] - before[axis]) * (position[axis] - before[axis]);
    actualFeed = seconds > 0.0 ? std::sqrt(pathSquared) / seconds * 60.0 : 0.0;
    NoteTrace();
}
