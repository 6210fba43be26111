// The interrupted job that the safety move's tests resume: the job stopped at
// machine X 150, Y 220, Z -25 (A 1, B 2, C 3) with outputs 3 and 5 on, and
// the tool was then moved away to X 160, Y 230, Z 20 (A 4, B 5, C 6). The
// origin offset is X 100, Y 200, Z -30 and the tool's Z offset 10, so work Z
// is machine Z + 20. The controller stands paused; resuming is allowed.
#pragma once

#include "tests/support/fake_controller_library.h"

// Where the tool stands, away from the stop; the fake's moves take it elsewhere.
constexpr CncAxisValues kAwayFromTheStop = {160, 230, 20, 4, 5, 6};

inline void InterruptAwayFromTheStop(FakeController& fake)
{
    fake.state = 12;
    fake.originOffset = {100, 200, -30, 0, 0, 0};
    fake.toolZOffset = 10;
    fake.pause.pausePosition = {150, 220, -25, 1, 2, 3};
    fake.pause.resumeAllowed = 1;
    fake.pause.output3 = 1;
    fake.pause.output4 = 0;
    fake.pause.output5 = 1;
    fake.machine = kAwayFromTheStop;
}
