// The control program's command line as scripts and sessions use it: its
// exit statuses and what it prints.
#include <filesystem>
#include <string>

#include "sim_instance.h"

TEST_F(Simulator, TheControlProgramAnswersEachCommandLineWithItsStatusAndText)
{
    const std::string idle = dir + "-idle";
    struct Case {
        std::string action, folder, words;
        int status;
        std::string printed;
    };
    const Case cases[] = {
        {"status", dir, "", 0, "CncServer.exe running (pid "},
        {"status", idle, "", 1, "CncServer.exe stopped\ncnc.exe stopped\n"},
        {"cmd", dir, "ping", 0, "ok\n"},
        {"cmd", dir, "calls", 0, "ok "},
        {"cmd", dir, "no-such-request", 1, "error"},
        {"cmd", idle, "ping", 1, "simctl: no server in " + idle},
        {"cmd", dir, "", 2, "usage: simctl"},
        {"restart", dir, "", 2, "usage: simctl"},
        {"status", dir, "now", 2, "usage: simctl"},
    };
    for (const Case& c : cases) {
        // A log of its own for each: a program just ended may hold its log
        // a moment longer.
        const std::string log = dir + "-simctl-" + std::to_string(&c - cases) + ".log";
        EXPECT_EQ(RunSimctl(c.action, c.folder, c.words, log), c.status) << c.action << " " << c.words;
        EXPECT_EQ(ReadFile(log).find(c.printed), 0u) << c.action << " " << c.words << " printed " << ReadFile(log);
        std::filesystem::remove(log);
    }
    EXPECT_EQ(Control("ping"), "ok") << "the instance runs on";
}

TEST_F(Simulator, TheControlProgramStartsAnInstanceInAFolderItMakesAndStopsItThere)
{
    const std::string nested = dir + "-nested/inner", log = dir + "-simctl.log";
    ASSERT_EQ(RunSimctl("start", nested, "", log), 0) << ReadFile(log);
    EXPECT_EQ(ReadFile(log).find("simctl: started in "), 0u) << ReadFile(log);
    EXPECT_NE(sim_control::ServerPort(nested), 0);
    const ProcessId server = sim_control::LivePid(nested, sim_control::kServer);
    EXPECT_EQ(ProgramName(server), "CncServer.exe");
    EXPECT_EQ(RunSimctl("cmd", nested, "machine"), 0);

    EXPECT_EQ(RunSimctl("stop", nested), 0);
    EXPECT_TRUE(Gone(server));
    EXPECT_EQ(sim_control::ServerPort(nested), 0) << "stop removes the port file";
    EXPECT_EQ(RunSimctl("stop", nested), 0) << "stopping a stopped instance";
    EXPECT_EQ(Control("ping"), "ok") << "the neighbour in its own folder runs on";
    std::filesystem::remove_all(dir + "-nested");
    std::filesystem::remove(log);
}
