#include "tests/faults/sim_controller.h"

#include <cstdlib>
#include <fstream>

#include "wire_format.h"

bool SimController::Start()
{
    if (sim_control::Run(simctl, {"start", dir}, dir + ".simctl.log") != 0)
        return false;
    serverPid = sim_control::RecordedPid(dir, sim_control::kServer);
    return control.Open(dir);
}

bool SimController::Attach()
{
    return control.Open(dir);
}

void SimController::Stop()
{
    control.Close();
    sim_control::Run(simctl, {"stop", dir}, dir + ".simctl.log");
}

bool SimController::WaitServerGone(double seconds)
{
    return sim_control::WaitUntil([this] { return sim_control::Gone(serverPid); }, static_cast<int>(seconds * 1000));
}

bool SimController::WaitBothGone(double seconds)
{
    control.Close();
    return sim_control::WaitUntil(
        [this] { return sim_control::Gone(serverPid) && sim_control::Gone(sim_control::RecordedPid(dir, sim_control::kConsole)); },
        static_cast<int>(seconds * 1000));
}

int64_t SimController::Calls() { return control.IsOpen() ? control.Calls() : -1; }

int64_t SimController::Commands() { return Count("commands"); }

int64_t SimController::Links() { return Count("links"); }

int64_t SimController::Count(const std::string& command)
{
    std::string reply;
    if (!control.IsOpen() || !control.Call(command, reply))
        return -1;
    WireReader in(reply);
    const int64_t count = in.Int();
    return in.Ok() ? count : -1;
}

int64_t SimController::CommandsBeforeDeath() const
{
    std::ifstream file(sim_control::PathIn(dir, std::string(sim_control::kServer) + ".log"));
    const std::string marker = "commands arrived before it";
    std::string line;
    int64_t commands = -1;
    while (std::getline(file, line)) {
        const size_t end = line.find(marker);
        const size_t start = line.rfind("), ", end);
        if (end != std::string::npos && start != std::string::npos)
            commands = std::atoll(line.c_str() + start + 3);
    }
    return commands;
}

MachineView SimController::View()
{
    MachineView view;
    std::string reply;
    if (!control.IsOpen() || !control.Call("machine", reply))
        return view;
    WireReader in(reply);
    in.Word();
    view.state = static_cast<int>(in.Int());
    in.Word();
    view.exec = static_cast<int>(in.Int());
    in.Word();
    in.Int();
    in.Word();
    Axes machine = in.Reals();
    std::copy(machine.begin(), machine.end(), view.machine.begin());
    in.Word();
    in.Reals();
    in.Word();
    view.homed = true;
    for (int joint = 0; joint < 6; ++joint)
        view.homed = in.Int() != 0 && view.homed;
    in.Word();
    in.Int(), in.Int(), in.Int();
    in.Word();
    in.Int();
    in.Word();
    view.drives = static_cast<int>(in.Int());
    view.read = in.Ok();
    return view;
}

bool SimController::Order(const std::string& command)
{
    std::string reply;
    return control.IsOpen() && control.Call(command, reply);
}

bool SimController::Tool(int32_t number, CncToolRecord& record)
{
    std::string reply;
    if (!control.IsOpen() || !control.Call(WireWriter("CncGetToolData").Int(number).Line(), reply))
        return false;
    WireReader in(reply);
    in.Bytes(&record, sizeof record);
    return in.Ok();
}
