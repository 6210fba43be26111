#include "request_handler.h"

#include <cstring>
#include <functional>
#include <map>

#include "wire_format.h"

namespace {

// A handler reads its arguments and writes its reply words; false rejects
// the request as malformed or out of range.
using Handler = std::function<bool(Machine&, WireReader&, WireWriter&)>;

// Runs `act` when every argument has been read well; false, and nothing
// done, for a malformed request.
template <typename Act>
bool OnceRead(const WireReader& in, Act act)
{
    if (!in.Ok())
        return false;
    act();
    return true;
}

// A query's answer as reply words.
void Put(WireWriter& out, int32_t value) { out.Int(value); }
void Put(WireWriter& out, double value) { out.Real(value); }
void Put(WireWriter& out, const Axes& values) { out.Reals(values); }
void Put(WireWriter& out, const std::string& text) { out.Text(text); }

template <typename Value>
Handler Query(Value (Machine::*query)() const)
{
    return [query](Machine& m, WireReader&, WireWriter& out) {
        Put(out, (m.*query)());
        return true;
    };
}

Handler Command(int32_t (Machine::*command)())
{
    return [command](Machine& m, WireReader&, WireWriter& out) {
        out.Int((m.*command)());
        return true;
    };
}

Handler FlagCommand(int32_t (Machine::*command)(int32_t))
{
    return [command](Machine& m, WireReader& in, WireWriter& out) {
        int32_t value = static_cast<int32_t>(in.Int());
        return OnceRead(in, [&] { out.Int((m.*command)(value)); });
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

// A control command that turns something on ("on" or "1") or off ("off" or
// "0").
Handler Switch(void (Machine::*set)(bool))
{
    return [set](Machine& m, WireReader& in, WireWriter&) {
        bool on = false;
        if (!OnOff(in.Word(), on))
            return false;
        (m.*set)(on);
        return true;
    };
}

const std::map<std::string, Handler>& Handlers()
{
    static const std::map<std::string, Handler> handlers = {
        {"hello",
         [](Machine&, WireReader&, WireWriter& out) {
             out.Word("cncsim");
             return true;
         }},
        {"ping", [](Machine&, WireReader&, WireWriter&) { return true; }},
        // The library's own liveness checks, under their entry points' names
        // so that they count as calls.
        {"CncConnectServer", [](Machine&, WireReader&, WireWriter&) { return true; }},
        {"CncIsServerConnected", [](Machine&, WireReader&, WireWriter&) { return true; }},

        {"CncGetState", Query(&Machine::State)},
        {"CncGetEMStopActive", Query(&Machine::EmergencyStopActive)},
        {"CncGetAllAxesHomed", Query(&Machine::AllHomed)},
        {"CncGetSimulationMode", Query(&Machine::SimulationMode)},
        {"CncGetSingleStepMode", Query(&Machine::SingleStepMode)},
        {"CncGetBlocDelete", Query(&Machine::BlockDelete)},
        {"CncGetCurExecLine", Query(&Machine::ExecLine)},
        {"CncGetCurInterpreterLine", Query(&Machine::InterpreterLine)},
        {"CncGetCurrentToolNumber", Query(&Machine::CurrentTool)},
        {"CncGetCurrentGcodesText", Query(&Machine::GcodesText)},
        {"CncGetCurrentMcodesText", Query(&Machine::McodesText)},
        {"CncGetMachinePosition", Query(&Machine::MachinePosition)},
        {"CncGetWorkPosition", Query(&Machine::WorkPosition)},
        {"CncGetActualOriginOffset", Query(&Machine::OriginOffset)},
        {"CncGetActualToolZOffset", Query(&Machine::ToolZOffset)},
        {"CncGetActualFeed", Query(&Machine::ActualFeed)},
        {"CncGetActualFeedOverride", Query(&Machine::FeedOverride)},
        {"CncGetSpindleStatus", Query(&Machine::SpindleSpeed)},
        {"CncGetStateText",
         [](Machine& m, WireReader& in, WireWriter& out) {
             int32_t number = static_cast<int32_t>(in.Int());
             return OnceRead(in, [&] { out.Text(m.StateText(number)); });
         }},
        {"CncGetPauseStatus",
         [](Machine& m, WireReader&, WireWriter& out) {
             out.Bytes(&m.Pause(), sizeof(CncPauseStatus));
             return true;
         }},
        {"CncGetJointStatus",
         [](Machine& m, WireReader& in, WireWriter& out) {
             int32_t homed = 0;
             return m.JointHomed(static_cast<int32_t>(in.Int()), homed) && OnceRead(in, [&] { out.Int(homed); });
         }},
        {"CncGetJointConfig",
         [](Machine& m, WireReader& in, WireWriter& out) {
             double velocity = 0.0;
             return m.JointMaxVelocity(static_cast<int32_t>(in.Int()), velocity) &&
                    OnceRead(in, [&] { out.Real(velocity); });
         }},
        {"CncGetIOStatus",
         [](Machine& m, WireReader& in, WireWriter& out) {
             int32_t value = 0;
             return m.IoPoint(static_cast<int32_t>(in.Int()), value) && OnceRead(in, [&] { out.Int(value); });
         }},
        {"CncGetInput",
         [](Machine& m, WireReader& in, WireWriter& out) {
             int32_t number = static_cast<int32_t>(in.Int());
             return OnceRead(in, [&] { out.Int(m.Input(number)); });
         }},
        {"CncGetToolData",
         [](Machine& m, WireReader& in, WireWriter& out) {
             CncToolRecord record = {};
             return m.Tool(static_cast<int32_t>(in.Int()), record) &&
                    OnceRead(in, [&] { out.Bytes(&record, sizeof record); });
         }},

        {"CncSetOutput",
         [](Machine& m, WireReader& in, WireWriter& out) {
             int32_t point = static_cast<int32_t>(in.Int());
             int32_t value = static_cast<int32_t>(in.Int());
             return OnceRead(in, [&] { out.Int(m.SetOutput(point, value)); });
         }},
        {"CncLoadJob",
         [](Machine& m, WireReader& in, WireWriter& out) {
             std::string path = in.Text();
             int32_t lines = 0;
             return OnceRead(in, [&] { out.Int(m.LoadJob(path, lines)).Int(lines); });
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
             return OnceRead(in, [&] { out.Int(m.RunSingleLine(line)); });
         }},
        {"CncSetFeedOverride",
         [](Machine& m, WireReader& in, WireWriter& out) {
             double factor = in.Real();
             return OnceRead(in, [&] { out.Int(m.SetFeedOverride(factor)); });
         }},
        {"CncStartJog",
         [](Machine& m, WireReader& in, WireWriter& out) {
             Axes amounts = in.Reals();
             double speed = in.Real();
             int32_t continuous = static_cast<int32_t>(in.Int());
             return OnceRead(in, [&] { out.Int(m.StartJog(amounts, speed, continuous)); });
         }},
        {"CncSetTrackingVelocity",
         [](Machine& m, WireReader& in, WireWriter& out) {
             Axes velocities = in.Reals();
             CncAxisFlags flags = ReadFlags(in);
             return OnceRead(in, [&] { out.Int(m.SetTrackingVelocity(velocities, flags)); });
         }},
        {"CncMoveTo",
         [](Machine& m, WireReader& in, WireWriter& out) {
             Axes target = in.Reals();
             CncAxisFlags flags = ReadFlags(in);
             double speed = in.Real();
             return OnceRead(in, [&] { out.Int(m.MoveTo(target, flags, speed)); });
         }},
        {"CncUpdateToolData",
         [](Machine& m, WireReader& in, WireWriter& out) {
             int32_t number = static_cast<int32_t>(in.Int());
             CncToolRecord record;
             in.Bytes(&record, sizeof record);
             return OnceRead(in, [&] { out.Int(m.UpdateTool(record, number)); });
         }},

        // Control commands.
        {"machine",
         [](Machine& m, WireReader&, WireWriter& out) {
             out.Word(MachineView(m));
             return true;
         }},
        {"state",
         [](Machine& m, WireReader& in, WireWriter&) {
             int32_t number = static_cast<int32_t>(in.Int());
             std::string text = in.Rest();
             return OnceRead(in, [&] { m.ForceState(number, text); });
         }},
        {"estop", Switch(&Machine::SetEmergencyStop)},
        {"fault-next-move",
         [](Machine& m, WireReader&, WireWriter&) {
             m.FaultNextMove();
             return true;
         }},
        {"resume-allowed", Switch(&Machine::SetResumeAllowed)},
        {"origin",
         [](Machine& m, WireReader& in, WireWriter&) {
             Axes offset = in.Reals();
             return OnceRead(in, [&] { m.SetOrigin(offset); });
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
    int32_t homed[kCncAxisCount] = {};
    for (int32_t joint = 0; joint < kCncAxisCount; ++joint)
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
    view.Word("estop").Int(machine.EmergencyStopActive()).Word("drives").Int(machine.Input(CncIo::Drives));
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
