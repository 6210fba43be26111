// The link as the controller's library leaves it: a poll that finds it closed
// drops it at once, a command reaches a live link or says that it did not, a
// relink stops motion that nobody holds, and attempts on a controller that
// hangs are paced.
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/korvex_fixture.h"

namespace {
const char kNoLink[] = "No link to the controller: command not sent.";
const char kNoAnswer[] =
    "The controller did not answer in time and the link was closed: the command may still be carried out.";
const char kClosedAsSent[] =
    "The link to the controller closed as the command was sent: the command may still be carried out.";
const char kStopSent[] = "Stop sent, but the link to the controller is down: check that the machine has stopped.";
const char kStopNotSent[] = "Stop not sent: no link to the controller. Check that the machine has stopped.";
const Calls kGhostStops = {"CncStopTracking()", "CncStopJog(0)", "CncStopJog(1)", "CncStopJog(2)",
                           "CncStopJog(3)",     "CncStopJog(4)", "CncStopJog(5)"};

class LinkGate : public KorvexFixture {
protected:
    void SetUp() override
    {
        KorvexFixture::SetUp();
        ReadyForCommands();
    }

    // A connect brings the server's link back when `reopens` says so.
    void ServerComesBackOnConnect(const bool& reopens)
    {
        fake.onCall = [this, &reopens](const std::string& call) {
            if (reopens && call == "CncConnectServer()")
                fake.serverConnected = 1;
        };
    }

    void Restart()
    {
        fake.onCall = nullptr;
        TearDown();
        SetUp();
    }
};

// A command that calls the controller, with the call that shows it went out.
struct CommandCase {
    const char* name;
    std::function<void()> run;
    const char* sent;
};
}  // namespace

// Every linked poll asks the link once, after its cycle.
TEST_F(LinkGate, APollThatFindsTheLinkClosedDropsItInTheSameCall)
{
    struct Case {
        const char* name;
        int32_t serverConnected;
        bool dropped;
    } cases[] = {
        {"link up", 1, false},
        {"link closed", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Connect();
        ui.nowMs += 1000;  // the link stood: its close is no flapping
        Press(1009);  // X+ held
        std::optional<ResumeSafetyMove::RunningMark> safetyMoveRuns;
        safetyMoveRuns.emplace(Inner().safetyMove);
        const uint32_t session = Inner().link.Session();
        std::vector<bool> connectedWhenTold;
        host.onRequest = [&](const RecordedRequest& request) {
            if (request.op == NotifyOp && request.intValue == NotifyConnection)
                connectedWhenTold.push_back(Inner().link.Connected());
        };
        fake.serverConnected = c.serverConnected;
        ClearLogs();
        Inner().poll.Poll();
        host.onRequest = nullptr;

        EXPECT_EQ(!c.dropped, Inner().link.Connected());
        EXPECT_EQ(c.dropped ? std::vector<double>{1.0} : std::vector<double>{}, LinkNotices());
        EXPECT_EQ(c.dropped ? std::vector<bool>{false} : std::vector<bool>{}, connectedWhenTold);
        EXPECT_EQ(c.dropped ? Calls{"CncDisConnectServer()"} : Calls{}, fake.calls);
        EXPECT_EQ(c.dropped, Inner().jog.JogVelocity()[0] == 0.0);
        EXPECT_EQ(c.dropped, Inner().jog.Way(0) == JogWay::None) << "the jog state is cleared";
        EXPECT_EQ(c.dropped, Inner().safetyMove.Halted()) << "a running safety move ends";
        EXPECT_NE(nullptr, Inner().link.Cnc()) << "the library stays bound";
        EXPECT_TRUE(StatusTexts().empty());

        // The next poll tries at once: no new delay.
        safetyMoveRuns.reset();
        fake.serverConnected = 1;
        ClearLogs();
        Inner().poll.Poll();
        EXPECT_TRUE(Inner().link.Connected());
        EXPECT_EQ(c.dropped ? Calls{"CncConnectServer()"} : Calls{}, fake.calls);
        EXPECT_EQ(c.dropped ? std::vector<double>{2.0} : std::vector<double>{}, LinkNotices());
        EXPECT_EQ(session + (c.dropped ? 1u : 0u), Inner().link.Session());
    }
}

// A command reaches a live link, or the machinist reads why not.
TEST_F(LinkGate, ACommandReachesALiveLinkOrSaysThatItDidNot)
{
    const CommandCase commands[] = {
        {"output", [this] { Press(7); }, "CncSetOutput(7,1)"},
        {"line", [this] { Press(1001); }, "CncRunSingleLine(gosub home_all)"},
        {"jog press", [this] { Press(1011); }, "CncStartVelocityTracking()"},
        {"MDI line", [this] { korvex->OnNotify(EventMdi, 0.0); }, "CncRunSingleLine(G0 X1)"},
        {"post begin", [this] { korvex->OnPostBegin(0, false); }, "CncLoadJob()"},
        {"post end", [this] { korvex->OnPostEnd(u"/jobs/a.nc", false); }, "CncLoadJob(/jobs/a.nc)"},
    };
    struct Situation {
        const char* name;
        bool bind, linked;
        int32_t serverConnected;
        bool reopens;       // a connect brings the server's link back
        bool closesDuring;  // the link closes while the command runs
        bool sent;
        Calls before;       // link calls before the command's own
        Calls after;        // and after them
        std::vector<double> notices;
        std::vector<std::string> texts;
        uint64_t ownCallMs = 0;  // how long the command's own call takes by the seam's clock
    } situations[] = {
        {"linked, up", true, true, 1, false, false, true, {}, {}, {}, {}},
        {"linked, closed, reopens", true, true, 0, true, false, true,
         {"CncDisConnectServer()", "CncConnectServer()"}, {}, {1.0, 2.0}, {}},
        {"linked, closed, stays closed", true, true, 0, false, false, false,
         {"CncDisConnectServer()", "CncConnectServer()"}, {}, {1.0}, {kNoLink}},
        {"bound, no link yet, opens", true, false, 0, true, false, true, {"CncConnectServer()"}, {}, {2.0}, {}},
        {"bound, no link yet, stays closed", true, false, 0, false, false, false, {"CncConnectServer()"}, {}, {},
         {kNoLink}},
        {"not bound", false, false, 1, false, false, false, {}, {}, {}, {kNoLink}},
        // The library gives up on a call after its timeout and closes the
        // link; one that closes while the controller answers promptly flaps.
        {"closes during the command, answered at once", true, true, 1, false, true, true, {},
         {"CncDisConnectServer()"}, {1.0}, {kClosedAsSent}},
        {"closes during the command, answered in 400 ms", true, true, 1, false, true, true, {},
         {"CncDisConnectServer()"}, {1.0}, {kClosedAsSent}, 400},
        {"closes during the command, answered in 401 ms", true, true, 1, false, true, true, {},
         {"CncDisConnectServer()"}, {1.0}, {kNoAnswer}, 401},
    };
    for (const CommandCase& command : commands) {
        for (const Situation& s : situations) {
            SCOPED_TRACE(std::string(command.name) + ", " + s.name);
            Restart();
            if (s.linked)
                Connect();
            else if (s.bind)
                Bind();
            const uint32_t session = Inner().link.Session();
            fake.tools[3].diameter = 7.0;
            fake.serverConnected = s.serverConnected;
            ServerComesBackOnConnect(s.reopens);
            if (s.closesDuring) {
                fake.onCall = [this, &command, &s](const std::string& call) {
                    if (call.rfind(command.sent, 0) == 0) {
                        fake.serverConnected = 0;
                        ui.nowMs += s.ownCallMs;
                    }
                };
            }
            ClearLogs();
            command.run();

            const auto own = std::find(fake.calls.begin(), fake.calls.end(), std::string(command.sent));
            EXPECT_EQ(s.sent, own != fake.calls.end()) << "sent";
            if (s.sent) {
                EXPECT_EQ(s.before, Calls(fake.calls.begin(), own));
                const Calls tail(own, fake.calls.end());
                EXPECT_EQ(s.after.empty() ? Calls{} : s.after,
                          Calls(tail.end() - std::min(tail.size(), s.after.size()), tail.end()));
            } else {
                EXPECT_EQ(s.before, fake.calls);
            }
            EXPECT_EQ(s.notices, LinkNotices());
            EXPECT_EQ(s.texts, StatusTexts());
            if (!s.notices.empty() && s.notices.back() == 2.0) {
                EXPECT_EQ(session + 1, Inner().link.Session()) << "a new session";
                EXPECT_EQ(7.0, double(Inner().toolSync.CachedTool(3).diameter)) << "the tool cache is read afresh";
            }
        }
    }
}

// A command that asks nothing of the controller asks nothing of the link.
TEST_F(LinkGate, CommandsThatSendNothingAskNothing)
{
    Bind();
    fake.logQueries = true;
    fake.serverConnected = 0;
    ClearLogs();
    for (int code : {1000, 1002, 1004, 2000, 2006, 1021, 1011})
        Press(code, 0.0);  // button releases and zeros, the jog release aside
    for (int code : {1027, 1036, 1038, 1039, 2016, 2017, 52, 2008, 3004})
        Press(code);
    Calls expected = {"CncIsServerConnected()", "CncStopTracking()", "CncIsServerConnected()", "CncConnectServer()",
                      "CncIsServerConnected()"};
    EXPECT_EQ(expected, fake.calls) << "only the jog release asked, went out and asked again";
}

// No ghost motion after a relink.
TEST_F(LinkGate, ARelinkStopsMotionThatNobodyHolds)
{
    struct Case {
        const char* name;
        std::function<void()> history;  // on the link that then closes
        int32_t stateAfter;
        bool processesRestart;  // the controller's processes went between
        bool pressReopens;      // a jog press, not a poll, opens the new link
        bool stops;
    } cases[] = {
        {"tracking start", [this] { Press(1009); }, CncState::Tracking, false, false, true},
        {"jog start", [this] { Press(1027); Press(1011); }, CncState::Jogging, false,
         false, true},
        {"release", [this] { Press(1009); Press(1009, 0.0); }, CncState::Tracking, false,
         false, true},
        {"tracking start, then a press", [this] { Press(1009); }, CncState::Tracking, false, true,
         true},
        {"tracking start, controller at rest", [this] { Press(1009); }, CncState::Ready, false,
         false, false},
        {"pendant jog", [] {}, CncState::Jogging, false, false, false},
        {"processes restarted", [this] { Press(1009); }, CncState::Tracking, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Connect();
        ui.nowMs += 1000;
        c.history();
        fake.serverConnected = 0;
        if (c.processesRestart) {
            processes.running = false;
            Inner().poll.Poll();
            processes.running = true;
            for (int poll = 0; poll < 4; ++poll)
                Inner().poll.Poll();
        } else if (!c.pressReopens) {
            Inner().poll.Poll();  // drops the link
        }
        ASSERT_EQ(c.pressReopens, Inner().link.Connected());
        fake.state = c.stateAfter;
        fake.serverConnected = 0;
        bool reopens = true;
        ServerComesBackOnConnect(reopens);
        ClearLogs();
        if (c.pressReopens)
            Press(1011);
        else
            Inner().poll.Poll();
        ASSERT_TRUE(Inner().link.Connected());

        ASSERT_FALSE(fake.calls.empty());
        const Calls afterConnect(fake.calls.begin() + 1 + (c.pressReopens ? 1 : 0), fake.calls.end());
        Calls expected = c.stops ? kGhostStops : Calls{};
        if (c.pressReopens)
            expected.insert(expected.end(),
                            {"CncStartVelocityTracking()", "CncSetTrackingVelocity(0,25,0,0,0,0;111111)"});
        EXPECT_EQ(expected, afterConnect);
    }
}

// A hung controller, or one whose links close as soon as they open, does not
// freeze the host.
TEST_F(LinkGate, SlowFailedAttemptsArePacedAndFastOnesAreNot)
{
    struct Step {
        uint64_t atMs;       // the poll's time, from the first attempt
        bool attempts;       // the poll calls CncConnectServer
        uint64_t takesMs;    // how long that attempt takes
        bool succeeds;
        uint64_t standsMs = 0;  // how long a link it opened stands before it closes
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"slow failures: 2, 4, 8, 8 s",
         {{0, true, 500, false}, {2499, false, 0, false}, {2500, true, 500, false}, {6999, false, 0, false},
          {7000, true, 500, false}, {15499, false, 0, false}, {15500, true, 500, false},
          {23999, false, 0, false}, {24000, true, 500, false}}},
        {"fast failures: every poll",
         {{0, true, 200, false}, {250, true, 10, false}, {300, true, 200, false}, {350, true, 0, false}}},
        {"a fast failure after a slow one waits out the pause only",
         {{0, true, 300, false}, {2300, true, 100, false}, {2450, true, 300, false}, {6749, false, 0, false},
          {6750, true, 0, false}}},
        {"a link that stood starts afresh",
         {{0, true, 300, false}, {2300, true, 300, false}, {6600, true, 0, true, 1000}, {7700, true, 300, false},
          {9999, false, 0, false}, {10000, true, 0, false}}},
        {"links that close within 1 s: paced as slow failures, 2, 4 s",
         {{0, true, 0, true, 999}, {2998, false, 0, false}, {2999, true, 0, true, 0}, {6998, false, 0, false},
          {6999, true, 0, true, 1000}, {8100, true, 0, false}, {8150, true, 0, false}}},
        {"a link that closes at once after a slow failure doubles the pause",
         {{0, true, 300, false}, {2300, true, 0, true, 0}, {6299, false, 0, false}, {6300, true, 0, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        processes.running = true;
        for (int poll = 0; poll < 4; ++poll)
            Inner().poll.Poll();
        const uint64_t start = ui.nowMs;
        uint64_t takes = 0;
        bool succeeds = false;
        fake.onCall = [&](const std::string& call) {
            if (call != "CncConnectServer()")
                return;
            ui.nowMs += takes;
            fake.connectResult = succeeds ? 6 : 0;
        };
        for (size_t index = 0; index < c.steps.size(); ++index) {
            const Step& step = c.steps[index];
            SCOPED_TRACE(index);
            ui.nowMs = start + step.atMs;
            takes = step.takesMs;
            succeeds = step.succeeds;
            fake.serverConnected = 1;
            ClearLogs();
            Inner().poll.Poll();
            EXPECT_EQ(step.attempts, !fake.CallsStartingWith("CncConnectServer").empty());
            if (Inner().link.Connected()) {
                // The link closes, so that a later poll tries again.
                ui.nowMs += step.standsMs;
                fake.serverConnected = 0;
                Inner().poll.Poll();
                ASSERT_FALSE(Inner().link.Connected());
            }
        }
    }
}

// The pause holds back the polls alone; a command or a stop, the
// machinist's own act, still tries, and the processes' going starts the
// back-off afresh.
TEST_F(LinkGate, DuringThePauseOnlyThePollsWait)
{
    processes.running = true;
    for (int poll = 0; poll < 4; ++poll)
        Inner().poll.Poll();
    fake.connectResult = 0;
    fake.onCall = [this](const std::string& call) {
        if (call == "CncConnectServer()")
            ui.nowMs += 600;
    };
    Inner().poll.Poll();
    ASSERT_EQ(1u, fake.CallsStartingWith("CncConnectServer").size());

    struct Case {
        const char* name;
        std::function<void()> run;
        bool attempts;
        std::vector<std::string> texts;
    } cases[] = {
        {"poll", [this] { Inner().poll.Poll(); }, false, {}},
        {"output", [this] { Press(7); }, true, {kNoLink}},
        {"Stop", [this] { Press(1004); }, true, {kStopNotSent}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.nowMs += 1;
        fake.serverConnected = 0;
        ClearLogs();
        c.run();
        EXPECT_EQ(c.attempts, !fake.CallsStartingWith("CncConnectServer").empty());
        EXPECT_EQ(c.texts, StatusTexts());
    }

    // The slow attempts lengthened the pause; the processes' going ends it.
    processes.running = false;
    Inner().poll.Poll();
    processes.running = true;
    for (int poll = 0; poll < 4; ++poll)
        Inner().poll.Poll();
    ClearLogs();
    Inner().poll.Poll();
    EXPECT_EQ(1u, fake.CallsStartingWith("CncConnectServer").size());
}
