// The simulated machine and its controller: state number, positions and
// offsets, joints, I/O, tool table, the loaded job and every motion. The
// server owns one and calls Tick at the simulation rate; every other call is
// a request of the controller library or of the control interface. Not
// thread-safe: the server serialises all calls.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "controller/cnc_abi.h"
#include "controller/cnc_vocabulary.h"
#include "gcode_line.h"
#include "motion_segment.h"
#include "path_trace.h"
#include "wire_format.h"

// The simulator's states: those the plug-in tells apart under their shared
// names, the others within the shared ranges, with meanings of the
// simulator's own.
namespace SimState {
constexpr int32_t EmergencyStop = 1;
constexpr int32_t Ready = CncState::Ready;
constexpr int32_t DrivesOff = 3;
constexpr int32_t JobError = 4;
constexpr int32_t MotionFault = 5;
constexpr int32_t JobRunning = CncState::JobRunning;
constexpr int32_t JobSimulating = 7;
constexpr int32_t JobStepping = 8;
constexpr int32_t LineRunning = 9;
constexpr int32_t Homing = 10;
constexpr int32_t Pausing = 11;
constexpr int32_t Paused = CncState::Paused;
constexpr int32_t ToolChange = 13;
constexpr int32_t StepStop = 14;
constexpr int32_t ProgramStop = 15;
constexpr int32_t Tracking = CncState::Tracking;
constexpr int32_t Jogging = CncState::Jogging;
constexpr int32_t Moving = CncState::Moving;

static_assert(CncState::IsFault(DrivesOff) && CncState::IsFault(JobError) && CncState::IsFault(MotionFault),
              "the faults that a reset clears");
static_assert(CncState::IsRunning(JobSimulating) && CncState::IsRunning(JobStepping) &&
                  CncState::IsRunning(LineRunning) && CncState::IsRunning(Homing),
              "the states in which something runs");
static_assert(CncState::IsInterrupted(Pausing) && CncState::IsInterrupted(ToolChange) &&
                  CncState::IsInterrupted(StepStop) && CncState::IsInterrupted(ProgramStop),
              "the states of an interrupted job");

// Nothing moves and nothing will until a command comes: the emergency stop,
// ready, a fault, or a job interrupted once its pause has taken hold. A job
// (simulated too), a line, homing, the pause's own tick and every manual
// motion are under way.
constexpr bool AtRest(int32_t number)
{
    return number == EmergencyStop || number == Ready || CncState::IsFault(number) ||
           (CncState::IsInterrupted(number) && number != Pausing);
}
}  // namespace SimState

// Results of commands: accepted, refused in the current state, bad argument.
enum SimResult : int32_t { SimAccepted = 0, SimRefused = 1, SimBadArgument = 2 };

class Machine {
public:
    static constexpr double kTickSeconds = 0.01;

    Machine();
    void Tick(double seconds);

    // State and texts.
    int32_t State() const { return state; }
    std::string StateText(int32_t number) const;
    int32_t EmergencyStopActive() const { return emergencyStop; }
    int32_t AllHomed() const;
    int32_t SimulationMode() const { return simulation; }
    int32_t SingleStepMode() const { return singleStep; }
    int32_t BlockDelete() const { return blockDelete; }
    int32_t ExecLine() const { return execLine; }
    int32_t InterpreterLine() const { return interpreterLine; }
    std::string GcodesText() const;
    std::string McodesText() const;

    // Positions, feed, spindle, joints, tools.
    Axes MachinePosition() const { return position; }
    Axes WorkPosition() const;
    Axes OriginOffset() const { return origin; }
    double ToolZOffset() const { return toolZOffset; }
    double ActualFeed() const { return actualFeed; }
    double FeedOverride() const { return feedOverride; }
    double SpindleSpeed() const { return outputs[3] ? spindleSpeed : 0.0; }
    const CncPauseStatus& Pause() const { return pause; }
    bool JointHomed(int32_t joint, int32_t& homedFlag) const;
    bool JointMaxVelocity(int32_t joint, double& velocity) const;
    int32_t CurrentTool() const { return currentTool; }
    bool Tool(int32_t number, CncToolRecord& record) const;

    // I/O: points 0 to 51 are outputs; inputs 1 (emergency stop) and 2
    // (drives enabled) report the machine.
    bool IoPoint(int32_t point, int32_t& value) const;
    int32_t Input(int32_t number) const;
    int32_t SetOutput(int32_t point, int32_t value);

    // Job control.
    int32_t LoadJob(const std::string& path, int32_t& lineCount);
    int32_t RunOrResume();
    int32_t PauseJob();
    int32_t AbortJob();
    int32_t RewindJob();
    int32_t Reset();
    int32_t RunSingleLine(const std::string& line);
    int32_t SetFeedOverride(double factor);
    int32_t SetSimulationMode(int32_t on);
    int32_t SetSingleStepMode(int32_t on);
    int32_t SetBlockDelete(int32_t on);

    // Motion.
    int32_t StartJog(const Axes& amounts, double speedFactor, int32_t continuous);
    int32_t StopJog(int32_t axis);
    int32_t StartTracking();
    int32_t SetTrackingVelocity(const Axes& velocities, const CncAxisFlags& flags);
    int32_t StopTracking();
    int32_t MoveTo(const Axes& target, const CncAxisFlags& flags, double speedFactor);

    // Tool table.
    int32_t UpdateTool(const CncToolRecord& record, int32_t number);
    int32_t LoadToolTable();

    // The control interface.
    void ForceState(int32_t number, const std::string& text);
    void SetEmergencyStop(bool pressed);
    void FaultNextMove() { faultNextMove = true; }
    void SetResumeAllowed(bool allowed) { resumeAllowed = allowed; }
    void SetOrigin(const Axes& offset) { origin = offset; }
    // A soft limit: a move to a machine Z above `max` is refused, and said so
    // in the controller's log.
    void SetZLimit(double max) { zLimit = max; }
    void SetLog(std::function<void(const std::string&)> write) { log = std::move(write); }
    int32_t EditTool(int32_t number, double diameter, double length, const std::string* name);

    // The trace of the path from here on; every tick and every request adds
    // to it what they changed.
    void StartTrace() { trace.Start(TraceNow()); }
    void NoteTrace() { trace.Note(TraceNow()); }
    const PathTrace& Trace() const { return trace; }

private:
    enum class Outcome { Done, Moving, Stopped, Failed };
    struct JogAxis {
        bool held = false;
        bool continuous = false;
        double velocity = 0.0;
        double remaining = 0.0;
    };

    bool IsInterrupted() const;
    bool MayMove() const;
    double ActiveToolOffset() const;
    bool DrivesReady();
    void BeginMotion(int32_t motionState);
    void Fault(int32_t number, const std::string& text);
    void StopMotion();
    // Motion stopped and the program rewound, the machine ready.
    void ReturnToReady();
    void RewindProgram();
    void EnterInterrupted(int32_t number, bool toolChange);
    int32_t JobState() const;
    Axes MachineTarget(const GcodeBlock& block) const;
    Outcome Execute(const GcodeBlock& block, bool inJob, MotionSegment& move, std::string& error);
    void RunNextJobLine();
    void FinishJobLine();
    void TickJob(double seconds);
    void TickJog(double seconds);
    bool FinishMove(MotionSegment& move);
    bool TakeFaultNextMove();
    TracePoint TraceNow() const;

    int32_t state = SimState::DrivesOff;
    int32_t restState = SimState::Ready;
    std::string faultText = "Drives not enabled: reset needed";
    bool emergencyStop = false;
    bool drivesEnabled = false;
    bool faultNextMove = false;
    bool resumeAllowed = true;
    double zLimit = std::numeric_limits<double>::infinity();
    std::function<void(const std::string&)> log = [](const std::string&) {};
    int32_t simulation = 0, singleStep = 0, blockDelete = 0;

    Axes position = {};
    Axes origin = {};
    Axes maxVelocity = {};
    double toolZOffset = 0.0;
    int32_t homed[kCncAxisCount] = {};
    int modalMotion = 0;
    double feed = 1000.0;
    double feedOverride = 1.0;
    double actualFeed = 0.0;
    double spindleSpeed = 0.0;
    int32_t outputs[kCncIoPointCount] = {};
    int32_t currentTool = 0;
    int32_t selectedTool = 0;
    CncToolRecord tools[kCncToolCount] = {};
    CncPauseStatus pause = {};

    std::string jobName;
    std::vector<std::string> jobLines;
    size_t nextLine = 0;
    int32_t execLine = 0, interpreterLine = 0;
    MotionSegment jobMove;
    MotionSegment directMove;
    JogAxis jog[kCncAxisCount];
    Axes trackingVelocity = {};
    PathTrace trace;
};
