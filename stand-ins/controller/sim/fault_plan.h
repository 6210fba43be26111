// Faults the server plays on the controller library's requests when a test
// orders them: an abrupt end, or a late answer, at the N-th request from the
// order on; every request answered late; a hang that holds every request
// until it ends. Only requests named after an entry point ("CncGetState" ...)
// count; the greeting, pings, the console's views and control commands do
// not, so a count means the same thing as the library's own calls.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

class FaultPlan {
public:
    struct Verdict {
        bool die = false;
        int stallMs = 0;
    };

    // Counts a request as it arrives and says what to do to it.
    Verdict Arrive(const std::string& request);
    // Counts a request once it has been answered.
    void Answered(const std::string& request);
    // Commands (requests that are not queries) that have arrived, the one
    // ordered to die at left out: those the controller carries out.
    int64_t CommandsArrived();

    // Takes the fault orders of fault_orders.h ("die-at-call N",
    // "stall-at-call N MS", "slow-calls MS", "hang MS") and the counts
    // "calls" and "commands"; false, with `reply` untouched, for any other
    // request. N 0 takes back an order not yet carried out, MS 0 turns slow
    // calls off.
    bool Control(const std::string& request, std::string& reply);

private:
    using Clock = std::chrono::steady_clock;

    std::mutex gate;
    int64_t arrived = 0;
    int64_t answered = 0;
    int64_t commands = 0;
    int64_t dieAt = 0;
    int64_t stallAt = 0;
    int stallMs = 0;
    int slowMs = 0;
    Clock::time_point hangEnd;
};

// True for an API request that only reads: the queries and the library's
// own liveness checks.
bool IsQuery(const std::string& request);

// Ends this process at once, as a kill from outside would: no handler, no
// clean-up, its port file left behind.
[[noreturn]] void EndAbruptly();
