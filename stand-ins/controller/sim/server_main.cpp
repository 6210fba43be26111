// CncServer.exe: owns the simulated machine. It listens on the loopback
// interface, publishes its port in the instance folder, runs the machine
// clock, and answers every client (controller library, console, control
// script) on a thread of its own. Ends on SIGTERM, SIGINT or SIGHUP and takes
// its port file with it, or abruptly when a test has ordered it to die at a
// call.
#include <csignal>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <chrono>
#include <cstdlib>

#include "fault_plan.h"
#include "library_links.h"
#include "machine.h"
#include "request_handler.h"
#include "sim_client.h"
#include "sim_socket.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void OnStopSignal(int) { stopRequested = 1; }

bool PublishPort(const std::string& instanceDir, uint16_t port)
{
    // Written aside and renamed, so a reader never sees half a number.
    std::string path = PortFilePath(instanceDir);
    std::string staging = path + ".new";
    {
        std::ofstream file(staging, std::ios::trunc);
        file << port << "\n";
        if (!file.flush())
            return false;
    }
    return std::rename(staging.c_str(), path.c_str()) == 0;
}

void RunClock(Machine& machine, std::mutex& gate)
{
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(Machine::kTickSeconds));
    auto next = Clock::now();
    for (;;) {
        next += period;
        std::this_thread::sleep_until(next);
        std::lock_guard<std::mutex> lock(gate);
        machine.Tick(Machine::kTickSeconds);
    }
}

// The shared parts of the server that every client's thread uses.
struct Server {
    Machine machine;
    std::mutex gate;
    FaultPlan faults;
    LibraryLinks links;
};

// A stalled request waits outside the machine's gate: the machine runs on
// and other clients are answered meanwhile, only this one answer is late.
// A client that gives up on it and closes its link leaves the count of links
// at once; the request is still carried out when its time has come.
std::string Answer(const std::string& request, Server& server, SimSocket& client, LibraryLinks::Member& link)
{
    std::string reply;
    if (server.faults.Control(request, reply) || server.links.Control(request, reply))
        return reply;
    const FaultPlan::Verdict verdict = server.faults.Arrive(request);
    if (request.compare(0, 3, "Cnc") == 0)
        link.Join();
    if (verdict.die) {
        // The record a test reads to learn what reached the controller.
        std::printf("CncServer.exe: ends at this call (%s), %lld commands arrived before it\n",
                    request.substr(0, request.find(' ')).c_str(),
                    static_cast<long long>(server.faults.CommandsArrived()));
        std::fflush(stdout);
        EndAbruptly();
    }
    if (verdict.stallMs > 0) {
        const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(verdict.stallMs);
        if (client.WaitClosed(verdict.stallMs))
            link.Leave();
        std::this_thread::sleep_until(due);
    }
    {
        std::lock_guard<std::mutex> lock(server.gate);
        reply = HandleRequest(server.machine, request);
    }
    server.faults.Answered(request);
    return reply;
}

void Serve(SimSocket client, Server& server)
{
    LibraryLinks::Member link(server.links);
    std::string request;
    while (client.ReceiveLine(request, -1)) {
        if (!client.SendAll(Answer(request, server, client, link) + "\n", 2000))
            return;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: CncServer.exe INSTANCE_DIR\n");
        return 2;
    }
    const std::string instanceDir = argv[1];
    SimSocket::PreparePlatform();
    std::signal(SIGTERM, OnStopSignal);
    std::signal(SIGINT, OnStopSignal);
#if defined(SIGHUP)
    std::signal(SIGHUP, OnStopSignal);
#endif

    uint16_t port = 0;
    SimSocket listener = SimSocket::Listen(port);
    if (!listener.Valid() || !PublishPort(instanceDir, port)) {
        std::fprintf(stderr, "CncServer.exe: cannot listen or write %s\n", PortFilePath(instanceDir).c_str());
        return 1;
    }
    std::printf("CncServer.exe: listening on 127.0.0.1:%u\n", port);
    std::fflush(stdout);

    static Server server;
    server.machine.SetLog([](const std::string& line) {
        std::printf("CncServer.exe: %s\n", line.c_str());
        std::fflush(stdout);
    });
    std::thread(RunClock, std::ref(server.machine), std::ref(server.gate)).detach();
    while (!stopRequested) {
        SimSocket client = listener.Accept(100);
        if (client.Valid())
            std::thread(Serve, std::move(client), std::ref(server)).detach();
    }
    std::remove(PortFilePath(instanceDir).c_str());
    std::printf("CncServer.exe: stopped\n");
    std::fflush(stdout);
    // The clock and client threads never return; end without waiting for them.
    std::_Exit(0);
}
