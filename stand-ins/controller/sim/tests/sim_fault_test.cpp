// The server's fault controls: an abrupt end at the N-th call, a late answer
// at the N-th call or at every call, a hang, and the counts of calls
// answered, of commands arrived and of the library's open links.
#include <chrono>
#include <thread>

#include "sim_instance.h"

TEST_F(Simulator, CountsTheLibrarysCallsAndNothingElse)
{
    // The set-up's connect, two resets, the state and two input reads.
    EXPECT_EQ(control.Calls(), 6);
    cnc.CncGetState();
    cnc.CncIsServerConnected();
    EXPECT_EQ(cnc.CncConnectServer(""), 6);
    EXPECT_EQ(Control("machine").rfind("ok state", 0), 0u);
    EXPECT_EQ(Control("ping"), "ok");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the console asks for its view meanwhile
    EXPECT_EQ(control.Calls(), 9);
    EXPECT_EQ(RunSimctl("cmd", dir, "calls"), 0);

    // Of those, the two resets are commands; a refused command counts too.
    EXPECT_EQ(Control("commands"), "ok 2");
    EXPECT_EQ(cnc.CncSetOutput(7, 1), 0);
    EXPECT_NE(cnc.CncRunOrResumeJob(), 0) << "no job loaded";
    cnc.CncGetToolData(1);
    EXPECT_EQ(Control("commands"), "ok 4");
}

TEST_F(Simulator, DiesAtTheOrderedCallBeforeAnsweringIt)
{
    ProcessId server = Pid("CncServer.exe"), console = Pid("cnc.exe");
    ASSERT_EQ(RunSimctl("cmd", dir, "die-at-call 3"), 0);
    EXPECT_EQ(cnc.CncSetOutput(7, 1), 0);
    EXPECT_EQ(cnc.CncGetIOStatus(7)->value, 1);
    EXPECT_FALSE(Gone(server));
    double spent = MillisecondsOf([&] { EXPECT_EQ(cnc.CncSetOutput(8, 1), -1); });
    EXPECT_LT(spent, 100.0) << "a dead server is seen at once";
    EXPECT_TRUE(WaitFor([&] { return Gone(server); }));
    EXPECT_TRUE(WaitFor([&] { return Gone(console); })) << "the console ends with its server";
    EXPECT_NE(Simctl("status"), 0);
    EXPECT_NE(ReadFile(PortFilePath(dir)), "") << "an abrupt end leaves the port file";
    EXPECT_NE(ReadFile(dir + "/CncServer.exe.log").find("ends at this call (CncSetOutput), 3 commands arrived before it"),
              std::string::npos)
        << "the set-up's two resets and the first output; the fatal one never reached the machine";

    // The folder takes a new controller, which counts from its own start.
    CloseLibrary();
    ASSERT_EQ(Simctl("start"), 0);
    OpenLibrary();
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(cnc.CncConnectServer(""), 6);
    ASSERT_TRUE(control.Open(dir));
    EXPECT_EQ(control.Calls(), 1);
    EXPECT_EQ(cnc.CncGetState(), 3) << "a fresh controller, drives off";
}

TEST_F(Simulator, AStalledCallIsAnsweredLateWhileTheMachineRunsOn)
{
    ASSERT_TRUE(control.StallAtCall(2, 250));
    double first = MillisecondsOf([&] { EXPECT_EQ(cnc.CncGetState(), 2); });
    double stalled = MillisecondsOf([&] { EXPECT_EQ(cnc.CncGetInput(2), 1); });
    double third = MillisecondsOf([&] { EXPECT_EQ(cnc.CncGetState(), 2); });
    EXPECT_LT(first, 100.0);
    EXPECT_GE(stalled, 250.0);
    EXPECT_LT(stalled, 500.0);
    EXPECT_LT(third, 100.0);

    // Later than the library waits: that call fails after its time limit and
    // the link is gone; the server still answers it, into the void, and counts it.
    const int64_t before = control.Calls();
    double x[6] = {5, 0, 0, 0, 0, 0};
    ASSERT_EQ(cnc.CncStartJog(x, 1.0, 0), 0);
    ASSERT_TRUE(control.StallAtCall(1, 1500));
    double late = MillisecondsOf([&] { EXPECT_EQ(cnc.CncGetState(), 0); });
    EXPECT_GE(late, 450.0);
    EXPECT_LT(late, 1000.0);
    EXPECT_EQ(cnc.CncIsServerConnected(), 0);
    EXPECT_TRUE(WaitFor([&] { return control.Calls() == before + 2; }, 3.0));
    EXPECT_EQ(cnc.CncConnectServer(""), 6);
    EXPECT_EQ(cnc.CncGetState(), 2);
    EXPECT_EQ(cnc.CncGetMachinePosition().x, 5.0) << "the step ran to its end during the stall";
}

TEST_F(Simulator, FaultOrdersCanBeTakenBackAndMalformedOnesAreRefused)
{
    ASSERT_TRUE(control.DieAtCall(1));
    ASSERT_TRUE(control.StallAtCall(1, 2000));
    ASSERT_TRUE(control.DieAtCall(0));
    ASSERT_TRUE(control.StallAtCall(0, 0));
    double spent = MillisecondsOf([&] { EXPECT_EQ(cnc.CncGetState(), 2); });
    EXPECT_LT(spent, 100.0);

    for (const char* bad : {"die-at-call", "die-at-call -1", "die-at-call x", "die-at-call 1 2", "stall-at-call 1",
                            "stall-at-call 1 -5", "calls 3", "slow-calls", "slow-calls -1", "slow-calls 700000",
                            "hang", "hang x", "hang 10 20", "commands 1", "links 1"})
        EXPECT_EQ(Control(bad).rfind("error", 0), 0u) << bad;
    EXPECT_EQ(RunSimctl("cmd", dir, "die-at-call x"), 1);
    EXPECT_EQ(cnc.CncGetState(), 2);
}

TEST_F(Simulator, SlowCallsAnswerEveryCallLateUntilTurnedOff)
{
    ASSERT_EQ(RunSimctl("cmd", dir, "slow-calls 120"), 0);
    for (int call = 0; call < 3; ++call) {
        const double spent = MillisecondsOf([&] { EXPECT_EQ(cnc.CncGetState(), 2); });
        EXPECT_GE(spent, 120.0);
        EXPECT_LT(spent, 450.0);
    }
    double x[6] = {2, 0, 0, 0, 0, 0};
    EXPECT_GE(MillisecondsOf([&] { EXPECT_EQ(cnc.CncStartJog(x, 1.0, 0), 0); }), 120.0);
    EXPECT_LT(MillisecondsOf([&] { EXPECT_EQ(Control("ping"), "ok"); }), 100.0) << "control commands are not slowed";
    EXPECT_EQ(cnc.CncIsServerConnected(), 1) << "under the library's limit the link holds";

    ASSERT_EQ(Control("slow-calls 0"), "ok");
    EXPECT_LT(MillisecondsOf([&] { EXPECT_EQ(cnc.CncGetState(), 2); }), 100.0);
    EXPECT_TRUE(WaitForState(2));
    EXPECT_EQ(cnc.CncGetMachinePosition().x, 2.0);
}

TEST_F(Simulator, AHangHoldsEveryCallUntilItsEndAndTheLinkCountSeesTheLibraryGiveUp)
{
    EXPECT_EQ(Control("links"), "ok 1") << "the library; this control link and the console do not count";
    ASSERT_EQ(Control("hang 1500"), "ok");
    const auto hangStart = std::chrono::steady_clock::now();
    double spent = MillisecondsOf([&] { EXPECT_EQ(cnc.CncSetOutput(7, 1), -1); });
    EXPECT_GE(spent, 450.0);
    EXPECT_LT(spent, 1000.0);
    EXPECT_TRUE(WaitFor([&] { return Control("links") == "ok 0"; }, 0.5))
        << "the closed link leaves the count while its answer is still held";
    EXPECT_EQ(Control("machine").rfind("ok state 2", 0), 0u) << "control commands are answered during the hang";

    spent = MillisecondsOf([&] { EXPECT_NE(cnc.CncConnectServer(""), 6); });
    EXPECT_GE(spent, 450.0) << "a link attempt during the hang costs the library's whole limit";
    EXPECT_LT(spent, 1000.0);
    EXPECT_TRUE(WaitFor([&] { return Control("links") == "ok 0"; }, 0.5));

    ASSERT_TRUE(WaitFor([&] { return cnc.CncConnectServer("") == 6; }, 3.0));
    EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - hangStart).count(), 1.4);
    EXPECT_EQ(Control("links"), "ok 1");
    EXPECT_EQ(cnc.CncGetIOStatus(7)->value, 1) << "the output set during the hang was carried out at its end";
    EXPECT_LT(MillisecondsOf([&] { EXPECT_EQ(cnc.CncGetState(), 2); }), 100.0);

    cnc.CncDisConnectServer();
    EXPECT_TRUE(WaitFor([&] { return Control("links") == "ok 0"; }, 1.0));

    // A hang taken back ends at once.
    ASSERT_EQ(Control("hang 5000"), "ok");
    ASSERT_EQ(Control("hang 0"), "ok");
    EXPECT_LT(MillisecondsOf([&] { EXPECT_EQ(cnc.CncConnectServer(""), 6); }), 100.0);
}
