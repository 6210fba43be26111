// Jogging the six axes by velocity tracking and by the controller's jog
// command, from the host's jog buttons.
#include <string>
#include <vector>

#include <wx/log.h>

#include "tests/support/korvex_fixture.h"

namespace {
using Calls = std::vector<std::string>;

class Jogging : public KorvexTest {
protected:
    void SetUp() override
    {
        KorvexTest::SetUp();
        Bind();
        fake.logQueries = false;
    }

    void Press(int code) { korvex->OnNotify(EventCommandBase + code, 1.0); }
    void Release(int code) { korvex->OnNotify(EventCommandBase + code, 0.0); }
};

// Takes the log records for as long as it is the active target.
class CapturedLog : public wxLog {
public:
    struct Record {
        wxLogLevel level;
        wxString text;
        std::string function;
    };
    CapturedLog() : previous(wxLog::SetActiveTarget(this)) {}
    ~CapturedLog() override { wxLog::SetActiveTarget(previous); }
    std::vector<Record> records;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& text, const wxLogRecordInfo& info) override
    {
        records.push_back({level, text, info.func ? info.func : ""});
    }

private:
    wxLog* previous;
};

}  // namespace

TEST_F(Jogging, TrackingSpeedIsTheJointVelocityTimesTheSpeedFactor)
{
    struct Case {
        int code;
        double jogVel;
        bool fullSpeed;
        double maxVelocity;
        int axis;
        double velocity;
    } cases[] = {
        {1010, 0.25, false, 100.0, 0, -25.0},
        {1010, 0.25, true, 100.0, 0, -100.0},
        {1013, 0.5, false, 40.0, 2, 20.0},
        {1020, 0.1, false, 100.0, 5, -10.0},
    };
    for (const Case& c : cases) {
        korvex->jogVel = c.jogVel;
        korvex->fullJogSpeed = c.fullSpeed;
        fake.jointConfig[c.axis].maxVelocity = c.maxVelocity;
        Press(c.code);
        EXPECT_EQ(c.velocity, korvex->jogVelocity[c.axis]) << "code " << c.code;
        Release(c.code);
        EXPECT_EQ(0.0, korvex->jogVelocity[c.axis]);
    }
}

TEST_F(Jogging, TwoAxesShareOneTrackingRunAndOneLogRecord)
{
    CapturedLog log;
    korvex->jogVel = 0.25;
    fake.jointConfig[1].maxVelocity = 80.0;
    Press(1009);
    Press(1011);
    Release(1009);
    Release(1011);
    EXPECT_EQ((Calls{"CncStartVelocityTracking()", "CncSetTrackingVelocity(25,0,0,0,0,0;111111)",
                     "CncSetTrackingVelocity(25,20,0,0,0,0;111111)", "CncSetTrackingVelocity(0,20,0,0,0,0;111111)",
                     "CncStopTracking()"}),
              fake.calls);
    ASSERT_EQ(1u, log.records.size()) << "only the release that leaves an axis moving logs";
    EXPECT_EQ(wxLOG_Message, log.records[0].level);
    EXPECT_EQ("x 0.000000 y 20.000000", log.records[0].text);
    EXPECT_EQ("Korvex::JogAxis", log.records[0].function);
}

TEST_F(Jogging, TheRecordFollowsTheLogSettings)
{
    CapturedLog log;
    Press(1009);
    Press(1011);
    {
        wxLogNull off;
        Release(1009);
    }
    Press(1009);
    const wxLogLevel level = wxLog::GetLogLevel();
    wxLog::SetLogLevel(wxLOG_Warning);
    Release(1009);
    wxLog::SetLogLevel(level);
    EXPECT_TRUE(log.records.empty());
}

TEST_F(Jogging, ReleasingAStillAxisStopsItsWayOfJogging)
{
    struct Case {
        bool stepJog;
        int code;
        Calls calls;
    } cases[] = {
        {false, 1009, {"CncStopTracking()"}},
        {true, 1016, {"CncStopJog(3)"}},
    };
    for (const Case& c : cases) {
        fake.calls.clear();
        korvex->stepJog = c.stepJog;
        Release(c.code);
        EXPECT_EQ(c.calls, fake.calls) << "code " << c.code;
    }
}

TEST_F(Jogging, StepJogHandsOverEveryHeldStep)
{
    korvex->stepJog = true;
    korvex->stepSize = 0.5;
    korvex->jogVel = 0.3;
    Press(1012);
    Press(1013);
    korvex->fullJogSpeed = true;
    Release(1012);
    Press(1012);
    Release(1012);
    Release(1013);
    EXPECT_EQ((Calls{"CncStartJog(0,-0.5,0,0,0,0;0.3;0)", "CncStartJog(0,-0.5,0.5,0,0,0;0.3;0)", "CncStopJog(1)",
                     "CncStartJog(0,-0.5,0.5,0,0,0;1;0)", "CncStopJog(1)", "CncStopJog(2)"}),
              fake.calls);
    for (double velocity : korvex->jogVelocity)
        EXPECT_EQ(0.0, velocity);
}

TEST_F(Jogging, AReleaseStopsTheMotionItsPressBeganAfterStepJogWasSwitched)
{
    // Held by tracking, released with step jogging on.
    Press(1009);
    korvex->OnNotify(EventCommandBase + CodeStepJog, 1.0);
    Release(1009);
    // Held as a step, released with step jogging off.
    Press(1011);
    korvex->OnNotify(EventCommandBase + CodeStepJog, 0.0);
    Release(1011);
    EXPECT_EQ((Calls{"CncStartVelocityTracking()", "CncSetTrackingVelocity(25,0,0,0,0,0;111111)",
                     "CncStopTracking()", "CncStartJog(0,1,0,0,0,0;0.25;0)", "CncStopJog(1)"}),
              fake.calls);
}

TEST_F(Jogging, APressOfTheOtherWayWaitsUntilTheHeldAxisIsReleased)
{
    // Tracking velocities are no step values and the other way round: one
    // velocity array cannot carry both.
    Press(1009);
    korvex->OnNotify(EventCommandBase + CodeStepJog, 1.0);
    Press(1011);
    EXPECT_EQ(0.0, korvex->jogVelocity[1]);
    Release(1011);
    Release(1009);
    Press(1011);
    EXPECT_EQ((Calls{"CncStartVelocityTracking()", "CncSetTrackingVelocity(25,0,0,0,0,0;111111)",
                     "CncStopJog(1)", "CncStopTracking()", "CncStartJog(0,1,0,0,0,0;0.25;0)"}),
              fake.calls);
}

TEST_F(Jogging, CodesOutsideTheJogRangeDoNothing)
{
    for (int code : {1008, 1021, 0, -1, 2000}) {
        korvex->JogAxis(code, true);
        korvex->JogAxis(code, false);
    }
    EXPECT_TRUE(fake.calls.empty());
}
