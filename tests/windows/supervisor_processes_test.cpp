// The loaded plug-in against the controller's processes in the real process
// list: Win32 programs under the controller's file names, started and ended
// while the host polls.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/string.h>

#include "plugin/host_events.h"
#include "host/host_request.h"
#include "stand-ins/host/native_library.h"
#include "tests/support/fake_controller_library.h"
#include "tests/support/plugin_library.h"
#include "tests/support/recording_host.h"
#include "tests/support/windows_processes.h"

namespace {

struct ProcessCase {
    const char* label;
    std::vector<const char*> programs;  // relative to the stand-ins' folder
    bool connects;
};

void PrintTo(const ProcessCase& processCase, std::ostream* out)
{
    *out << processCase.label;
}

const ProcessCase kCases[] = {
    {"CncAndServer", {"cnc.exe", "CncServer.exe"}, true},
    {"KorvexAndServer", {"korvex.exe", "CncServer.exe"}, true},
    {"NamesInOtherCase", {"other-case\\CNC.EXE", "other-case\\cncserver.exe"}, true},
    {"UserInterfaceOnly", {"cnc.exe"}, false},
    {"ServerOnly", {"CncServer.exe"}, false},
};

class SupervisorProcesses : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake.Reset();
        ASSERT_TRUE(plugin.DllInit(wxString::FromUTF8(FakeControllerDirectory()), host.context,
                                   &RecordingHost::Callback, wxAppConsole::GetInstance()));
    }

    void TearDown() override
    {
        for (uint32_t id : started)
            windows_processes::End(id);
        plugin.ktQuit();
    }

    void Start(const char* program)
    {
        const std::string path = native_library::BesideProgram("..\\controller-processes\\" + std::string(program));
        const uint32_t id = windows_processes::Start(path);
        ASSERT_NE(0u, id) << path;
        started.push_back(id);
    }

    void Poll() { plugin.DllOnNotify(EventPoll, 0.0); }

    std::vector<double> ConnectionNotices() const
    {
        std::vector<double> values;
        for (const RecordedRequest& request : host.Notifications(NotifyConnection))
            values.push_back(request.value);
        return values;
    }

    FakeController& fake = TheFakeController();
    RecordingHost host{63};
    PluginLibrary plugin;
    std::vector<uint32_t> started;
};

class SupervisorProcessesByName : public SupervisorProcesses, public ::testing::WithParamInterface<ProcessCase> {};

}  // namespace

TEST_P(SupervisorProcessesByName, LinkOpensOnTheFifthPollOnlyWithBothProcessesAndDropsWhenOneEnds)
{
    for (const char* program : GetParam().programs)
        ASSERT_NO_FATAL_FAILURE(Start(program));

    for (int poll = 1; poll <= 4; ++poll) {
        Poll();
        EXPECT_TRUE(fake.CallsStartingWith("CncConnectServer").empty()) << "poll " << poll;
    }
    Poll();
    if (!GetParam().connects) {
        EXPECT_TRUE(fake.CallsStartingWith("CncConnectServer").empty());
        EXPECT_TRUE(ConnectionNotices().empty());
        return;
    }
    EXPECT_EQ(std::vector<std::string>{"CncConnectServer()"}, fake.CallsStartingWith("CncConnectServer"));
    ASSERT_EQ(std::vector<double>{2.0}, ConnectionNotices());

    // Ending the server alone is enough to drop the link, once.
    windows_processes::End(started.back());
    started.pop_back();
    Poll();
    Poll();
    EXPECT_EQ((std::vector<double>{2.0, 1.0}), ConnectionNotices());
    EXPECT_EQ(std::vector<std::string>{"CncDisConnectServer()"}, fake.CallsStartingWith("CncDisConnectServer"));
}

INSTANTIATE_TEST_SUITE_P(Wine, SupervisorProcessesByName, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ProcessCase>& test) { return test.param.label; });

// 259 is also what the exit code of a running process reads. A server that
// ended with it, while a handle on it keeps its id and that code readable,
// has still gone.
TEST_F(SupervisorProcesses, ServerThatEndedWithTheRunningExitCodeDropsTheLink)
{
    ASSERT_NO_FATAL_FAILURE(Start("cnc.exe"));
    ASSERT_NO_FATAL_FAILURE(Start("CncServer.exe"));
    for (int poll = 1; poll <= 5; ++poll)
        Poll();
    ASSERT_EQ(std::vector<double>{2.0}, ConnectionNotices());

    const windows_processes::HeldProcess server(started.back());
    ASSERT_TRUE(server.Held());
    windows_processes::End(started.back(), 259);
    started.pop_back();
    Poll();
    EXPECT_EQ((std::vector<double>{2.0, 1.0}), ConnectionNotices());
}
