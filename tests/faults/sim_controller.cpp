#include "tests/faults/sim_controller.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

#include "wire_format.h"

namespace {

// The state letter of /proc/PID/stat; '\0' when there is no such process.
char StateOf(int64_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const size_t end = stat.rfind(") ");
    return end == std::string::npos || end + 2 >= stat.size() ? '\0' : stat[end + 2];
}

bool Ended(int64_t pid)
{
    const char state = pid > 0 ? StateOf(pid) : '\0';
    return state == '\0' || state == 'Z' || state == 'X';
}

}  // namespace

bool SimController::Start()
{
    const std::string command = simctl + " start " + dir + " >>" + dir + ".simctl.log 2>&1";
    if (std::system(command.c_str()) != 0)
        return false;
    serverPid = Pid("CncServer.exe");
    return control.Open(dir);
}

void SimController::Stop()
{
    control.Close();
    const std::string command = simctl + " stop " + dir + " >>" + dir + ".simctl.log 2>&1";
    std::system(command.c_str());
}

namespace {

bool WaitUntil(const std::function<bool()>& condition, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace

bool SimController::WaitServerGone(double seconds)
{
    return WaitUntil([this] { return Ended(serverPid); }, seconds);
}

bool SimController::WaitBothGone(double seconds)
{
    control.Close();
    return WaitUntil([this] { return Ended(serverPid) && Ended(Pid("cnc.exe")); }, seconds);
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
    std::ifstream file(dir + "/CncServer.exe.log");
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

int64_t SimController::Pid(const char* program) const
{
    std::ifstream file(dir + "/" + program + ".pid");
    int64_t pid = 0;
    file >> pid;
    return pid;
}
