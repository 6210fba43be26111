// The stops: every way of stopping the machine (a code whose row halts the
// safety move) and the host quitting advance the count. A command notes it
// when it begins and, once it has changed, sends and shows nothing more. A
// dropped link is no stop.
#pragma once

#include <cstdint>

class StopCount {
public:
    uint32_t Count() const { return count; }
    // Korvex::AdvanceStops alone, which also halts a running safety move.
    void Advance() { ++count; }

private:
    uint32_t count = 0;
};
