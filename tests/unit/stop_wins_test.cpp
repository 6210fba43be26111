// A stop wins over whatever a command was still waiting for. A command that
// finds the link closed opens it, and the host may run anything inside the
// notification of the new link: a Stop, a Pause, a reset, a rewind, a quit, a
// release, a switch-off, the same button again. Once a stop has come, the
// command sends nothing more and shows nothing more; what the stop itself
// sent and showed stands.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>

#include <hostcore/parts.h>

#include "plugin/plugin_lifetime.h"
#include "tests/support/interrupted_job.h"
#include "tests/support/korvex_fixture.h"

namespace {
const char kNoLink[] = "No link to the controller: command not sent.";
const char kStopNotSent[] = "Stop not sent: no link to the controller. Check that the machine has stopped.";
// What moves the machine, sets an output or loads a job.
const char* const kActing[] = {"CncRunOrResumeJob", "CncRunSingleLine", "CncStartJog", "CncStartVelocityTracking",
                               "CncSetTrackingVelocity", "CncMoveTo", "CncSetOutput", "CncLoadJob"};

class StopWins : public KorvexFixture {
protected:
    void SetUp() override
    {
        KorvexFixture::SetUp();
        ReadyForCommands();
        // The library is bound and its link closed: the command opens it.
        Bind();
        fake.serverConnected = 0;
        fake.onCall = [this](const std::string& call) {
            if (call == "CncConnectServer()" && fake.connectResult == kServerLinked)
                fake.serverConnected = 1;
        };
    }

    // ktQuit, run by the host inside a request: the fixture's base is the one deleted.
    void QuitNow()
    {
        base.release();
        QuitPlugin(*korvex);
    }
    // ktInit after it: a new base, which the fixture owns again.
    void InitNow()
    {
        ReplacePluginBase(host.context, &RecordingHost::Callback, wxAppConsole::GetInstance());
        base.reset(pluginBase);
    }

    // Runs `nested` inside the next notification of a new link, once; the
    // controller's calls and the host's requests made up to its end are
    // counted into `callsBefore` and `requestsBefore`.
    void InsideLinkNotice(std::function<void()> nested)
    {
        auto done = std::make_shared<bool>(false);
        host.onRequest = [this, done, nested](const RecordedRequest& request) {
            if (*done || request.op != NotifyOp || request.intValue != NotifyConnection || request.value != 2.0)
                return;
            *done = true;
            nested();
            callsBefore = fake.calls.size();
            requestsBefore = host.requests.size();
        };
    }

    // The calls after the nested step that move, set an output or load a job.
    Calls ActingCallsAfter() const
    {
        Calls acting;
        for (size_t i = callsBefore; i < fake.calls.size(); ++i) {
            for (const char* prefix : kActing) {
                if (fake.calls[i].rfind(prefix, 0) == 0)
                    acting.push_back(fake.calls[i]);
            }
        }
        return acting;
    }
    size_t TextsAfter() const
    {
        size_t texts = 0;
        for (size_t i = requestsBefore; i < host.requests.size(); ++i)
            texts += host.requests[i].op == SetStringOp ? 1 : 0;
        return texts;
    }

    size_t callsBefore = 0;
    size_t requestsBefore = 0;
};

struct Step {
    const char* name;
    std::function<void()> run;
};
}  // namespace

TEST_F(StopWins, NothingACommandWaitedForGoesOutAfterAStopInsideItsLinkNotification)
{
    const std::vector<Step> stops = {
        {"Stop", [this] { Press(CodeStop); }},
        {"Pause", [this] { Press(CodePause); }},
        {"drive reset", [this] { Press(CodeResetDrives); }},
        {"Rewind", [this] { Press(CodeRewind); }},
        {"ktQuit", [this] { QuitNow(); }},
        {"ktQuit, then ktInit", [this] {
             QuitNow();
             InitNow();
         }},
    };
    struct Command {
        const char* name;
        std::function<void()> prepare;
        std::function<void()> run;
        const char* acts;  // what the command sends when nothing stops it
        bool box;          // it asks for confirmation first
    };
    const std::vector<Command> commands = {
        {"Start, ready", [] {}, [this] { Press(CodeStart); }, "CncRunOrResumeJob", false},
        {"Start, paused away, through the box", [this] { InterruptAwayFromTheStop(fake); },
         [this] { Press(CodeStart); }, "CncMoveTo", true},
        {"Home all", [] {}, [this] { Press(CodeHomeAll); }, "CncRunSingleLine(gosub home_all)", false},
        {"MDI line", [] {}, [this] { korvex->OnNotify(EventMdi, 0.0); }, "CncRunSingleLine(G0 X1)", false},
        {"post begin", [] {}, [this] { korvex->OnPostBegin(0, false); }, "CncLoadJob()", false},
        {"post end", [] {}, [this] { korvex->OnPostEnd(u"/jobs/a.nc", false); }, "CncLoadJob(/jobs/a.nc)", false},
        {"step jog", [this] { Press(CodeStepJog); }, [this] { Press(1011); }, "CncStartJog", false},
        {"tracking jog", [] {}, [this] { Press(1011); }, "CncStartVelocityTracking", false},
    };
    for (const Command& command : commands) {
        SCOPED_TRACE(command.name);
        // Alone, the command acts.
        Restart();
        command.prepare();
        ClearLogs();
        command.run();
        EXPECT_FALSE(fake.CallsStartingWith(command.acts).empty());
        EXPECT_EQ(command.box ? 1u : 0u, ui.texts.size());

        for (const Step& stop : stops) {
            SCOPED_TRACE(stop.name);
            Restart();
            command.prepare();
            ClearLogs();
            InsideLinkNotice(stop.run);
            command.run();
            host.onRequest = nullptr;

            ASSERT_NE(0u, callsBefore) << "the stop ran inside the notification";
            EXPECT_EQ(Calls{}, ActingCallsAfter());
            EXPECT_EQ(0u, TextsAfter()) << "nothing more is shown";
            EXPECT_TRUE(ui.texts.empty()) << "no box";
            EXPECT_EQ(0.0, Inner().jog.JogVelocity()[1]) << "no axis held";
        }
    }
}

TEST_F(StopWins, AStopsOwnCallsGoOutInsideTheNotification)
{
    const struct {
        const char* name;
        int code;
        Calls calls;
    } cases[] = {
        {"Stop", CodeStop, {"CncPauseJob()", "CncReset()"}},
        {"Pause", CodePause, {"CncPauseJob()"}},
        {"Rewind", CodeRewind, {"CncRewindJob()"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Calls inside;
        InsideLinkNotice([&] {
            fake.calls.clear();
            Press(c.code);
            inside = fake.calls;
        });
        Press(CodeStart);
        EXPECT_EQ(c.calls, inside);
        EXPECT_TRUE(fake.CallsStartingWith("CncRunOrResumeJob").empty());
    }
}

// The drive reset is a stop and a command: what it resets stands, and only
// bringing the drives up waits on no later stop.
TEST_F(StopWins, AStopInsideTheDriveResetsOwnNotificationEndsOnlyItsEnableSequence)
{
    fake.state = CncState::Paused;
    InsideLinkNotice([this] { Press(CodePause); });
    Press(CodeResetDrives);
    host.onRequest = nullptr;
    EXPECT_EQ((Calls{"CncReset()", "CncSetOutput(2,0)"}), Calls(fake.calls.begin() + callsBefore, fake.calls.end()));
    EXPECT_EQ(std::vector<std::string>{}, StatusTexts())
        << "the Pause came after the reset began: the reset clears nothing and no drive message follows";
}

// A release ends a press of its own axis that waits for its link; every other
// press goes on.
TEST_F(StopWins, AReleaseInsideAJogPressNotificationEndsThatAxisPressOnly)
{
    const struct {
        const char* name;
        bool stepJog;
        int released;
        Calls after;  // what goes out once the release is over
    } cases[] = {
        {"tracking, same axis", false, 1011, {}},
        {"tracking, other axis", false, 1009,
         {"CncStartVelocityTracking()", "CncSetTrackingVelocity(0,25,0,0,0,0;111111)"}},
        {"step, same axis", true, 1011, {}},
        {"step, other axis", true, 1009, {"CncStartJog(0,1,0,0,0,0;0.25;0)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Press(CodeStepJog, c.stepJog ? 1.0 : 0.0);
        InsideLinkNotice([&] { Press(c.released, 0.0); });
        Press(1011);
        host.onRequest = nullptr;
        EXPECT_EQ(c.after, ActingCallsAfter());
        EXPECT_EQ(!c.after.empty(), Inner().jog.JogVelocity()[1] != 0.0);
        EXPECT_EQ(1u, fake.CallsStartingWith(c.stepJog ? "CncStopJog" : "CncStopTracking").size())
            << "the release's own stop";
    }
}

TEST_F(StopWins, TheSameButtonPressedAgainInsideItsOwnNotificationMovesOnce)
{
    for (bool stepJog : {true, false}) {
        SCOPED_TRACE(stepJog ? "step jog" : "tracking jog");
        Restart();
        Press(CodeStepJog, stepJog ? 1.0 : 0.0);
        InsideLinkNotice([this] { Press(1011); });
        Press(1011);
        host.onRequest = nullptr;
        EXPECT_EQ(1u, fake.CallsStartingWith(stepJog ? "CncStartJog" : "CncStartVelocityTracking").size());
        EXPECT_EQ(1u, fake.CallsStartingWith(stepJog ? "CncStartJog" : "CncSetTrackingVelocity").size());
        // Released, the axis takes a press again.
        Press(1011, 0.0);
        ClearLogs();
        Press(1011);
        EXPECT_EQ(1u, fake.CallsStartingWith(stepJog ? "CncStartJog" : "CncStartVelocityTracking").size());
    }
}

// `enabled` gates only the posts: switching the plug-in off ends a post under
// way and nothing else.
TEST_F(StopWins, SwitchingThePluginOffInsideANotificationEndsAPostOnly)
{
    const struct {
        const char* name;
        std::function<void()> run;
        const char* acts;
        bool goesOn;
    } cases[] = {
        {"post begin", [this] { korvex->OnPostBegin(0, false); }, "CncLoadJob", false},
        {"post end", [this] { korvex->OnPostEnd(u"/jobs/a.nc", false); }, "CncLoadJob", false},
        {"MDI line", [this] { korvex->OnNotify(EventMdi, 0.0); }, "CncRunSingleLine", true},
        {"Start", [this] { Press(CodeStart); }, "CncRunOrResumeJob", true},
        // A stop is no post: its own call still goes out.
        {"Pause", [this] { Press(CodePause); }, "CncPauseJob", true},
        {"Rewind", [this] { Press(CodeRewind); }, "CncRewindJob", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        InsideLinkNotice([this] { korvex->OnNotify(EventEnable, 0.0); });
        c.run();
        host.onRequest = nullptr;
        EXPECT_EQ(c.goesOn, !fake.CallsStartingWith(c.acts).empty());
        EXPECT_EQ(0u, TextsAfter());
    }
}

// A Stop pressed inside the notification whose link dies while it is sent is
// opened again and sent once more; with no link to be had, its own text says
// that it could not go out. The command it stopped says nothing.
TEST_F(StopWins, AStopWhoseLinkDiesWhileItOpensIsSentAgainOrSaysSo)
{
    for (bool serverAnswers : {true, false}) {
        SCOPED_TRACE(serverAnswers ? "server answers" : "server gone");
        Restart();
        InsideLinkNotice([&] {
            fake.serverConnected = 0;
            fake.connectResult = serverAnswers ? kServerLinked : 0;
            Press(CodeStop);
        });
        Press(CodeStart);
        host.onRequest = nullptr;

        EXPECT_EQ(serverAnswers ? 2u : 1u, fake.CallsStartingWith("CncPauseJob").size());
        EXPECT_EQ(serverAnswers ? 2u : 1u, fake.CallsStartingWith("CncReset").size());
        EXPECT_TRUE(fake.CallsStartingWith("CncRunOrResumeJob").empty());
        EXPECT_EQ(serverAnswers ? std::vector<std::string>{} : std::vector<std::string>{kStopNotSent}, StatusTexts());
        EXPECT_EQ(serverAnswers, Inner().link.Connected());
    }
}

// A command pressed inside the notification passes the same gate as any other.
TEST_F(StopWins, ACommandInsideTheNotificationPassesTheGate)
{
    for (bool linkDies : {false, true}) {
        SCOPED_TRACE(linkDies ? "link dies" : "link up");
        Restart();
        fake.logQueries = true;
        Calls inside;
        InsideLinkNotice([&] {
            fake.calls.clear();
            if (linkDies) {
                fake.serverConnected = 0;
                fake.connectResult = 0;
            }
            Press(CodeHomeAll);
            inside = fake.calls;
        });
        processes.running = true;
        for (int poll = 0; poll < 5; ++poll)
            Inner().poll.Poll();
        host.onRequest = nullptr;

        const Calls expected = linkDies ? Calls{"CncIsServerConnected()", "CncDisConnectServer()", "CncConnectServer()"}
                                        : Calls{"CncIsServerConnected()", "CncRunSingleLine(gosub home_all)",
                                                "CncIsServerConnected()"};
        EXPECT_EQ(expected, inside);
        EXPECT_EQ(linkDies ? std::vector<std::string>{kNoLink} : std::vector<std::string>{}, StatusTexts());
    }
}
