// Jogging the six axes by velocity tracking and by the controller's jog
// command, from the host's jog buttons.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <wx/log.h>

#include "tests/support/korvex_fixture.h"

namespace {

class JoggingButtons : public KorvexFixture {
protected:
    void SetUp() override
    {
        KorvexFixture::SetUp();
        Bind();
        fake.logQueries = false;
    }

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

TEST_F(JoggingButtons, TrackingSpeedIsTheJointVelocityTimesTheSpeedFactor)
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
        Inner().settings.jogVel = c.jogVel;
        Inner().settings.fullJogSpeed = c.fullSpeed;
        fake.jointConfig[c.axis].maxVelocity = c.maxVelocity;
        Press(c.code);
        EXPECT_EQ(c.velocity, Inner().jog.JogVelocity()[c.axis]) << "code " << c.code;
        Press(c.code, 0.0);
        EXPECT_EQ(0.0, Inner().jog.JogVelocity()[c.axis]);
    }
}

TEST_F(JoggingButtons, TwoAxesShareOneTrackingRunAndOneLogRecord)
{
    CapturedLog log;
    Inner().settings.jogVel = 0.25;
    fake.jointConfig[1].maxVelocity = 80.0;
    Press(1009);
    Press(1011);
    Press(1009, 0.0);
    Press(1011, 0.0);
    EXPECT_EQ((Calls{"CncStartVelocityTracking()", "CncSetTrackingVelocity(25,0,0,0,0,0;111111)",
                     "CncSetTrackingVelocity(25,20,0,0,0,0;111111)", "CncSetTrackingVelocity(0,20,0,0,0,0;111111)",
                     "CncStopTracking()"}),
              fake.calls);
    ASSERT_EQ(1u, log.records.size()) << "only the release that leaves an axis moving logs";
    EXPECT_EQ(wxLOG_Message, log.records[0].level);
    EXPECT_EQ("x 0.000000 y 20.000000", log.records[0].text);
    EXPECT_EQ("Korvex::JogAxis", log.records[0].function);
}

TEST_F(JoggingButtons, TheRecordFollowsTheLogSettings)
{
    CapturedLog log;
    Press(1009);
    Press(1011);
    {
        wxLogNull off;
        Press(1009, 0.0);
    }
    Press(1009);
    const wxLogLevel level = wxLog::GetLogLevel();
    wxLog::SetLogLevel(wxLOG_Warning);
    Press(1009, 0.0);
    wxLog::SetLogLevel(level);
    EXPECT_TRUE(log.records.empty());
}

TEST_F(JoggingButtons, ReleasingAStillAxisStopsItsWayOfJogging)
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
        Inner().settings.stepJog = c.stepJog;
        Press(c.code, 0.0);
        EXPECT_EQ(c.calls, fake.calls) << "code " << c.code;
    }
}

TEST_F(JoggingButtons, StepJogHandsOverEveryHeldStep)
{
    Inner().settings.stepJog = true;
    Inner().settings.stepSize = 0.5;
    Inner().settings.jogVel = 0.3;
    Press(1012);
    Press(1013);
    Inner().settings.fullJogSpeed = true;
    Press(1012, 0.0);
    Press(1012);
    Press(1012, 0.0);
    Press(1013, 0.0);
    EXPECT_EQ((Calls{"CncStartJog(0,-0.5,0,0,0,0;0.3;0)", "CncStartJog(0,-0.5,0.5,0,0,0;0.3;0)", "CncStopJog(1)",
                     "CncStartJog(0,-0.5,0.5,0,0,0;1;0)", "CncStopJog(1)", "CncStopJog(2)"}),
              fake.calls);
    for (double velocity : Inner().jog.JogVelocity())
        EXPECT_EQ(0.0, velocity);
}

TEST_F(JoggingButtons, AReleaseStopsTheMotionItsPressBeganAfterStepJogWasSwitched)
{
    // Held by tracking, released with step jogging on.
    Press(1009);
    Press(CodeStepJog);
    Press(1009, 0.0);
    // Held as a step, released with step jogging off.
    Press(1011);
    Press(CodeStepJog, 0.0);
    Press(1011, 0.0);
    EXPECT_EQ((Calls{"CncStartVelocityTracking()", "CncSetTrackingVelocity(25,0,0,0,0,0;111111)",
                     "CncStopTracking()", "CncStartJog(0,1,0,0,0,0;0.25;0)", "CncStopJog(1)"}),
              fake.calls);
}

TEST_F(JoggingButtons, APressOfTheOtherWayWaitsUntilTheHeldAxisIsReleased)
{
    // Tracking velocities are no step values and the other way round: one
    // velocity array cannot carry both.
    Press(1009);
    Press(CodeStepJog);
    Press(1011);
    EXPECT_EQ(0.0, Inner().jog.JogVelocity()[1]);
    Press(1011, 0.0);
    Press(1009, 0.0);
    Press(1011);
    EXPECT_EQ((Calls{"CncStartVelocityTracking()", "CncSetTrackingVelocity(25,0,0,0,0,0;111111)",
                     "CncSetTrackingVelocity(25,0,0,0,0,0;111111)", "CncStopTracking()",
                     "CncStartJog(0,1,0,0,0,0;0.25;0)"}),
              fake.calls);
}

TEST_F(JoggingButtons, AxesOutsideXToCDoNothing)
{
    for (int axis : {-1, 6, 1000}) {
        Inner().jog.JogAxis(axis, 1);
        Inner().jog.Release(axis);
    }
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(JoggingButtons, TheButtonAloneGivesTheDirectionAndFullSpeedIsTheLimit)
{
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double jogVel, stepSize;
        bool stepJog, fullSpeed;
        int code;
        Calls calls;  // empty: the press is dropped and the axis not held
    } cases[] = {
        {"negative jog speed, X+", -0.2, 1.0, false, false, 1009,
         {"CncStartVelocityTracking()", "CncSetTrackingVelocity(20,0,0,0,0,0;111111)"}},
        {"negative jog speed, X-", -0.2, 1.0, false, false, 1010,
         {"CncStartVelocityTracking()", "CncSetTrackingVelocity(-20,0,0,0,0,0;111111)"}},
        {"jog speed above 100 %", 2.5, 1.0, false, false, 1013,
         {"CncStartVelocityTracking()", "CncSetTrackingVelocity(0,0,100,0,0,0;111111)"}},
        {"jog speed below -100 %, C-", -2.5, 1.0, false, false, 1020,
         {"CncStartVelocityTracking()", "CncSetTrackingVelocity(0,0,0,0,0,-100;111111)"}},
        {"full speed over a negative jog speed", -0.2, 1.0, false, true, 1010,
         {"CncStartVelocityTracking()", "CncSetTrackingVelocity(-100,0,0,0,0,0;111111)"}},
        {"negative step, Y+", 0.25, -0.5, true, false, 1011, {"CncStartJog(0,0.5,0,0,0,0;0.25;0)"}},
        {"negative step, Y-", 0.25, -0.5, true, false, 1012, {"CncStartJog(0,-0.5,0,0,0,0;0.25;0)"}},
        {"negative speed factor", -0.3, 2.0, true, false, 1014, {"CncStartJog(0,0,-2,0,0,0;0.3;0)"}},
        {"speed factor above 1", 4.0, 2.0, true, false, 1015, {"CncStartJog(0,0,0,2,0,0;1;0)"}},
        {"tracking, jog speed NaN", nan, 1.0, false, false, 1009, {}},
        {"tracking, jog speed -inf", -inf, 1.0, false, false, 1010, {}},
        {"step, jog speed inf", inf, 1.0, true, false, 1011, {}},
        {"step NaN", 0.25, nan, true, false, 1011, {}},
        {"step -inf", 0.25, -inf, true, false, 1012, {}},
        // Each way checks only the numbers it uses.
        {"tracking takes no step", 0.25, nan, false, false, 1009,
         {"CncStartVelocityTracking()", "CncSetTrackingVelocity(25,0,0,0,0,0;111111)"}},
        {"full speed over a jog speed NaN", nan, 1.0, false, true, 1009,
         {"CncStartVelocityTracking()", "CncSetTrackingVelocity(100,0,0,0,0,0;111111)"}},
    };
    for (const Case& c : cases) {
        Inner().settings.jogVel = c.jogVel;
        Inner().settings.stepSize = c.stepSize;
        Inner().settings.stepJog = c.stepJog;
        Inner().settings.fullJogSpeed = c.fullSpeed;
        fake.calls.clear();
        Press(c.code);
        EXPECT_EQ(c.calls, fake.calls) << c.name;
        const int axis = JogCodeToAxis(c.code);
        EXPECT_EQ(!c.calls.empty(), Inner().jog.JogVelocity()[axis] != 0.0) << c.name << ": the axis is held";
        Press(c.code, 0.0);
        for (double velocity : Inner().jog.JogVelocity())
            EXPECT_EQ(0.0, velocity) << c.name;
    }
}

TEST_F(JoggingButtons, AReleaseThatHoldsNoWayStopsInTheWayOfTheHeldAxes)
{
    struct Case {
        const char* name;
        bool heldByStep;
        Calls calls;
    } cases[] = {
        {"step held, tracking press", true,
         {"CncStartJog(1,0,0,0,0,0;0.25;0)", "CncStopJog(1)", "CncStopJog(0)"}},
        {"tracking held, step press", false,
         {"CncStartVelocityTracking()", "CncSetTrackingVelocity(25,0,0,0,0,0;111111)",
          "CncSetTrackingVelocity(25,0,0,0,0,0;111111)", "CncStopTracking()"}},
    };
    for (const Case& c : cases) {
        fake.calls.clear();
        Inner().settings.stepJog = c.heldByStep;
        Press(1009);
        Press(CodeStepJog, c.heldByStep ? 0.0 : 1.0);
        Press(1011);
        EXPECT_EQ(0.0, Inner().jog.JogVelocity()[1]) << c.name << ": the ways may not mix";
        Press(1011, 0.0);
        Press(1009, 0.0);
        EXPECT_EQ(c.calls, fake.calls) << c.name;
    }
}

TEST_F(JoggingButtons, AControllerRestartStartsWithNoAxisHeld)
{
    struct Case {
        const char* name;
        bool stepJog;
    } cases[] = {{"held by tracking", false}, {"held as a step", true}};
    for (const Case& c : cases) {
        Connect();
        Inner().settings.stepJog = c.stepJog;
        Press(1009);
        ASSERT_NE(0.0, Inner().jog.JogVelocity()[0]) << c.name;
        processes.running = false;
        Inner().poll.Poll();
        for (double velocity : Inner().jog.JogVelocity())
            EXPECT_EQ(0.0, velocity) << c.name << ": the link dropped";

        Connect();
        Inner().settings.stepJog = false;
        fake.calls.clear();
        Press(1011);
        EXPECT_EQ((Calls{"CncStartVelocityTracking()", "CncSetTrackingVelocity(0,25,0,0,0,0;111111)"}),
                  fake.CallsStartingWith("Cnc"))
            << c.name << ": the new session starts tracking and hears no old velocity";
        Press(1011, 0.0);
    }
}

TEST_F(JoggingButtons, UnloadStopsEachHeldAxisTheWayItWasStarted)
{
    struct Case {
        const char* name;
        bool stepJog;
        std::vector<int> held;
        Calls calls;
    } cases[] = {
        {"nothing held", false, {}, {}},
        {"two axes tracking", false, {1009, 1012}, {"CncStopTracking()"}},
        {"two steps", true, {1011, 1014}, {"CncStopJog(1)", "CncStopJog(2)"}},
    };
    for (const Case& c : cases) {
        MakeKorvex();
        Bind();
        Inner().settings.stepJog = c.stepJog;
        for (int code : c.held)
            Press(code);
        fake.calls.clear();
        Korvex* unloading = korvex.get();
        bool boundAtEachCall = true;
        fake.onCall = [&](const std::string&) { boundAtEachCall = boundAtEachCall && KorvexInside(*unloading).link.Cnc(); };
        korvex.reset();
        fake.onCall = nullptr;
        EXPECT_EQ(c.calls, fake.calls) << c.name << ": nothing else, and the server link stays open";
        EXPECT_TRUE(boundAtEachCall) << c.name << ": the library is released afterwards";
    }
}
