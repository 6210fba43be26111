#include "request_handler.h"

#include <cstring>
#include <functional>
#include <map>

#include "wire_format.h"

namespace {

// A handler reads its arguments and writes its reply words; false rejects
// the request as malformed or out of range.
using Handler = std::function<bool(Machine&, WireReader&, WireWriter&)>;

Handler IntQuery(int32_t (Machine::*query)() const)
{
    return [query](Machine& m, WireReader&, WireWriter& out) { return out.Int((m.*query)()), true; };
}

Handler RealQuery(double (Machine::*query)() const)
{
    return [query](Machine& m, WireReader&, WireWriter& out) { return out.Real((m.*query)()), true; };
}

Handler AxesQuery(Axes (Machine::*query)() const)
{
    return [query](Machine& m, WireReader&, WireWriter& out) { return out.Reals((m.*query)()), true; };
}

Handler TextQuery(std::string (Machine::*query)() const)
{
    return [query](Machine& m, WireReader&, WireWriter& out) { return out.Text((m.*query)()), true; };
}

Handler Command(int32_t (Machine::*command)())
{
    return [command](Machine& m, WireReader&, WireWriter& out) { return out.Int((m.*command)()), true; };
}

Handler FlagCommand(int32_t (Machine::*command)(int32_t))
{
    return [command](Machine& m, WireReader& in, WireWriter& out) {
        int32_t value = static_cast<int32_t>(in.Int());
        return in.Ok() && (out.Int((m.*command)(value)), true);
    };
}

CncAxisFlags ReadFlags(WireReader& in)
{
    CncAxisFlags flags;
    for (int32_t& flag : flags.flag)
        flag = static_cast<int32_t>(in.Int());
    return flags;
}

bool OnOff(const std::string& word, bool& on)
{
    on = word == "on" || word == "1";
    return on || word == "off" || word == "0";
}

const std::map<std::string, Handler>& Handlers()
{
    static const std::map<std::string, Handler> handlers = {
        {"hello", [](Machine&, WireReader&, WireWriter& out) { return out.Word("cncsim"), true; }},
        {"ping", [](Machine&, WireReader&, WireWriter&) { return true; }},
        // The library's own liveness checks, under their entry points' names
        // so that they count as calls.
        {"CncConnectServer", [](Machine&, WireReader&, WireWriter&) { return true; }},
        {"CncIsServerConnected", [](Machine&, WireReader&, WireWriter&) { return true; }},

        {"CncGetState", IntQuery(&Machine::State)},
        {"CncGetEMStopActive", IntQuery(&Machine::EmergencyStopActive)},
        {"CncGetAllAxesHomed", IntQuery(&Machine::AllHomed)},
        {"CncGetSimulationMode", IntQuery(&Machine::SimulationMode)},
        {"CncGetSingleStepMode", IntQuery(&Machine::SingleStepMode)},
        {"CncGetBlocDelete", IntQuery(&Machine::BlockDelete)},
        {"CncGetCurExecLine", IntQuery(&Machine::ExecLine)},
        {"CncGetCurInterpreterLine", IntQuery(&Machine::InterpreterLine)},
        {"CncGetCurrentToolNumber", IntQuery(&Machine::CurrentTool)},
        {"CncGetCurrentGcodesText", TextQuery(&Machine::GcodesText)},
        {"CncGetCurrentMcodesText", TextQuery(&Machine::McodesText)},
        {"CncGetMachinePosition", AxesQuery(&Machine::MachinePosition)},
        {"CncGetWorkPosition", AxesQuery(&Machine::WorkPosition)},
        {"CncGetActualOriginOffset", AxesQuery(&Machine::OriginOffset)},
        {"CncGetActualToolZOffset", RealQuery(&Machine::ToolZOffset)},
        {"CncGetActualFeed", RealQuery(&Machine::ActualFeed)},
        {"CncGetActualFeedOverride", RealQuery(&Machine::FeedOverride)},
        {"CncGetSpindleStatus", RealQuery(&Machine::SpindleSpeed)},
        {"CncGetStateText",
         [](Machine& m, WireReader& in, WireWriter& out) {
             int32_t number = static_cast<int32_t>(in.Int());
             return in.Ok() && (out.Text(m.StateText(number)), true);
         }},
        {"CncGetPauseStatus",
         [](Machine& m, WireReader&, WireWriter& out) { return out.Bytes(&m.Pause(), sizeof(CncPauseStatus)), true; }},
        {"CncGetJointStatus",
         [](Machine& m, WireReader& in, WireWriter& out) {
             int32_t homed = 0;
             return m.JointHomed(static_cast<int32_t>(in.Int()), homed) && in.Ok() && (out.Int(homed), true);
         }},
        {"CncGetJointConfig",
         [](Machine& m, WireReader& in, WireWriter& out) {
             double velocity = 0.0;
             return m.JointMaxVelocity(static_cast<int32_t>(in.Int()), velocity) && in.Ok() && (out.Real(velocity), true);
         }},
        {"CncGetIOStatus",
         [](Machine& m, WireReader& in, WireWriter& out) {
             int32_t value = 0;
             return m.IoPoint(static_cast<int32_t>(in.Int()), value) && in.Ok() && (out.Int(value), true);
         }},
        {"CncGetInput",
         [](Machine& m, WireReader& in, WireWriter& out) {
             int32_t number = static_cast<int32_t>(in.Int());
             return in.Ok() && (out.Int(m.Input(number)), true);
         }},
        {"CncGetToolData",
         [](Machine& m, WireReader& in, WireWriter& out) {
             CncToolRecord record = {};
             return m.Tool(static_cast<int32_t>(in.Int()), record) && in.Ok() && (out.Bytes(&record, sizeof record), true);
         }},

        {"CncSetOutput",
         [](Machine& m, WireReader& in, WireWriter& out) {
             int32_t point = static_cast<int32_t>(in.Int());
             int32_t value = static_cast<int32_t>(in.Int());
             return in.Ok() && (out.Int(m.SetOutput(point, value)), true);
         }},
        {"CncLoadJob",
         [](Machine& m, WireReader& in, WireWriter& out) {
             std::string path = in.Text();
             int32_t lines = 0;
             return in.Ok() && (out.Int(m.LoadJob(path, lines)).Int(lines), true);
         }},
        {"CncRunOrResumeJob", Command(&Machine::RunOrResume)},
        {"CncPauseJob", Command(&Machine::PauseJob)},
        {"CncAbortJob", Command(&Machine::AbortJob)},
        {"CncRewindJob", Command(&Machine::RewindJob)},
        {"CncReset", Command(&Machine::Reset)},
        {"CncLoadToolTable", Command(&Machine::LoadToolTable)},
        {"CncStartVelocityTracking", Command(&Machine::StartTracking)},
        {"CncStopTracking", Command(&Machine::StopTracking)},
        {"CncSetSimulationMode", FlagCommand(&Machine::SetSimulationMode)},
        {"CncSingleStepMode", FlagCommand(&Machine::SetSingleStepMode)},
        {"CncEnableBlockDelete", FlagCommand(&Machine::SetBlockDelete)},
        {"CncStopJog", FlagCommand(&Machine::StopJog)},
        {"CncRunSingleLine",
         [](Machine& m, WireReader& in, WireWriter& out) {
             std::string line = in.Text();
             return in.Ok() && (out.Int(m.RunSingleLine(line)), true);
         }},
        {"CncSetFeedOverride",
         [](Machine& m, WireReader& in, WireWriter& out) {
             double factor = in.Real();
             return in.Ok() && (out.Int(m.SetFeedOverride(factor)), true);
         }},
        {"CncStartJog",
         [](Machine& m, WireReader& in, WireWriter& out) {
             Axes amounts = in.Reals();
             double speed = in.Real();
             int32_t continuous = static_cast<int32_t>(in.Int());
             return in.Ok() && (out.Int(m.StartJog(amounts, speed, continuous)), true);
         }},
        {"CncSetTrackingVelocity",
         [](Machine& m, WireReader& in, WireWriter& out) {
             Axes velocities = in.Reals();
             CncAxisFlags flags = ReadFlags(in);
             return in.Ok() && (out.Int(m.SetTrackingVelocity(velocities, flags)), true);
         }},
        {"CncMoveTo",
         [](Machine& m, WireReader& in, WireWriter& out) {
             Axes target = in.Reals();
             CncAxisFlags flags = ReadFlags(in);
             double speed = in.Real();
             return in.Ok() && (out.Int(m.MoveTo(target, flags, speed)), true);
         }},
        {"CncUpdateToolData",
         [](Machine& m, WireReader& in, WireWriter& out) {
             int32_t number = static_cast<int32_t>(in.Int());
             CncToolRecord record;
             in.Bytes(&record, sizeof record);
             return in.Ok() && (out.Int(m.UpdateTool(record, number)), true);
         }},

        // Control commands.
        {"machine", [](Machine& m, WireReader&, WireWriter& out) { return out.Word(MachineView(m)), true; }},
        {"state",
         [](Machine& m, WireReader& in, WireWriter&) {
             int32_t number = static_cast<int32_t>(in.Int());
             std::string text = in.Rest();
             return in.Ok() && (m.ForceState(number, text), true);
         }},
        {"estop",
         [](Machine& m, WireReader& in, WireWriter&) {
             bool pressed = false;
             return OnOff(in.Word(), pressed) && (m.SetEmergencyStop(pressed), true);
         }},
        {"fault-next-move", [](Machine& m, WireReader&, WireWriter&) { return m.FaultNextMove(), true; }},
        {"resume-allowed",
         [](Machine& m, WireReader& in, WireWriter&) {
             bool allowed = false;
             return OnOff(in.Word(), allowed) && (m.SetResumeAllowed(allowed), true);
         }},
        {"origin",
         [](Machine& m, WireReader& in, WireWriter&) {
             Axes offset = in.Reals();
             return in.Ok() && (m.SetOrigin(offset), true);
         }},
        {"tool",
         [](Machine& m, WireReader& in, WireWriter&) {
             int32_t number = static_cast<int32_t>(in.Int());
             double diameter = in.Real();
             double length = in.Real();
             bool named = !in.AtEnd();
             std::string name = in.Rest();
             return in.Ok() && m.EditTool(number, diameter, length, named ? &name : nullptr) == SimAccepted;
         }},
    };
    return handlers;
}

}  // namespace

std::string MachineView(const Machine& machine)
{
    int32_t homed[6] = {};
    for (int32_t joint = 0; joint < 6; ++joint)
        machine.JointHomed(joint, homed[joint]);
    WireWriter view;
    view.Word("state").Int(machine.State());
    view.Word("exec").Int(machine.ExecLine()).Word("interp").Int(machine.InterpreterLine());
    view.Word("machine").Reals(machine.MachinePosition());
    view.Word("work").Reals(machine.WorkPosition());
    view.Word("homed");
    for (int32_t flag : homed)
        view.Int(flag);
    view.Word("outputs");
    for (int32_t point = 3; point <= 5; ++point) {
        int32_t value = 0;
        machine.IoPoint(point, value);
        view.Int(value);
    }
    view.Word("estop").Int(machine.EmergencyStopActive()).Word("drives").Int(machine.Input(2));
    view.Word("tool").Int(machine.CurrentTool()).Word("feed").Real(machine.ActualFeed());
    view.Word("text").Word(machine.StateText(machine.State()));
    return view.Line();
}

std::string HandleRequest(Machine& machine, const std::string& line)
{
    WireReader in(line);
    std::string name = in.Word();
    auto found = Handlers().find(name);
    if (found == Handlers().end())
        return "error unknown request '" + name + "'";
    WireWriter out("ok");
    if (!found->second(machine, in, out))
        return "error bad arguments for " + name;
    return out.Line();
}
