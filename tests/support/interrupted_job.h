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

// The resumes that need no box, each with the safety move's answer: a tool
// change stop resumes at once, whatever the controller allows; a resume the
// controller does not allow is refused; a tool already at the stop resumes.
struct ResumeWithoutBox {
    const char* name;
    int32_t toolChange, resumeAllowed;
    bool atTheStop;
    bool result;

    void Arrange(FakeController& fake) const
    {
        fake.pause.toolChange = toolChange;
        fake.pause.resumeAllowed = resumeAllowed;
        fake.machine = atTheStop ? fake.pause.pausePosition : kAwayFromTheStop;
    }
};
inline constexpr ResumeWithoutBox kResumesWithoutBox[] = {
    {"tool change stop", 1, 0, false, true},
    {"resume not allowed", 0, 0, false, false},
    {"already at the pause position", 0, 1, true, true},
};
