// A host that calls the plug-in again from inside one of the plug-in's own
// requests: quitting or replacing the plug-in base, polling while the link
// drops or comes back, or while the controller's state moves on.
#include <functional>
#include <string>
#include <vector>

#include <wx/app.h>

#include "plugin/plugin_lifetime.h"
#include "tests/support/korvex_fixture.h"

namespace {

class NestedHostCalls : public KorvexFixture {
protected:
    // ktQuit, run by the host inside a request: the fixture's base is the one
    // deleted.
    void QuitNow()
    {
        base.release();
        DeletePluginBase();
    }

    // ktInit, run by the host inside a request; the new base answers through
    // the host's other callback and belongs to the fixture again.
    void InitNow()
    {
        base.release();
        ReplacePluginBase(host.context, &RecordingHost::OtherCallback, wxAppConsole::GetInstance());
        base.reset(pluginBase);
    }

    // A fresh plug-in and plug-in base, as after loading the library.
    void Restart()
    {
        base = std::make_unique<KTPluginBase>(host.context, &RecordingHost::Callback);
        pluginBase = base.get();
        MakeKorvex();
        fake.Reset();
        ClearLogs();
    }

    static bool Any(const RecordedRequest&) { return true; }
};

// Every sequence of requests whose first request may quit or replace the base.
struct RequestSequence {
    const char* name;
    std::function<void()> prepare;
    std::function<void()> run;
};

}  // namespace

TEST_F(NestedHostCalls, NoPluginBaseIsUsedAfterTheHostQuitsOrReplacesItInsideARequest)
{
    const std::vector<RequestSequence> sequences = {
        {"status text to two controls", [this] { Register({3004, 3004}); },
         [this] { Inner().panel.ShowMessage(wxS("text")); }},
        {"enable pass of the state monitor",
         [this] {
             Register({1001, 1002, 1003});
             Connect();
             fake.state = 8;
         },
         [this] { Inner().poll.Poll(); }},
        {"settings read", [] {}, [this] { korvex->LoadSettings(); }},
        {"settings written", [this] { Inner().settings.known = SettingsAll; }, [this] { korvex->WriteSettings(); }},
    };
    for (const RequestSequence& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        // What a host that does not nest sees.
        Restart();
        sequence.prepare();
        ClearLogs();
        sequence.run();
        const std::vector<std::string> plain = host.Lines();
        ASSERT_GE(plain.size(), 2u);

        // ktQuit in the first request: nothing more reaches the host.
        Restart();
        sequence.prepare();
        ClearLogs();
        Inside(Any, [this] { QuitNow(); });
        sequence.run();
        EXPECT_EQ(nullptr, pluginBase);
        EXPECT_EQ(std::vector<std::string>{plain.front()}, host.Lines());

        // ktInit in the first request: the rest goes through the new base.
        Restart();
        sequence.prepare();
        ClearLogs();
        Inside(Any, [this] { InitNow(); });
        sequence.run();
        EXPECT_EQ(plain, host.Lines());
        for (size_t i = 0; i < host.requests.size(); ++i)
            EXPECT_EQ(i == 0 ? 0 : 1, host.requests[i].callback) << i;
    }
    host.onRequest = nullptr;
}

TEST_F(NestedHostCalls, ResetMakesNoControllerCallAfterAPollInsideItsFirstMessageDropsTheLink)
{
    Register({CodeStatusText});
    Connect();
    fake.state = 3;
    ClearLogs();
    size_t callsAfterDrop = 0;
    Inside([](const RecordedRequest& r) { return r.op == SetStringOp; },
           [&] {
               processes.running = false;
               Inner().poll.Poll();
               callsAfterDrop = fake.calls.size();
           });
    Press(CodeResetDrives);

    EXPECT_EQ(nullptr, Inner().link.Cnc());
    ASSERT_GE(callsAfterDrop, 1u);
    EXPECT_EQ("CncDisConnectServer()", fake.calls[callsAfterDrop - 1]);
    EXPECT_EQ(Calls(fake.calls.begin(), fake.calls.begin() + callsAfterDrop), fake.calls)
        << "no call after the library was released";
}

TEST_F(NestedHostCalls, LinkReopenedInsideACommandsDropNotificationStaysOpenAndBound)
{
    Register({1001});
    Connect();
    ui.nowMs += 1000;  // the link stood: its close is no flapping
    fake.serverConnected = 0;
    Inside([](const RecordedRequest& r) { return r.op == NotifyOp && r.intValue == NotifyConnection; },
           [&] {
               fake.serverConnected = 1;
               Inner().poll.Poll();
               ASSERT_TRUE(Inner().link.Connected());
           });
    Press(CodeHomeAll);

    EXPECT_TRUE(Inner().link.Connected());
    ASSERT_NE(nullptr, Inner().link.Cnc());
    EXPECT_TRUE(fake.CallsStartingWith("CncDisConnectServer").empty());
    EXPECT_EQ(1u, fake.CallsStartingWith("CncRunSingleLine").size()) << "the command goes out over the new link";
    // The plug-in still hears the controller.
    ClearLogs();
    fake.allHomed = 0;
    Inner().poll.Poll();
    EXPECT_FALSE(fake.CallsStartingWith("CncGetState").empty());
    EXPECT_EQ(1u, host.Notifications(NotifyValueBase + 0).size()) << "the homed flag's change is shown";
}

TEST_F(NestedHostCalls, APollInsideAPollsRequestCallsNothingAndShowsNothing)
{
    struct Case {
        const char* name;
        int32_t outerState;    // what the outer poll reads
        bool linkCloses;       // and the link closed under it
        std::function<bool(const RecordedRequest&)> when;
        int32_t appliedState;  // what the outer poll leaves applied
    };
    const std::vector<Case> cases = {
        {"inside the state text", 3, false, [](const RecordedRequest& r) { return r.op == SetStringOp; }, 3},
        {"inside the enable pass", 8, false,
         [](const RecordedRequest& r) { return r.op == NotifyOp && r.intValue == NotifyDisable; }, 8},
        {"inside a value push", 2, false,
         [](const RecordedRequest& r) { return r.op == NotifyOp && r.intValue == NotifyValueBase + 2; }, 2},
        {"inside the drop notification", 3, true,
         [](const RecordedRequest& r) { return r.op == NotifyOp && r.intValue == NotifyConnection; }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        // Slot 0 the status text, slot 1 a jog button (kind 4), slot 2 homing
        // (kind 1) and the homed flag.
        Register({CodeStatusText, 1009, 1001});
        Connect();
        ui.nowMs += 1000;  // the link stood: its close is no flapping
        fake.state = c.outerState;
        fake.allHomed = 0;
        fake.serverConnected = c.linkCloses ? 0 : 1;
        ClearLogs();
        size_t nestedCalls = 0, nestedRequests = 0;
        bool nested = false;
        Inside(c.when, [&] {
            nested = true;
            fake.state = 12;
            const size_t calls = fake.calls.size(), requests = host.requests.size();
            Inner().poll.Poll();
            nestedCalls = fake.calls.size() - calls;
            nestedRequests = host.requests.size() - requests;
        });
        Inner().poll.Poll();
        ASSERT_TRUE(nested);
        EXPECT_EQ(0u, nestedCalls);
        EXPECT_EQ(0u, nestedRequests);
        EXPECT_EQ(c.appliedState, Inner().monitor.LastState()) << "the outer poll applies what it read";

        // Once the host stops nesting, a poll shows the newer state.
        host.onRequest = nullptr;
        fake.serverConnected = 1;
        Inner().poll.Poll();
        EXPECT_TRUE(Inner().link.Connected());
        EXPECT_EQ(12, Inner().monitor.LastState());
        EXPECT_TRUE(Inner().panel.Slot(1).enabled);
        EXPECT_FALSE(Inner().panel.Slot(2).enabled);
    }
}
