#include "request_handler.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <functional>
#include <map>
#include <tuple>
#include <type_traits>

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

// A call's result as reply words.
void Put(WireWriter& out, int32_t value) { out.Int(value); }
void Put(WireWriter& out, double value) { out.Real(value); }
void Put(WireWriter& out, const Axes& values) { out.Reals(values); }
void Put(WireWriter& out, const std::string& text) { out.Text(text); }
void Put(WireWriter& out, const CncPauseStatus& record) { out.Bytes(&record, sizeof record); }
void Put(WireWriter& out, const CncToolRecord& record) { out.Bytes(&record, sizeof record); }

// Reads the arguments of `Args`, then, once all have been read well, calls
// `call` with them and puts its result (none for a void call) as the reply.
template <typename Result, typename... Args, typename Invoke>
Handler ReadAndCall(Invoke call)
{
    return [call](Machine& m, WireReader& in, WireWriter& out) {
        // A braced list reads the arguments in order, left to right.
        std::tuple<std::decay_t<Args>...> args{Read<std::decay_t<Args>>(in)...};
        return OnceRead(in, [&] {
            auto invoke = [&](auto&... values) { return call(m, values...); };
            if constexpr (std::is_void_v<Result>)
                std::apply(invoke, args);
            else
                Put(out, std::apply(invoke, args));
        });
    };
}

// A request that calls the machine's member of the same arguments.
template <typename Result, typename... Args>
Handler Call(Result (Machine::*member)(Args...))
{
    return ReadAndCall<Result, Args...>([member](Machine& m, auto&... values) { return (m.*member)(values...); });
}

template <typename Result, typename... Args>
Handler Call(Result (Machine::*member)(Args...) const)
{
    return ReadAndCall<Result, Args...>([member](Machine& m, auto&... values) { return (m.*member)(values...); });
}

// A query of one numbered item (a joint, an I/O point, a tool); a number out
// of range rejects the request.
template <typename Value>
Handler Item(bool (Machine::*item)(int32_t, Value&) const)
{
    return [item](Machine& m, WireReader& in, WireWriter& out) {
        Value value = {};
        return (m.*item)(Read<int32_t>(in), value) && OnceRead(in, [&] { Put(out, value); });
    };
}

bool Accept(Machine&, WireReader&, WireWriter&) { return true; }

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
        {"ping", Accept},
        // The library's own liveness checks, under their entry points' names
        // so that they count as calls.
        {"CncConnectServer", Accept},
        {"CncIsServerConnected", Accept},

        {"CncGetState", Call(&Machine::State)},
        {"CncGetEMStopActive", Call(&Machine::EmergencyStopActive)},
        {"CncGetAllAxesHomed", Call(&Machine::AllHomed)},
        {"CncGetSimulationMode", Call(&Machine::SimulationMode)},
        {"CncGetSingleStepMode", Call(&Machine::SingleStepMode)},
        {"CncGetBlocDelete", Call(&Machine::BlockDelete)},
        {"CncGetCurExecLine", Call(&Machine::ExecLine)},
        {"CncGetCurInterpreterLine", Call(&Machine::InterpreterLine)},
        {"CncGetCurrentToolNumber", Call(&Machine::CurrentTool)},
        {"CncGetCurrentGcodesText", Call(&Machine::GcodesText)},
        {"CncGetCurrentMcodesText", Call(&Machine::McodesText)},
        {"CncGetMachinePosition", Call(&Machine::MachinePosition)},
        {"CncGetWorkPosition", Call(&Machine::WorkPosition)},
        {"CncGetActualOriginOffset", Call(&Machine::OriginOffset)},
        {"CncGetActualToolZOffset", Call(&Machine::ToolZOffset)},
        {"CncGetActualFeed", Call(&Machine::ActualFeed)},
        {"CncGetActualFeedOverride", Call(&Machine::FeedOverride)},
        {"CncGetSpindleStatus", Call(&Machine::SpindleSpeed)},
        {"CncGetStateText", Call(&Machine::StateText)},
        {"CncGetPauseStatus", Call(&Machine::Pause)},
        {"CncGetJointStatus", Item(&Machine::JointHomed)},
        {"CncGetJointConfig", Item(&Machine::JointMaxVelocity)},
        {"CncGetIOStatus", Item(&Machine::IoPoint)},
        {"CncGetInput", Call(&Machine::Input)},
        {"CncGetToolData", Item(&Machine::Tool)},

        {"CncSetOutput", Call(&Machine::SetOutput)},
        {"CncLoadJob",
         [](Machine& m, WireReader& in, WireWriter& out) {
             std::string path = in.Text();
             int32_t lines = 0;
             return OnceRead(in, [&] { out.Int(m.LoadJob(path, lines)).Int(lines); });
         }},
        {"CncRunOrResumeJob", Call(&Machine::RunOrResume)},
        {"CncPauseJob", Call(&Machine::PauseJob)},
        {"CncAbortJob", Call(&Machine::AbortJob)},
        {"CncRewindJob", Call(&Machine::RewindJob)},
        {"CncReset", Call(&Machine::Reset)},
        {"CncLoadToolTable", Call(&Machine::LoadToolTable)},
        {"CncStartVelocityTracking", Call(&Machine::StartTracking)},
        {"CncStopTracking", Call(&Machine::StopTracking)},
        {"CncSetSimulationMode", Call(&Machine::SetSimulationMode)},
        {"CncSingleStepMode", Call(&Machine::SetSingleStepMode)},
        {"CncEnableBlockDelete", Call(&Machine::SetBlockDelete)},
        {"CncStopJog", Call(&Machine::StopJog)},
        {"CncRunSingleLine", Call(&Machine::RunSingleLine)},
        {"CncSetFeedOverride", Call(&Machine::SetFeedOverride)},
        {"CncStartJog", Call(&Machine::StartJog)},
        {"CncSetTrackingVelocity", Call(&Machine::SetTrackingVelocity)},
        {"CncMoveTo", Call(&Machine::MoveTo)},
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
        {"trace",
         [](Machine& m, WireReader& in, WireWriter& out) {
             const std::string what = in.Word();
             if (what == "start") {
                 m.StartTrace();
                 return true;
             }
             if (!what.empty() || m.Trace().Points().empty())
                 return false;
             out.Word(m.Trace().Full() ? "full" : "points").Int(static_cast<int64_t>(m.Trace().Points().size()));
             for (const TracePoint& point : m.Trace().Points())
                 out.Word("|").Word(TracePointView(point));
             return true;
         }},
        {"state",
         [](Machine& m, WireReader& in, WireWriter&) {
             int32_t number = static_cast<int32_t>(in.Int());
             std::string text = in.Rest();
             return OnceRead(in, [&] { m.ForceState(number, text); });
         }},
        {"estop", Switch(&Machine::SetEmergencyStop)},
        {"fault-next-move", Call(&Machine::FaultNextMove)},
        {"resume-allowed", Switch(&Machine::SetResumeAllowed)},
        {"origin", Call(&Machine::SetOrigin)},
        {"z-limit",
         [](Machine& m, WireReader& in, WireWriter&) {
             const std::string word = in.Word();
             if (word == "off") {
                 m.SetZLimit(std::numeric_limits<double>::infinity());
                 return true;
             }
             WireReader number(word);
             const double max = number.Real();
             return number.Ok() && std::isfinite(max) && OnceRead(in, [&] { m.SetZLimit(max); });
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
    machine.NoteTrace();
    return out.Line();
}
