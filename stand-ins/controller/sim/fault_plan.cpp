#include "fault_plan.h"

#include "wire_format.h"

namespace {

bool IsApiRequest(const std::string& request) { return request.compare(0, 3, "Cnc") == 0; }

// The arrival number that the N-th request from now on will have; 0, which
// no arrival has, for N 0.
int64_t From(int64_t now, int64_t n) { return n == 0 ? 0 : now + n; }

}  // namespace

FaultPlan::Verdict FaultPlan::Arrive(const std::string& request)
{
    Verdict verdict;
    if (!IsApiRequest(request))
        return verdict;
    std::lock_guard<std::mutex> lock(gate);
    ++arrived;
    verdict.die = arrived == dieAt;
    if (arrived == stallAt)
        verdict.stallMs = stallMs;
    return verdict;
}

void FaultPlan::Answered(const std::string& request)
{
    if (!IsApiRequest(request))
        return;
    std::lock_guard<std::mutex> lock(gate);
    ++answered;
}

bool FaultPlan::Control(const std::string& request, std::string& reply)
{
    WireReader in(request);
    const std::string name = in.Word();
    if (name != "die-at-call" && name != "stall-at-call" && name != "calls")
        return false;
    std::lock_guard<std::mutex> lock(gate);
    const int64_t n = name == "calls" ? 0 : in.Int();
    const int64_t milliseconds = name == "stall-at-call" ? in.Int() : 0;
    if (!in.Ok() || !in.AtEnd() || n < 0 || milliseconds < 0 || milliseconds > 600000) {
        reply = "error bad arguments for " + name;
        return true;
    }
    if (name == "calls") {
        reply = WireWriter("ok").Int(answered).Line();
        return true;
    }
    if (name == "die-at-call") {
        dieAt = From(arrived, n);
    } else {
        stallAt = From(arrived, n);
        stallMs = static_cast<int>(milliseconds);
    }
    reply = "ok";
    return true;
}
