// The orders of the host's re-entry that a stop, a lost link or a release must
// win, one case each: what is nested inside which hand-back, and what may go
// out or show afterwards.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <hostcore/parts.h>

#include "host/host_tools.h"
#include "plugin/plugin_lifetime.h"
#include "tests/support/interrupted_job.h"
#include "tests/support/korvex_fixture.h"

namespace {
const char kStopNotSent[] = "Stop not sent: no link to the controller. Check that the machine has stopped.";
const char kLinkLost[] = "The safety move stopped: the link to the controller was lost. Nothing more was sent.";

class StopWinsOrders : public KorvexFixture {
protected:
    void SetUp() override
    {
        KorvexFixture::SetUp();
        ReadyForCommands();
        Bind();
        // A link that the library opens answers from then on.
        fake.onCall = [this](const std::string& call) {
            if (call == "CncConnectServer()" && fake.connectResult == kServerLinked)
                fake.serverConnected = 1;
        };
    }
    static std::function<bool(const RecordedRequest&)> LinkNotice(double value)
    {
        return [value](const RecordedRequest& request) {
            return request.op == NotifyOp && request.intValue == NotifyConnection && request.value == value;
        };
    }
    // The n-th request of `op` from now on, counted from 1.
    static std::function<bool(const RecordedRequest&)> NthOf(int32_t op, int n)
    {
        return [op, n, seen = 0](const RecordedRequest& request) mutable { return request.op == op && ++seen == n; };
    }
    // The status texts besides the safety move's leg lines and their clearing.
    std::vector<std::string> WordsBesidesLegLines() const
    {
        std::vector<std::string> words;
        for (const std::string& text : StatusTexts()) {
            if (!text.empty() && text.rfind("Z to ", 0) != 0 && text.rfind("X,Y to ", 0) != 0)
                words.push_back(text);
        }
        return words;
    }
    void QuitNow()
    {
        base.release();
        QuitPlugin(*korvex);
    }
};
}  // namespace

// The resume goes out only in the session, and over the link, that the box
// was confirmed in; the path's last redraw, after the last leg, is a hand-back
// like any other.
TEST_F(StopWinsOrders, TheResumeAsksForTheLinkAfterThePathsLastRedraw)
{
    const struct {
        const char* name;
        std::function<void()> act;
        std::vector<std::string> texts;
        bool resumes;
    } cases[] = {
        {"nothing", [] {}, {}, true},
        {"a poll finds the link closed",
         [this] {
             fake.serverConnected = 0;
             Inner().poll.Poll();
         },
         {kLinkLost}, false},
        {"the library closes the link unnoticed", [this] { fake.serverConnected = 0; }, {kLinkLost}, false},
        {"the controller restarts",
         [this] {
             processes.running = false;
             Inner().poll.Poll();
             processes.running = true;
             for (int poll = 0; poll < 5; ++poll)
                 Inner().poll.Poll();
             ASSERT_TRUE(Inner().link.Connected());
         },
         {kLinkLost}, false},
        {"Stop", [this] { Press(CodeStop); }, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Connect();
        InterruptAwayFromTheStop(fake);
        SetSafeZ(50);
        ClearLogs();
        // The path appears with the box and goes once the last leg has arrived.
        Inside(NthOf(RedrawOp, 2), c.act);
        Press(CodeStart);
        host.onRequest = nullptr;
        EXPECT_EQ(3u, fake.CallsStartingWith("CncMoveTo").size()) << "the legs went out before the redraw";
        EXPECT_EQ(c.resumes, !fake.CallsStartingWith("CncRunOrResumeJob").empty());
        EXPECT_EQ(c.texts, WordsBesidesLegLines());
    }
}

// Over a link that the library has closed every read answers zeros: the
// sequence does not blame the machine for it.
TEST_F(StopWinsOrders, TheSafetyMoveBlamesTheMachineOnlyOverALiveLink)
{
    const struct {
        const char* name;
        int waitOfTheLoss;  // 0: in the box
    } cases[] = {{"in the box", 0}, {"in the first wait", 1}, {"in the second leg's wait", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        InterruptAwayFromTheStop(fake);
        SetSafeZ(50);
        ClearLogs();
        const auto lose = [this] {
            fake.serverConnected = 0;
            fake.machine = {};
            fake.state = 0;
        };
        ui.onDialog = c.waitOfTheLoss == 0 ? std::function<void()>(lose) : nullptr;
        ui.onYield = [&, yields = 0]() mutable {
            if (++yields == c.waitOfTheLoss)
                lose();
        };
        Press(CodeStart);
        EXPECT_EQ(std::vector<std::string>{kLinkLost}, WordsBesidesLegLines());
        EXPECT_TRUE(fake.CallsStartingWith("CncRunOrResumeJob").empty());
    }
}

// A stop that comes inside another stop's link notification shows its own
// text; the one it overtook still sent its calls and shows nothing more.
TEST_F(StopWinsOrders, AStopsWarningIsNotOverwrittenByTheStopItOvertook)
{
    const struct {
        const char* name;
        int code;
    } cases[] = {
        {"Pause", CodePause}, {"Rewind", CodeRewind}, {"drive reset, paused", CodeResetDrives}, {"Stop", CodeStop}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        fake.state = CncState::Paused;
        fake.serverConnected = 0;
        Inside(LinkNotice(2.0), [this] {
            // The server dies, and Stop is pressed.
            fake.serverConnected = 0;
            fake.connectResult = 0;
            Press(CodeStop);
        });
        Press(c.code);
        host.onRequest = nullptr;
        // The library had no link as the Stop went out, nor after it.
        EXPECT_EQ(std::vector<std::string>{kStopNotSent}, StatusTexts());
        EXPECT_TRUE(fake.CallsStartingWith("CncGetInput").empty()) << "no enable sequence after the Stop";
    }
}

// A release's stop goes out around the link's notifications; a press of the
// same axis inside them sends nothing, and the axis is free afterwards.
TEST_F(StopWinsOrders, APressInsideItsAxissReleaseSendsNothingForBothJogWays)
{
    for (bool stepJog : {true, false}) {
        SCOPED_TRACE(stepJog ? "step jog" : "tracking jog");
        Restart();
        Connect();
        Press(CodeStepJog, stepJog ? 1.0 : 0.0);
        Press(1011);  // Y+
        ASSERT_NE(0.0, Inner().jog.JogVelocity()[1]);
        ClearLogs();
        // The server stops answering; the release finds it so.
        fake.serverConnected = 0;
        Inside(LinkNotice(1.0), [this] { Press(1011); });
        Press(1011, 0.0);
        host.onRequest = nullptr;
        EXPECT_TRUE(fake.CallsStartingWith("CncStartJog").empty());
        EXPECT_TRUE(fake.CallsStartingWith("CncStartVelocityTracking").empty());
        EXPECT_TRUE(fake.CallsStartingWith("CncSetTrackingVelocity").empty());
        EXPECT_EQ(2u, fake.CallsStartingWith(stepJog ? "CncStopJog(1)" : "CncStopTracking").size())
            << "the release's stop, before and after the link opened again";
        EXPECT_EQ(0.0, Inner().jog.JogVelocity()[1]) << "Y is not held";
        EXPECT_EQ(JogWay::None, Inner().jog.Way(1));

        ClearLogs();
        Press(1011);
        EXPECT_FALSE(fake.CallsStartingWith(stepJog ? "CncStartJog" : "CncStartVelocityTracking").empty())
            << "the next press starts a jog";
    }
}

// The safety move's box and waits let polls run in full, whatever its Start
// was nested in: a Z that a poll in the box reads raises the lift.
TEST_F(StopWinsOrders, PollsInTheSafetyMovesBoxRunWhereverItsStartWasPressed)
{
    const struct {
        const char* name;
        bool insidePoll;  // else inside Home all's link notification
    } cases[] = {{"Start inside a poll's request", true}, {"Start inside another command's link notice", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Register({CodeMachinePosFirst + 2});
        Inner().settings.autoMonitor = true;
        Parts::Get().GetTools().List().Add(new RoundTool(4, wxS("End mill"), 6));
        Connect();
        if (!c.insidePoll)
            fake.serverConnected = 0;  // Home all opens the link
        InterruptAwayFromTheStop(fake);
        fake.tools[4].number = 4;
        fake.tools[4].diameter = 8;  // edited at the controller
        SetSafeZ(kNoHeight);
        ClearLogs();
        Calls readInTheBox;
        fake.logQueries = true;
        double lift = 0;
        ui.onDialog = [&] {
            // Within the standstill tolerance: the plan still holds.
            fake.machine.z += 0.005;
            lift = fake.machine.z;
            const size_t before = fake.calls.size();
            Inner().poll.Poll();
            readInTheBox.assign(fake.calls.begin() + before, fake.calls.end());
        };
        // Requests of the outer poll once the Start inside it has returned.
        int requestsAfterTheStart = -1;
        const auto nestHere = c.insidePoll ? NthOf(NotifyOp, 1) : LinkNotice(2.0);
        host.onRequest = [&, nestHere](const RecordedRequest& request) mutable {
            if (requestsAfterTheStart >= 0) {
                ++requestsAfterTheStart;
            } else if (nestHere(request)) {
                Press(CodeStart);
                requestsAfterTheStart = 0;
            }
        };
        if (c.insidePoll) {
            fake.machine.z = 21;  // the outer poll has a Z to push
            Inner().poll.Poll();
        } else {
            Press(CodeHomeAll);
        }
        host.onRequest = nullptr;
        ASSERT_EQ(1u, ui.texts.size()) << "the box was shown";
        EXPECT_FALSE(readInTheBox.empty()) << "the poll in the box read the controller";
        const Calls moves = fake.CallsStartingWith("CncMoveTo");
        ASSERT_FALSE(moves.empty());
        char lifted[80];
        std::snprintf(lifted, sizeof lifted, "CncMoveTo(160,230,%g,4,5,6;111111;0.2)", lift);
        EXPECT_EQ(lifted, moves[0]) << "the lift clears the Z that the poll in the box read";
        if (c.insidePoll) {
            EXPECT_EQ(0, requestsAfterTheStart) << "the outer poll pushes nothing once a poll of the box has run";
        } else {
            // Tool 4 is read for the table, then at most compared once the
            // table's last record is in.
            const auto first = std::find(fake.calls.begin(), fake.calls.end(), "CncGetToolData(4)");
            const auto whole = std::find(fake.calls.begin(), fake.calls.end(), "CncGetToolData(98)");
            EXPECT_TRUE(std::find(std::next(first), whole, "CncGetToolData(4)") == whole)
                << "the poll in the box compares no tool before the table is whole";
            EXPECT_EQ(6, AsRoundTool(Parts::Get().GetTools().List()[0])->diameter.GetFloat(true));
        }
    }
}

// A ktQuit inside a poll's pushes: the tool monitor writes nothing into the
// host's tool model afterwards.
TEST_F(StopWinsOrders, NoToolEditIsWrittenIntoTheHostAfterKtQuit)
{
    Register({CodeMachinePosFirst});
    Inner().settings.autoMonitor = true;
    RoundTool* tool = new RoundTool(4, wxS("End mill"), 6);
    tool->dirtyFlags = 1;
    Parts::Get().GetTools().List().Add(tool);
    Connect();
    fake.tools[4].number = 4;
    fake.tools[4].diameter = 8;
    fake.machine.x = 5;
    Inside(NthOf(NotifyOp, 1), [this] { QuitNow(); });
    Inner().poll.Poll();
    host.onRequest = nullptr;
    EXPECT_EQ(6, tool->diameter.GetFloat(true));
    EXPECT_TRUE(Parts::Get().dirtyCalls.empty());
}
