// The loader's report on a controller library that cannot be bound, as a
// host sees it in the toolkit's log, with the controller's processes really
// running: DllInit always reports, the polls after it report once per
// episode.
#include <gtest/gtest.h>

#include <memory>

#include <wx/app.h>
#include <wx/string.h>

#include "plugin/host_events.h"
#include "host/host_request.h"
#include "tests/support/controller_processes.h"
#include "tests/support/counting_log.h"
#include "tests/support/plugin_library.h"
#include "tests/support/recording_host.h"

namespace {
const wxString kWrongFolder = wxS("/nonexistent/korvex");

class LoaderReports : public ::testing::Test {
protected:
    void SetUp() override
    {
        ranElsewhere = RanInPrivateProcessList();
        if (ranElsewhere)
            return;
        processes = std::make_unique<ControllerProcesses>();
        ASSERT_TRUE(processes->Started());
        plugin = std::make_unique<PluginLibrary>();
    }

    void TearDown() override
    {
        if (plugin)
            plugin->ktQuit();
        plugin.reset();
        processes.reset();
    }

    bool DllInit()
    {
        return plugin->DllInit(kWrongFolder, host.context, &RecordingHost::Callback, wxAppConsole::GetInstance());
    }

    void Poll(int times)
    {
        for (int i = 0; i < times; ++i)
            plugin->DllOnNotify(EventPoll, 0.0);
    }

    bool ranElsewhere = false;
    RecordingHost host{71};
    std::unique_ptr<PluginLibrary> plugin;
    std::unique_ptr<ControllerProcesses> processes;
};
}  // namespace

TEST_F(LoaderReports, DllInitReportsAndThePollsOfItsEpisodeDoNot)
{
    if (ranElsewhere)
        return;
    CountingLog log;
    ASSERT_FALSE(DllInit());
    EXPECT_EQ(1, log.errors);
    Poll(20);
    EXPECT_EQ(1, log.errors) << "the controller runs on: the same episode";

    // The host initialising again hears of it again.
    ASSERT_FALSE(DllInit());
    EXPECT_EQ(2, log.errors);

    processes->Stop();
    Poll(2);
    processes = std::make_unique<ControllerProcesses>();
    ASSERT_TRUE(processes->Started());
    Poll(20);
    EXPECT_EQ(3, log.errors) << "the controller came back: a new episode";
    EXPECT_TRUE(host.Notifications(NotifyConnection).empty());
}
