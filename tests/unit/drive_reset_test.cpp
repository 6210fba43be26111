// The reset button: abort, reset and enable the drives by the controller's
// state, and report the drives and homing in the status text.
#include <string>
#include <vector>

#include "tests/support/korvex_fixture.h"

namespace {

class DriveResetButton : public KorvexFixture {
protected:
    void SetUp() override
    {
        KorvexFixture::SetUp();
        Bind();
        Register({CodeStatusText, CodeHomeAll});
        fake.logQueries = false;
    }

    // Input 2 reads `before` until the first reset and `after` from then on.
    void DrivesRead(int32_t before, int32_t after)
    {
        fake.input = [this, before, after](int32_t channel) {
            if (channel != 2)
                return 0;
            return fake.CallsStartingWith("CncReset").empty() ? before : after;
        };
    }

};

const Calls kEnable = {"CncReset()"};
const Calls kResetThenEnable = {"CncReset()", "CncSetOutput(2,0)", "CncReset()"};
const Calls kAbort = {"CncAbortJob()"};
const Calls kNothing = {};
}  // namespace

TEST_F(DriveResetButton, EachStateTakesItsAction)
{
    struct Case {
        int32_t state;
        const Calls& calls;
    } cases[] = {
        {0, kNothing},          {1, kNothing},          {2, kEnable},           {3, kResetThenEnable},
        {4, kResetThenEnable},  {5, kResetThenEnable},  {6, kAbort},            {7, kAbort},
        {8, kAbort},            {9, kAbort},            {10, kAbort},           {11, kResetThenEnable},
        {12, kResetThenEnable}, {13, kEnable},          {14, kEnable},          {15, kEnable},
        {16, kResetThenEnable}, {17, kEnable},          {18, kEnable},          {19, kAbort},
        {20, kAbort},           {21, kResetThenEnable}, {22, kEnable},          {40, kEnable},
        {-1, kEnable},
    };
    for (const Case& c : cases) {
        ClearLogs();
        fake.state = c.state;
        DrivesRead(0, 0);
        Press(CodeResetDrives);
        EXPECT_EQ(c.calls, fake.calls) << "state " << c.state;
        const bool enables = &c.calls == &kEnable || &c.calls == &kResetThenEnable;
        const std::vector<std::string> expected =
            enables ? std::vector<std::string>{"", "Drives NOT enabled."} : std::vector<std::string>{""};
        EXPECT_EQ(expected, StatusTexts()) << "state " << c.state;
    }
}

TEST_F(DriveResetButton, InputTwoDecidesTheMessage)
{
    // Then the Home all lamp lights: only a text that says "Not homed." goes.
    struct Case {
        int32_t before, after, allHomed;
        Calls calls;
        std::vector<std::string> texts;
        bool clearedWhenHomed;
    } cases[] = {
        {0, 1, 1, {"CncReset()"}, {"", "Drives enabled."}, false},
        {0, 1, 0, {"CncReset()"}, {"", "Drives enabled. Not homed."}, true},
        {0, 2, 1, {"CncReset()"}, {"", "Drives NOT enabled."}, false},
        {0, -1, 1, {"CncReset()"}, {"", "Drives NOT enabled."}, false},
        // Already enabled: only output 2 is written and nothing is said.
        {1, 1, 1, {"CncSetOutput(2,0)"}, {""}, false},
    };
    for (const Case& c : cases) {
        ClearLogs();
        Inner().panel.ForgetPushes(CodeHomeAll);
        fake.state = 13;
        fake.allHomed = c.allHomed;
        DrivesRead(c.before, c.after);
        Press(CodeResetDrives);
        EXPECT_EQ(c.calls, fake.calls) << c.before << "/" << c.after;
        EXPECT_EQ(c.texts, StatusTexts()) << c.before << "/" << c.after;
        host.Clear();
        Inner().panel.SetValue(CodeHomeAll, 1.0);
        EXPECT_EQ(c.clearedWhenHomed ? std::vector<std::string>{""} : std::vector<std::string>{}, StatusTexts())
            << c.before << "/" << c.after;
    }
}

TEST_F(DriveResetButton, EmergencyStopOnlyClearsTheStatusText)
{
    fake.emStop = 1;
    DrivesRead(0, 1);
    for (int32_t state : {0, 2, 3, 8, 13, 19, 21, 30}) {
        fake.state = state;
        Press(CodeResetDrives);
    }
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_EQ(std::vector<std::string>(8, ""), StatusTexts());
}
