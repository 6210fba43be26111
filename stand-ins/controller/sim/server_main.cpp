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

// A stalled request waits outside the machine's gate: the machine runs on
// and other clients are answered meanwhile, only this one answer is late.
std::string Answer(const std::string& request, Machine& machine, std::mutex& gate, FaultPlan& faults)
{
    std::string reply;
    if (faults.Control(request, reply))
        return reply;
    const FaultPlan::Verdict verdict = faults.Arrive(request);
    if (verdict.die)
        EndAbruptly();
    if (verdict.stallMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(verdict.stallMs));
    {
        std::lock_guard<std::mutex> lock(gate);
        reply = HandleRequest(machine, request);
    }
    faults.Answered(request);
    return reply;
}

void Serve(SimSocket client, Machine& machine, std::mutex& gate, FaultPlan& faults)
{
    std::string request;
    while (client.ReceiveLine(request, -1)) {
        if (!client.SendAll(Answer(request, machine, gate, faults) + "\n", 2000))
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

    static Machine machine;
    static std::mutex gate;
    static FaultPlan faults;
    std::thread(RunClock, std::ref(machine), std::ref(gate)).detach();
    while (!stopRequested) {
        SimSocket client = listener.Accept(100);
        if (client.Valid())
            std::thread(Serve, std::move(client), std::ref(machine), std::ref(gate), std::ref(faults)).detach();
    }
    std::remove(PortFilePath(instanceDir).c_str());
    std::printf("CncServer.exe: stopped\n");
    std::fflush(stdout);
    // The clock and client threads never return; end without waiting for them.
    std::_Exit(0);
}
