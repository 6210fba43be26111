// The plug-in as the host sees it: loaded by path, initialised through its
// exports, unloaded with dlclose.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <wx/app.h>
#include <wx/string.h>

#include "stand-ins/host/native_library.h"
#include "tests/support/fake_controller_library.h"
#include "tests/support/plugin_library.h"
#include "tests/support/recording_host.h"

namespace {

std::set<std::string> DefinedDynamicSymbols(const std::string& path)
{
#if defined(_WIN32)
    return native_library::ExportedNames(path);
#else
    std::set<std::string> names;
    const std::string command = std::string(NM_TOOL) + " -D --defined-only " + path;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return names;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        const size_t space = text.rfind(' ');
        names.insert(space == std::string::npos ? text : text.substr(space + 1));
    }
    pclose(pipe);
    return names;
#endif
}

wxString FakeDir()
{
    return wxString::FromUTF8(FakeControllerDirectory());
}

std::vector<std::string> SettingsWrites(const RecordingHost& host)
{
    std::vector<std::string> writes;
    for (const std::string& line : host.Lines())
        if (line.rfind("SetDouble", 0) == 0)
            writes.push_back(line);
    return writes;
}

class PluginLifetime : public ::testing::Test {
protected:
    std::unique_ptr<PluginLibrary> plugin = std::make_unique<PluginLibrary>();
    wxAppConsole* app = wxAppConsole::GetInstance();
};

}  // namespace

TEST(PluginExports, ExactlyTheEightEntryPoints)
{
    const std::set<std::string> expected = {"ktInit",      "ktOnCommand",      "ktQuit",         "DllInit",
                                            "DllOnNotify", "DllOnDrawDisplay", "DllOnPostBegin", "DllOnPostEnd"};
    EXPECT_EQ(expected, DefinedDynamicSymbols(PluginLibrary::Path()));
}

TEST_F(PluginLifetime, DllInitAloneCreatesThePluginBaseAndReadsTheSettings)
{
    RecordingHost host(5);
    host.doubles[u"jogVel"] = 0.5;
    host.doubles[u"stepSize"] = 2.0;
    host.bools[u"autoSync"] = true;

    ASSERT_TRUE(plugin->DllInit(FakeDir(), host.context, &RecordingHost::Callback, app));

    const std::vector<std::string> expected = {"GetDouble(jogVel)", "GetDouble(stepSize)", "GetBool(autoSync)",
                                               "GetBool(autoMonitor)"};
    EXPECT_EQ(expected, host.Lines());
    host.Clear();
    ASSERT_TRUE(plugin->Unload());
    const std::vector<std::string> written = {"SetDouble(jogVel,0.5)", "SetDouble(stepSize,2)",
                                              "SetDouble(autoSync,1)", "SetDouble(autoMonitor,0)"};
    EXPECT_EQ(written, SettingsWrites(host));
}

TEST_F(PluginLifetime, SecondInitialiserTakesOverTheHostChannel)
{
    RecordingHost first(11), second(12);
    bool outFlag = false;
    ASSERT_TRUE(plugin->ktInit(first.context, &RecordingHost::Callback, &outFlag, app));
    EXPECT_TRUE(outFlag);
    ASSERT_TRUE(plugin->DllInit(FakeDir(), second.context, &RecordingHost::OtherCallback, app));

    EXPECT_TRUE(first.requests.empty());
    ASSERT_FALSE(second.requests.empty());
    for (const RecordedRequest& request : second.requests)
        EXPECT_EQ(1, request.callback);
    EXPECT_EQ(app, wxAppConsole::GetInstance());

    ASSERT_TRUE(plugin->Unload());
    EXPECT_TRUE(first.requests.empty());
    EXPECT_EQ(4u, SettingsWrites(second).size());
}

TEST_F(PluginLifetime, DllInitWithoutALibraryFailsAndUnloadLeavesTheStoreAlone)
{
    RecordingHost host(7);
    host.doubles[u"jogVel"] = 0.9;
    ASSERT_FALSE(plugin->DllInit(wxS("/nonexistent/korvex"), host.context, &RecordingHost::Callback, app));
    EXPECT_TRUE(host.requests.empty()) << "no setting is read";

    // Nothing is drawn: the plug-in never finished its initialisation.
    plugin->DllOnDrawDisplay();

    // The session never had the user's settings, so it writes none of its
    // defaults over them.
    ASSERT_TRUE(plugin->Unload());
    EXPECT_TRUE(host.requests.empty());
    EXPECT_EQ(0.9, host.doubles[u"jogVel"]);
}

// Without a successful DllInit (the host called only ktInit, or DllInit could
// not bind the library) the session writes back only what a command set.
TEST(PluginSettings, SessionWithoutDllInitWritesOnlyWhatACommandSet)
{
    wxAppConsole* app = wxAppConsole::GetInstance();
    const struct {
        const char* what;
        std::vector<std::pair<int32_t, double>> commands;
        std::vector<std::string> written;
        double storedJogVel;
    } cases[] = {
        {"no command", {}, {}, 0.9},
        {"step size", {{2016, 0.5}}, {"SetDouble(stepSize,0.5)"}, 0.9},
        {"a zero stores no step size", {{2016, 0.0}}, {}, 0.9},
        // Written in the order of the store, not of the commands.
        {"jog speed and both switches",
         {{1039, 1.0}, {2017, 40.0}, {1038, 0.0}},
         {"SetDouble(jogVel,0.4)", "SetDouble(autoSync,0)", "SetDouble(autoMonitor,1)"},
         0.4},
        {"step jog and full speed are not kept", {{1027, 1.0}, {1036, 1.0}}, {}, 0.9},
    };
    for (bool failedDllInit : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(failedDllInit ? "failed DllInit: " : "ktInit only: ") + c.what);
            auto library = std::make_unique<PluginLibrary>();
            RecordingHost host(33);
            host.doubles[u"jogVel"] = 0.9;
            bool outFlag = false;
            if (failedDllInit)
                ASSERT_FALSE(library->DllInit(wxS("/nonexistent/korvex"), host.context, &RecordingHost::Callback, app));
            else
                ASSERT_TRUE(library->ktInit(host.context, &RecordingHost::Callback, &outFlag, app));
            for (const auto& command : c.commands)
                library->DllOnNotify(100 + command.first, command.second);
            host.Clear();
            ASSERT_TRUE(library->Unload());
            EXPECT_EQ(c.written, host.Lines());
            EXPECT_EQ(c.storedJogVel, host.doubles[u"jogVel"]);
        }
    }
}

TEST_F(PluginLifetime, AfterKtQuitUnloadWritesNothing)
{
    RecordingHost host(8);
    bool outFlag = false;
    plugin->ktInit(host.context, &RecordingHost::Callback, &outFlag, app);
    plugin->ktQuit();
    plugin->ktQuit();
    EXPECT_EQ(0, plugin->ktOnCommand(nullptr));
    ASSERT_TRUE(plugin->Unload());
    EXPECT_TRUE(host.requests.empty());
}

TEST_F(PluginLifetime, EntryPointsBeforeAnyInitDoNothing)
{
    EXPECT_EQ(0, plugin->DllOnNotify(1, 3004));
    EXPECT_EQ(0, plugin->DllOnNotify(2, 0.0));
    EXPECT_EQ(0, plugin->DllOnNotify(4, 0.0));
    EXPECT_EQ(0, plugin->DllOnNotify(100 + 1002, 1.0));
    plugin->DllOnDrawDisplay();
    EXPECT_FALSE(plugin->DllOnPostBegin(0, false));
    plugin->DllOnPostEnd(nullptr, false);
    plugin->DllOnPostEnd(u"job.nc", false);
    PluginCommand command = {};
    command.type = 1;
    EXPECT_EQ(0, plugin->ktOnCommand(&command));
    EXPECT_EQ(0, plugin->ktOnCommand(nullptr));
    EXPECT_TRUE(plugin->Unload());
}

TEST_F(PluginLifetime, NullCallbackIsNeverCalled)
{
    bool outFlag = false;
    ASSERT_TRUE(plugin->ktInit(3, nullptr, &outFlag, app));
    ASSERT_TRUE(plugin->DllInit(FakeDir(), 3, nullptr, app));
    EXPECT_EQ(0, plugin->DllOnNotify(1, 3004));
    EXPECT_EQ(0, plugin->DllOnNotify(2, 0.0));
    EXPECT_EQ(0, plugin->DllOnNotify(4, 0.0));
    EXPECT_TRUE(plugin->Unload());
}

TEST_F(PluginLifetime, GenericCommandsReachThePluginBase)
{
    RecordingHost host(9);
    bool outFlag = false;
    plugin->ktInit(host.context, &RecordingHost::Callback, &outFlag, app);
    double number = 42.0;
    PluginCommand command = {};
    command.type = 18;
    command.payload = &number;
    EXPECT_EQ(1, plugin->ktOnCommand(&command));
    EXPECT_EQ(0.0, number);
    command.payload = nullptr;
    EXPECT_EQ(0, plugin->ktOnCommand(&command));
    plugin->ktQuit();
}

TEST_F(PluginLifetime, HostileNumbersDoNotCrash)
{
    RecordingHost host(10);
    ASSERT_TRUE(plugin->DllInit(FakeDir(), host.context, &RecordingHost::Callback, app));
    EXPECT_EQ(0, plugin->DllOnNotify(1, std::nan("")));
    EXPECT_EQ(0, plugin->DllOnNotify(1, 1e300));
    EXPECT_EQ(0, plugin->DllOnNotify(1, -1e300));
    EXPECT_EQ(0, plugin->DllOnNotify(0, std::nan("")));
    EXPECT_EQ(0, plugin->DllOnNotify(100 + 7, std::nan("")));
    EXPECT_EQ(0, plugin->DllOnNotify(2147483647, 1e300));
    plugin->ktQuit();
}

// A host whose every request fails, or that answers without writing anything
// back: the plug-in keeps its defaults and runs on.
TEST(PluginFaults, HostThatFailsOrWritesNothingBack)
{
    wxAppConsole* app = wxAppConsole::GetInstance();
    for (bool fail : {true, false}) {
        auto library = std::make_unique<PluginLibrary>();
        RecordingHost host(30);
        host.failAll = fail;
        host.leaveOutputs = !fail;
        host.doubles[u"jogVel"] = 0.9;
        host.strings[u"MDIText"] = u"G0 X1";
        ASSERT_TRUE(library->DllInit(FakeDir(), host.context, &RecordingHost::Callback, app));
        for (int code : {3004, 2010, 1001})
            EXPECT_EQ(0, library->DllOnNotify(1, code));
        library->DllOnNotify(0, 1.0);
        for (int poll = 0; poll < 6; ++poll)
            library->DllOnNotify(2, 0.0);
        library->DllOnNotify(4, 0.0);
        library->DllOnNotify(100 + 2017, 30.0);
        library->DllOnPostEnd(u"job.nc", false);
        host.Clear();
        ASSERT_TRUE(library->Unload());
        const std::vector<std::string> written = {"SetDouble(jogVel,0.3)", "SetDouble(stepSize,1)",
                                                  "SetDouble(autoSync,0)", "SetDouble(autoMonitor,0)"};
        EXPECT_EQ(written, SettingsWrites(host)) << (fail ? "failing host" : "silent host");
    }
}

TEST_F(PluginLifetime, SecondDllInitReplacesTheFirst)
{
    RecordingHost first(31), second(32);
    ASSERT_TRUE(plugin->DllInit(FakeDir(), first.context, &RecordingHost::Callback, app));
    ASSERT_TRUE(plugin->DllInit(FakeDir(), second.context, &RecordingHost::Callback, app));
    EXPECT_EQ(4u, first.requests.size()) << "the first read its settings and no more";
    EXPECT_EQ(4u, second.requests.size());
    first.Clear();
    ASSERT_TRUE(plugin->Unload());
    EXPECT_TRUE(first.requests.empty());
    EXPECT_EQ(4u, SettingsWrites(second).size());
}
