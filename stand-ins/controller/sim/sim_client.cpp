#include "sim_client.h"

#include <cstdlib>
#include <fstream>

#include "wire_format.h"

std::string PortFilePath(const std::string& instanceDir) { return instanceDir + "/CncServer.port"; }

bool SimClient::Open(const std::string& instanceDir)
{
    link.Close();
    std::ifstream file(PortFilePath(instanceDir));
    long port = 0;
    if (!(file >> port) || port <= 0 || port > 65535)
        return false;
    SimSocket::PreparePlatform();
    link = SimSocket::Connect(static_cast<uint16_t>(port), timeoutMs);
    std::string reply;
    return link.Valid() && Call("hello", reply);
}

bool SimClient::Call(const std::string& request, std::string& reply)
{
    reply.clear();
    std::string line;
    if (!link.SendAll(request + "\n", timeoutMs) || !link.ReceiveLine(line, timeoutMs)) {
        link.Close();
        return false;
    }
    if (line == "ok" || line.compare(0, 3, "ok ") == 0) {
        reply = line.size() > 3 ? line.substr(3) : std::string();
        return true;
    }
    reply = line;
    return false;
}

bool SimClient::DieAtCall(int64_t n)
{
    std::string reply;
    return Call(WireWriter("die-at-call").Int(n).Line(), reply);
}

bool SimClient::StallAtCall(int64_t n, int milliseconds)
{
    std::string reply;
    return Call(WireWriter("stall-at-call").Int(n).Int(milliseconds).Line(), reply);
}

int64_t SimClient::Calls()
{
    std::string reply;
    if (!Call("calls", reply))
        return -1;
    WireReader in(reply);
    const int64_t calls = in.Int();
    return in.Ok() ? calls : -1;
}
