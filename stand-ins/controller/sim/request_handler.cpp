#include "request_handler.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <functional>
#include <map>
#include <tuple>
#include <type_traits>

#include "entry_point_names.h"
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
        {cnc_name::CncConnectServer, Accept},
        {cnc_name::CncIsServerConnected, Accept},

        {cnc_name::CncGetState, Call(&Machine::State)},
        {cnc_name::CncGetEMStopActive, Call(&Machine::EmergencyStopActive)},
        {cnc_name::CncGetAllAxesHomed, Call(&Machine::AllHomed)},
        {cnc_name::CncGetSimulationMode, Call(&Machine::SimulationMode)},
        {cnc_name::CncGetSingleStepMode, Call(&Machine::SingleStepMode)},
        {cnc_name::CncGetBlocDelete, Call(&Machine::BlockDelete)},
        {cnc_name::CncGetCurExecLine, Call(&Machine::ExecLine)},
        {cnc_name::CncGetCurInterpreterLine, Call(&Machine::InterpreterLine)},
        {cnc_name::CncGetCurrentToolNumber, Call(&Machine::CurrentTool)},
        {cnc_name::CncGetCurrentGcodesText, Call(&Machine::GcodesText)},
        {cnc_name::CncGetCurrentMcodesText, Call(&Machine::McodesText)},
        {cnc_name::CncGetMachinePosition, Call(&Machine::MachinePosition)},
        {cnc_name::CncGetWorkPosition, Call(&Machine::WorkPosition)},
        {cnc_name::CncGetActualOriginOffset, Call(&Machine::OriginOffset)},
        {cnc_name::CncGetActualToolZOffset, Call(&Machine::ToolZOffset)},
        {cnc_name::CncGetActualFeed, Call(&Machine::ActualFeed)},
        {cnc_name::CncGetActualFeedOverride, Call(&Machine::FeedOverride)},
        {cnc_name::CncGetSpindleStatus, Call(&Machine::SpindleSpeed)},
        {cnc_name::CncGetStateText, Call(&Machine::StateText)},
        {cnc_name::CncGetPauseStatus, Call(&Machine::Pause)},
        {cnc_name::CncGetJointStatus, Item(&Machine::JointHomed)},
        {cnc_name::CncGetJointConfig, Item(&Machine::JointMaxVelocity)},
        {cnc_name::CncGetIOStatus, Item(&Machine::IoPoint)},
        {cnc_name::CncGetInput, Call(&Machine::Input)},
        {cnc_name::CncGetToolData, Item(&Machine::Tool)},

        {cnc_name::CncSetOutput, Call(&Machine::SetOutput)},
        {cnc_name::CncLoadJob,
         [](Machine& m, WireReader& in, WireWriter& out) {
             std::string path = in.Text();
             int32_t lines = 0;
             return OnceRead(in, [&] { out.Int(m.LoadJob(path, lines)).Int(lines); });
         }},
        {cnc_name::CncRunOrResumeJob, Call(&Machine::RunOrResume)},
        {cnc_name::CncPauseJob, Call(&Machine::PauseJob)},
        {cnc_name::CncAbortJob, Call(&Machine::AbortJob)},
        {cnc_name::CncRewindJob, Call(&Machine::RewindJob)},
        {cnc_name::CncReset, Call(&Machine::Reset)},
        {cnc_name::CncLoadToolTable, Call(&Machine::LoadToolTable)},
        {cnc_name::CncStartVelocityTracking, Call(&Machine::StartTracking)},
        {cnc_name::CncStopTracking, Call(&Machine::StopTracking)},
        {cnc_name::CncSetSimulationMode, Call(&Machine::SetSimulationMode)},
        {cnc_name::CncSingleStepMode, Call(&Machine::SetSingleStepMode)},
        {cnc_name::CncEnableBlockDelete, Call(&Machine::SetBlockDelete)},
        {cnc_name::CncStopJog, Call(&Machine::StopJog)},
        {cnc_name::CncRunSingleLine, Call(&Machine::RunSingleLine)},
        {cnc_name::CncSetFeedOverride, Call(&Machine::SetFeedOverride)},
        {cnc_name::CncStartJog, Call(&Machine::StartJog)},
        {cnc_name::CncSetTrackingVelocity, Call(&Machine::SetTrackingVelocity)},
        {cnc_name::CncMoveTo, Call(&Machine::MoveTo)},
        {cnc_name::CncUpdateToolData,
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
