#include "fault_plan.h"

#include <algorithm>

#include "fault_orders.h"
#include "wire_format.h"

namespace {

bool IsApiRequest(const std::string& request) { return request.compare(0, 3, "Cnc") == 0; }

// The arrival number that the N-th request from now on will have; 0, which
// no arrival has, for N 0.
int64_t From(int64_t now, int64_t n) { return n == 0 ? 0 : now + n; }

// The longest delay an order may ask for.
constexpr int64_t kMaxDelayMs = 600000;

}  // namespace

bool IsQuery(const std::string& request)
{
    return request.compare(0, 6, "CncGet") == 0 || request.compare(0, 20, "CncIsServerConnected") == 0 ||
           request.compare(0, 16, "CncConnectServer") == 0;
}

FaultPlan::Verdict FaultPlan::Arrive(const std::string& request)
{
    Verdict verdict;
    if (!IsApiRequest(request))
        return verdict;
    std::lock_guard<std::mutex> lock(gate);
    ++arrived;
    verdict.die = arrived == dieAt;
    if (!verdict.die && !IsQuery(request))
        ++commands;
    if (arrived == stallAt)
        verdict.stallMs = stallMs;
    verdict.stallMs = std::max(verdict.stallMs, slowMs);
    const auto now = Clock::now();
    if (now < hangEnd) {
        // Rounded up, so that the answer never comes before the hang's end.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(hangEnd - now).count() + 1;
        verdict.stallMs = std::max(verdict.stallMs, static_cast<int>(left));
    }
    return verdict;
}

void FaultPlan::Answered(const std::string& request)
{
    if (!IsApiRequest(request))
        return;
    std::lock_guard<std::mutex> lock(gate);
    ++answered;
}

int64_t FaultPlan::CommandsArrived()
{
    std::lock_guard<std::mutex> lock(gate);
    return commands;
}

bool FaultPlan::Control(const std::string& request, std::string& reply)
{
    WireReader in(request);
    const std::string name = in.Word();
    const bool count = name == "calls" || name == "commands";
    const size_t row = FaultOrderIndex(name);
    if (!count && row == kFaultOrderCount)
        return false;
    std::lock_guard<std::mutex> lock(gate);
    const bool order = row < kFaultOrderCount;
    const int64_t n = order && kFaultOrders[row].count ? in.Int() : 0;
    const int64_t milliseconds = order && kFaultOrders[row].delay ? in.Int() : 0;
    if (!in.Ok() || !in.AtEnd() || n < 0 || milliseconds < 0 || milliseconds > kMaxDelayMs) {
        reply = "error bad arguments for " + name;
        return true;
    }
    if (count) {
        reply = WireWriter("ok").Int(name == "calls" ? answered : commands).Line();
        return true;
    }
    if (name == "die-at-call") {
        dieAt = From(arrived, n);
    } else if (name == "stall-at-call") {
        stallAt = From(arrived, n);
        stallMs = static_cast<int>(milliseconds);
    } else if (name == "slow-calls") {
        slowMs = static_cast<int>(milliseconds);
    } else {
        hangEnd = Clock::now() + std::chrono::milliseconds(milliseconds);
    }
    reply = "ok";
    return true;
}
