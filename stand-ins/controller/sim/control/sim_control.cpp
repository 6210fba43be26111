#include "sim_control.h"

#include <chrono>
#include <fstream>
#include <thread>

#include "sim_client.h"
#include "sim_socket.h"

namespace sim_control {

ProcessId RecordedPid(const std::string& dir, const std::string& program)
{
    std::ifstream file(PathIn(dir, program + ".pid"));
    ProcessId pid = 0;
    return file >> pid && pid > 0 ? pid : 0;
}

ProcessId LivePid(const std::string& dir, const std::string& program)
{
    const ProcessId pid = RecordedPid(dir, program);
    return pid > 0 && RunsAs(pid, program) ? pid : 0;
}

int ServerPort(const std::string& dir)
{
    std::ifstream file(PortFilePath(dir));
    long port = 0;
    return file >> port && port > 0 && port <= 65535 ? static_cast<int>(port) : 0;
}

bool Request(int port, const std::string& line, std::string& reply, int limitMs)
{
    SimSocket::PreparePlatform();
    SimSocket server = SimSocket::Connect(static_cast<uint16_t>(port), limitMs);
    return server.SendAll(line + "\n", limitMs) && server.ReceiveLine(reply, limitMs);
}

bool WaitUntil(const std::function<bool()>& condition, int limitMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace sim_control
