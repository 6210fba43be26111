// The fault orders the server takes on its control link, each with the
// arguments it reads after its name, and the option by which the fault
// session gives it at its start. The server's fault plan and the session
// both read this one table, so an order added here is an option as well.
#pragma once

#include <cstddef>
#include <string_view>

struct FaultOrder {
    const char* name;
    bool count;  // reads N, a count of API requests from the order on
    bool delay;  // reads MS, a delay in milliseconds
    // The session's option, without its dashes; null for an order the
    // session gives only at moments of its own.
    const char* option;
};

constexpr FaultOrder kFaultOrders[] = {
    {"die-at-call", true, false, "die-at"},
    {"stall-at-call", true, true, "stall-at"},
    {"slow-calls", false, true, "slow-calls"},
    {"hang", false, true, nullptr},
};

constexpr size_t kFaultOrderCount = sizeof kFaultOrders / sizeof kFaultOrders[0];

// The row of the order named `name`; kFaultOrderCount when there is none.
constexpr size_t FaultOrderIndex(std::string_view name)
{
    size_t row = 0;
    while (row < kFaultOrderCount && name != kFaultOrders[row].name)
        ++row;
    return row;
}
