#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <thread>
#include <vector>

#include "machine.h"
#include "sim_instance.h"
#include "wire_format.h"

namespace {

const CncAxisFlags kAllAxes = {{1, 1, 1, 1, 1, 1}};

double Axis(const CncAxisValues& values, int axis) { return (&values.x)[axis]; }

struct JogCase {
    const char* name;
    int axis;
    double direction;
    int32_t movingState;
    std::function<void(const SimApi&)> start;
    std::function<void(const SimApi&)> stop;
};

}  // namespace

TEST_F(Simulator, EachWayOfJoggingMovesTheAxisUntilItIsStopped)
{
    const JogCase cases[] = {
        {"velocity tracking", 0, +1.0, 16,
         [](const SimApi& api) {
             api.CncStartVelocityTracking();
             api.CncSetTrackingVelocity({25.0, 0, 0, 0, 0, 0}, kAllAxes);
         },
         [](const SimApi& api) { api.CncStopTracking(); }},
        {"continuous jog command", 1, -1.0, 17,
         [](const SimApi& api) {
             double amounts[6] = {0, -1.0, 0, 0, 0, 0};
             api.CncStartJog(amounts, 0.5, 1);
         },
         [](const SimApi& api) { api.CncStopJog(1); }},
    };
    for (const JogCase& jog : cases) {
        SCOPED_TRACE(jog.name);
        double before = Axis(cnc.CncGetMachinePosition(), jog.axis);
        jog.start(cnc);
        EXPECT_EQ(cnc.CncGetState(), jog.movingState);
        ASSERT_TRUE(WaitFor([&] { return (Axis(cnc.CncGetMachinePosition(), jog.axis) - before) * jog.direction > 2.0; }));
        EXPECT_GT(cnc.CncGetActualFeed(), 0.0);
        jog.stop(cnc);
        ASSERT_TRUE(WaitForState(2));
        double stopped = Axis(cnc.CncGetMachinePosition(), jog.axis);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(Axis(cnc.CncGetMachinePosition(), jog.axis), stopped);
        EXPECT_EQ(cnc.CncGetActualFeed(), 0.0);
    }
}

TEST_F(Simulator, StepJogMovesExactlyOneStepAndIgnoresTheHeldAxisAfterwards)
{
    double amounts[6] = {0, 0, 2.5, 0, 0, 0};
    cnc.CncStartJog(amounts, 1.0, 0);
    ASSERT_TRUE(WaitForState(2));
    EXPECT_NEAR(cnc.CncGetMachinePosition().z, 2.5, 1e-9);

    // While Z is still held, a step of X hands over Z's step too; Z stays.
    double both[6] = {-1.0, 0, 2.5, 0, 0, 0};
    cnc.CncStartJog(both, 1.0, 0);
    ASSERT_TRUE(WaitForState(2));
    CncAxisValues at = cnc.CncGetMachinePosition();
    EXPECT_NEAR(at.x, -1.0, 1e-9);
    EXPECT_NEAR(at.z, 2.5, 1e-9);
    cnc.CncStopJog(2);
    cnc.CncStopJog(0);
}

TEST_F(Simulator, MoveFromPausedRunsAsMovingAndEndsPausedOrInAFaultWhenTold)
{
    struct {
        const char* name;
        bool fault;
        CncAxisValues target;
        int32_t endState;
    } cases[] = {{"plain move", false, {4.0, 8.0, 2.0, 0, 0, 0}, 12},
                 {"faulted move", true, {-4.0, -8.0, -2.0, 0, 0, 0}, 5}};
    for (const auto& move : cases) {
        SCOPED_TRACE(move.name);
        cnc.CncReset();
        ASSERT_EQ(Control("state 12"), "ok");
        if (move.fault) {
            ASSERT_EQ(Control("fault-next-move"), "ok");
        }
        CncAxisFlags flags = kAllAxes;
        cnc.CncMoveTo(move.target, &flags, 0.2);
        std::set<int32_t> seen;
        ASSERT_TRUE(WaitFor([&] {
            int32_t state = cnc.CncGetState();
            seen.insert(state);
            return state != 19;
        }));
        EXPECT_TRUE(seen.count(19));
        EXPECT_EQ(cnc.CncGetState(), move.endState);
        CncAxisValues at = cnc.CncGetMachinePosition();
        if (move.fault) {
            EXPECT_NE(at.y, move.target.y) << "a faulted move stops short";
            EXPECT_STREQ(cnc.CncGetStateText(5), "Following error");
        } else {
            EXPECT_EQ(std::memcmp(&at, &move.target, sizeof at), 0);
        }
    }
}

// A soft limit in Z: a move beyond it is refused where the machine stands, in
// the state it stood in, and the controller's log says so; one within it
// runs, and the limit can be taken back.
TEST_F(Simulator, AMoveBeyondTheZLimitIsRefusedAndLogged)
{
    ASSERT_EQ(Control("state 12"), "ok");
    EXPECT_EQ(Control("z-limit 5"), "ok");
    EXPECT_EQ(Control("z-limit high"), "error bad arguments for z-limit");
    CncAxisFlags flags = kAllAxes;
    EXPECT_EQ(cnc.CncMoveTo({3, 4, 6, 0, 0, 0}, &flags, 0.2), 1);
    EXPECT_EQ(cnc.CncGetState(), 12);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const CncAxisValues still = cnc.CncGetMachinePosition();
    EXPECT_EQ(still.x, 0.0);
    EXPECT_EQ(still.z, 0.0);
    ASSERT_TRUE(WaitFor([&] {
        return ReadFile(dir + "/CncServer.exe.log").find("CncMoveTo refused: Z 6.000 is beyond the Z limit 5.000") !=
               std::string::npos;
    }));

    EXPECT_EQ(cnc.CncMoveTo({3, 4, 5, 0, 0, 0}, &flags, 1.0), 0);
    ASSERT_TRUE(WaitForState(12));
    EXPECT_EQ(cnc.CncGetMachinePosition().z, 5.0);
    EXPECT_EQ(Control("z-limit off"), "ok");
    EXPECT_EQ(cnc.CncMoveTo({3, 4, 6, 0, 0, 0}, &flags, 1.0), 0);
    ASSERT_TRUE(WaitForState(12));
    EXPECT_EQ(cnc.CncGetMachinePosition().z, 6.0);
}

// A client that works out work coordinates from the offsets the library
// reports (as the safety move's box does) must get the controller's own.
TEST_F(Simulator, WorkPositionIsTheMachinePositionLessTheReportedOffsets)
{
    ASSERT_EQ(Control("tool 2 3 25"), "ok");
    const struct {
        const char* step;
        std::function<void()> run;
    } steps[] = {
        {"origin set", [&] { ASSERT_EQ(Control("origin 1 2 3 0 0 0"), "ok"); }},
        {"moved", [&] {
             cnc.CncRunSingleLine("G0 X4 Y-2 Z1");
             ASSERT_TRUE(WaitForState(2));
         }},
        {"G92 of X and Y", [&] { cnc.CncRunSingleLine("G92 X0 Y1.5"); }},
        {"tool with a length", [&] { cnc.CncRunSingleLine("T2 M6"); }},
        {"G92 of Z with that tool", [&] { cnc.CncRunSingleLine("G92 Z7"); }},
        {"moved in the shifted work", [&] {
             cnc.CncRunSingleLine("G0 X9.2 Z-3");
             ASSERT_TRUE(WaitForState(2));
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        step.run();
        const CncAxisValues machine = cnc.CncGetMachinePosition();
        const CncAxisValues origin = cnc.CncGetActualOriginOffset();
        const CncAxisValues work = cnc.CncGetWorkPosition();
        const double toolZ = cnc.CncGetActualToolZOffset();
        for (int axis = 0; axis < 6; ++axis)
            EXPECT_NEAR(Axis(work, axis), Axis(machine, axis) - Axis(origin, axis) - (axis == 2 ? toolZ : 0.0), 1e-9)
                << "axis " << axis;
    }
    const CncAxisValues work = cnc.CncGetWorkPosition();
    EXPECT_NEAR(work.x, 9.2, 1e-9);
    EXPECT_NEAR(work.y, 1.5, 1e-9);
    EXPECT_NEAR(work.z, -3.0, 1e-9);
    // The tool's length stays apart from the origin offset.
    EXPECT_EQ(cnc.CncGetActualToolZOffset(), 25.0);
}

TEST_F(Simulator, SingleLinesMoveSetPositionsHomeAndSwitchTheSpindle)
{
    cnc.CncRunSingleLine("G0 X4 Y-2");
    EXPECT_EQ(cnc.CncGetState(), 9);
    ASSERT_TRUE(WaitForState(2));
    EXPECT_EQ(cnc.CncGetMachinePosition().x, 4.0);

    cnc.CncRunSingleLine("G92 X0 Y1.5");
    CncAxisValues work = cnc.CncGetWorkPosition();
    EXPECT_EQ(work.x, 0.0);
    EXPECT_EQ(work.y, 1.5);
    EXPECT_EQ(cnc.CncGetMachinePosition().x, 4.0);

    cnc.CncRunSingleLine("F 1500.000000");
    cnc.CncRunSingleLine("S 18000.000000");
    cnc.CncRunSingleLine("M3");
    EXPECT_EQ(cnc.CncGetIOStatus(3)->value, 1);
    EXPECT_EQ(cnc.CncGetSpindleStatus()->speed, 18000.0);
    cnc.CncRunSingleLine("M5");
    EXPECT_EQ(cnc.CncGetIOStatus(3)->value, 0);

    cnc.CncRunSingleLine("gosub home_x");
    EXPECT_EQ(cnc.CncGetState(), 10);
    ASSERT_TRUE(WaitForState(2));
    EXPECT_EQ(cnc.CncGetMachinePosition().x, 0.0);
    EXPECT_EQ(cnc.CncGetJointStatus(0)->homed, 1);
    EXPECT_EQ(cnc.CncGetJointStatus(1)->homed, 0);
    EXPECT_EQ(cnc.CncGetAllAxesHomed(), 0);
    cnc.CncRunSingleLine("gosub home_all");
    ASSERT_TRUE(WaitForState(2));
    EXPECT_EQ(cnc.CncGetAllAxesHomed(), 1);
}

// What a session waits for before it acts on a machine that has moved: a
// state counted as at rest. Each motion is watched through the controller's
// one-line view, state and position taken at the same instant: the machine
// never moves on from a reading at rest, and the motion reads as under way
// at first.
TEST_F(Simulator, NothingMovesOnFromAStateCountedAsAtRest)
{
    const std::string job = dir + "/job.nc";
    WriteFile(job, "G0 X30\nG0 Y30\nG0 X0 Y0\n");
    int32_t out[4] = {};
    uint64_t size = 0;
    ASSERT_EQ(cnc.CncLoadJob(job.c_str(), &out[0], &out[1], &out[2], &out[3], &size), 0);
    double step[6] = {2.0, 0, 0, 0, 0, 0};
    CncAxisFlags all = kAllAxes;
    const struct {
        const char* name;
        std::function<void()> start;
        std::function<void()> stop;  // after a few readings under way, if the motion needs one
    } motions[] = {
        {"step jog", [&] { cnc.CncStartJog(step, 1.0, 0); }, nullptr},
        {"single line", [&] { cnc.CncRunSingleLine("G0 X-2 Y4"); }, nullptr},
        {"homing", [&] { cnc.CncRunSingleLine("gosub home_all"); }, nullptr},
        {"job", [&] { cnc.CncRunOrResumeJob(); }, nullptr},
        {"job paused", [&] { cnc.CncRunOrResumeJob(); }, [&] { cnc.CncPauseJob(); }},
        {"move from the pause", [&] { cnc.CncMoveTo({1.0, 1.0, 1.0, 0, 0, 0}, &all, 0.5); }, nullptr},
        {"tracking from the pause", [&] {
             cnc.CncStartVelocityTracking();
             cnc.CncSetTrackingVelocity({0, 20.0, 0, 0, 0, 0}, kAllAxes);
         },
         [&] { cnc.CncStopTracking(); }},
        {"single step of the job", [&] {
             cnc.CncRewindJob();
             cnc.CncSingleStepMode(1);
             cnc.CncRunOrResumeJob();
         },
         nullptr},
    };
    struct Reading {
        int32_t state;
        Axes machine;
    };
    const auto read = [&] {
        WireReader in(Control("machine"));
        in.Word();
        in.Word();
        Reading reading{static_cast<int32_t>(in.Int()), {}};
        in.Word(), in.Int(), in.Word(), in.Int(), in.Word();
        reading.machine = in.Reals();
        EXPECT_TRUE(in.Ok());
        return reading;
    };
    for (const auto& motion : motions) {
        SCOPED_TRACE(motion.name);
        motion.start();
        std::vector<Reading> readings;
        int atRest = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Readings go on for a while after the first at rest.
        while (atRest < 20 && std::chrono::steady_clock::now() < deadline) {
            readings.push_back(read());
            if (motion.stop && readings.size() == 5)
                motion.stop();
            atRest = SimState::AtRest(readings.back().state) ? atRest + 1 : 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        ASSERT_EQ(atRest, 20) << "still under way in state " << readings.back().state;
        EXPECT_FALSE(SimState::AtRest(readings.front().state)) << "read at rest in state " << readings.front().state;
        for (size_t i = 0; i + 1 < readings.size(); ++i) {
            if (readings[i + 1].machine != readings[i].machine) {
                EXPECT_FALSE(SimState::AtRest(readings[i].state)) << "moved on from state " << readings[i].state;
            }
        }
    }
    EXPECT_EQ(cnc.CncGetState(), 14) << "the single step ends at its stop";
}
