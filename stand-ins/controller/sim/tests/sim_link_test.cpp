#include <chrono>
#include <cstring>
#include <string>

#include "sim_instance.h"

TEST_F(Simulator, RunsAsTwoProcessesWithTheControllersNamesUntilStopped)
{
    ProcessId server = Pid("CncServer.exe"), console = Pid("cnc.exe");
    EXPECT_EQ(ProgramName(server), "CncServer.exe");
    EXPECT_EQ(ProgramName(console), "cnc.exe");
    EXPECT_EQ(Simctl("status"), 0);
    EXPECT_EQ(Simctl("start"), 1) << "a second start in the same folder";

    ASSERT_TRUE(WaitFor([&] { return ReadFile(dir + "/cnc.exe.log").find("state 2 (Ready)") != std::string::npos; }));

    EXPECT_EQ(Simctl("stop"), 0);
    EXPECT_TRUE(Gone(server));
    EXPECT_TRUE(Gone(console));
    EXPECT_NE(Simctl("status"), 0);
    EXPECT_EQ(cnc.CncIsServerConnected(), 0);
    EXPECT_NE(cnc.CncConnectServer(""), 6);
}

TEST_F(Simulator, AKilledServerIsSeenAtOnceAndNoCallHangsOrFails)
{
    ASSERT_TRUE(WaitFor([&] { return ReadFile(dir + "/cnc.exe.log").find("connected") != std::string::npos; }));
    double x[6] = {1, 0, 0, 0, 0, 0};
    cnc.CncStartJog(x, 0.5, 1);
    ProcessId server = Pid("CncServer.exe");
    ASSERT_TRUE(Kill(server));
    ASSERT_TRUE(WaitFor([&] { return Gone(server); }));

    double spent = MillisecondsOf([&] { EXPECT_EQ(cnc.CncIsServerConnected(), 0); });
    EXPECT_LT(spent, 100.0);
    spent = MillisecondsOf([&] {
        EXPECT_EQ(cnc.CncGetState(), 0);
        EXPECT_EQ(cnc.CncGetMachinePosition().x, 0.0);
        ASSERT_NE(cnc.CncGetPauseStatus(), nullptr);
        ASSERT_NE(cnc.CncGetSpindleStatus(), nullptr);
        ASSERT_NE(cnc.CncGetJointStatus(0), nullptr);
        ASSERT_NE(cnc.CncGetJointConfig(9), nullptr);
        ASSERT_NE(cnc.CncGetIOStatus(3), nullptr);
        EXPECT_EQ(cnc.CncGetIOStatus(3)->value, 0);
        EXPECT_STREQ(cnc.CncGetStateText(2), "");
        EXPECT_EQ(cnc.CncGetToolData(1).number, 0);
        EXPECT_EQ(cnc.CncStopJog(0), -1);
        EXPECT_NE(cnc.CncConnectServer(""), 6);
    });
    EXPECT_LT(spent, 100.0);
    EXPECT_TRUE(WaitFor([&] { return Gone(Pid("cnc.exe")); })) << "the console ends with its server";
}

TEST_F(Simulator, AServerThatStopsAnsweringCostsOneTimeLimit)
{
    ProcessId server = Pid("CncServer.exe");
    ASSERT_TRUE(Freeze(server));
    double spent = MillisecondsOf([&] { EXPECT_EQ(cnc.CncGetState(), 0); });
    Thaw(server);
    EXPECT_LT(spent, 1500.0);
    EXPECT_EQ(cnc.CncIsServerConnected(), 0) << "a late reply must not be taken for a later call's";
    EXPECT_EQ(cnc.CncConnectServer(""), 6);
    EXPECT_EQ(cnc.CncGetState(), 2);
}

TEST_F(Simulator, PointsAndJointsItLacksGetNoRecordOrAZeroedOne)
{
    EXPECT_EQ(cnc.CncGetIOStatus(-1), nullptr);
    EXPECT_EQ(cnc.CncGetIOStatus(52), nullptr);
    EXPECT_NE(cnc.CncGetIOStatus(0), nullptr);
    EXPECT_NE(cnc.CncGetIOStatus(51), nullptr);
    EXPECT_NE(cnc.CncSetOutput(52, 1), 0);
    EXPECT_EQ(cnc.CncSetOutput(51, 1), 0);
    EXPECT_EQ(cnc.CncGetIOStatus(51)->value, 1);
    EXPECT_EQ(cnc.CncGetJointStatus(6)->homed, 0);
    EXPECT_EQ(cnc.CncGetJointConfig(-3)->maxVelocity, 0.0);
    EXPECT_EQ(cnc.CncGetJointConfig(0)->maxVelocity, 50.0);
    EXPECT_EQ(cnc.CncGetToolData(99).number, 0);
    EXPECT_EQ(cnc.CncGetState(), 2);
}

TEST_F(Simulator, TheToolTableKeepsWhatIsWrittenAndTheControlScriptsEdits)
{
    CncToolRecord record = {};
    record.number = 7;
    std::strcpy(record.description, "Flat 6 mm");
    std::memset(record.description + 10, 'x', 20);  // bytes behind the terminator survive too
    record.diameter = 6.0;
    record.length = 42.5;
    record.extra = 9;
    cnc.CncUpdateToolData(&record, 7);
    cnc.CncLoadToolTable();
    CncToolRecord back = cnc.CncGetToolData(7);
    EXPECT_EQ(std::memcmp(&back, &record, sizeof record), 0);

    ASSERT_EQ(Control("tool 7 3.5 40 Ball 3.5"), "ok");
    back = cnc.CncGetToolData(7);
    EXPECT_EQ(back.diameter, 3.5);
    EXPECT_EQ(back.length, 40.0);
    EXPECT_STREQ(back.description, "Ball 3.5");
    EXPECT_EQ(Control("tool 99 1 1").rfind("error", 0), 0u);

    cnc.CncRunSingleLine("T7 M6");
    EXPECT_EQ(cnc.CncGetCurrentToolNumber(), 7);
    EXPECT_EQ(cnc.CncGetActualToolZOffset(), 40.0);
}

TEST_F(Simulator, TheEmergencyStopHoldsEverythingUntilReleasedAndReset)
{
    cnc.CncRunSingleLine("M3");
    ASSERT_EQ(Control("estop on"), "ok");
    EXPECT_EQ(cnc.CncGetState(), 1);
    EXPECT_EQ(cnc.CncGetEMStopActive(), 1);
    EXPECT_EQ(cnc.CncGetInput(2), 0);
    EXPECT_EQ(cnc.CncGetIOStatus(3)->value, 0);
    cnc.CncReset();
    EXPECT_EQ(cnc.CncGetState(), 1);

    ASSERT_EQ(Control("estop off"), "ok");
    EXPECT_EQ(cnc.CncGetState(), 3);
    EXPECT_STREQ(cnc.CncGetStateText(3), "Emergency stop released: reset needed");
    cnc.CncReset();
    EXPECT_EQ(cnc.CncGetState(), 2);
    EXPECT_EQ(cnc.CncGetInput(2), 0) << "the release's fault is acknowledged first";
    cnc.CncReset();
    EXPECT_EQ(cnc.CncGetInput(2), 1);
}
