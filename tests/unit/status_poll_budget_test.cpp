// The poll's time budget and what it shows: a slow controller's cycle spread
// over several polls with a rest after each long one, a prompt one's whole
// cycle in every poll with the reads before the pushes, and nothing shown
// from a poll over which the link closed.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <hostcore/parts.h>

#include "tests/support/korvex_fixture.h"

namespace {
const char kStateRead[] = "CncGetState()";
const char kLinkQuestion[] = "CncIsServerConnected()";
const char kWorkRead[] = "CncGetWorkPosition()";
// The host's timer polls again this long after each poll returns.
constexpr uint64_t kHostGapMs = 50;

class StatusPollBudget : public KorvexFixture {
protected:
    // Every code the poll pushes to.
    void RegisterDisplayed()
    {
        for (const ControlCodeRow& row : kControlCodes) {
            for (int code = row.first; row.feed != PollFeed::Nothing && code <= row.last; ++code)
                ASSERT_EQ(0, korvex->OnNotify(EventRegister, code));
        }
    }

    // Each controller call takes `ms` by the seam's clock.
    void CallsTake(uint64_t ms)
    {
        fake.onCall = [this, ms](const std::string&) { ui.nowMs += ms; };
    }

    // One poll as the host's timer makes it: its calls, then the gap.
    Calls TimedPoll()
    {
        fake.calls.clear();
        Inner().poll.Poll();
        ui.nowMs += kHostGapMs;
        return fake.calls;
    }

    // The reads of one whole cycle, from a poll of a prompt controller.
    Calls WholeCycle()
    {
        fake.calls.clear();
        Inner().poll.Poll();
        EXPECT_EQ(kStateRead, fake.calls.front());
        EXPECT_EQ(kLinkQuestion, fake.calls.back());
        return Calls(fake.calls.begin() + 1, fake.calls.end() - 1);
    }
};
}  // namespace

TEST_F(StatusPollBudget, ASlowControllersCycleSpreadsOverPollsWithARestAfterEach)
{
    Parts::Get().GetTools().List().Add(new RoundTool(3, wxS("Drill"), 2.5));
    Inner().settings.autoMonitor = true;
    Connect();
    const Calls cycle = WholeCycle();
    ASSERT_EQ("CncGetToolData(3)", cycle.back());
    // Once the cycle does not fit, the work position comes right after the
    // state in every poll that reads, and not again in its place.
    Calls slowCycle = cycle;
    slowCycle.erase(std::find(slowCycle.begin(), slowCycle.end(), kWorkRead));

    // The poll in which the calls turn slow reads in the cycle's order until
    // the budget is spent, and is followed by a rest.
    CallsTake(30);
    Calls covered = TimedPoll();
    ASSERT_EQ(5u, covered.size());
    EXPECT_EQ(Calls(cycle.begin(), cycle.begin() + 3), Calls(covered.begin() + 1, covered.end() - 1));
    covered = Calls(covered.begin() + 1, covered.end() - 1);
    ui.nowMs = Inner().poll.RestUntilMs();
    const struct {
        uint64_t callMs;
        size_t readsPerPoll;  // of the cycle, after the state and the work position
        int restingPolls;     // host polls in the rest after each
    } cases[] = {
        // The state and the position, then reads until 100 ms have passed,
        // then the link question.
        {20, 3, 2},
        {30, 2, 2},
        {45, 1, 3},
        // Past the budget with the state and the position: one read of the cycle.
        {150, 1, 11},
        {400, 1, 31},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.callMs);
        CallsTake(c.callMs);
        // Two rounds of the cycle, from wherever the last case left it.
        while (covered.size() < 2 * slowCycle.size() + c.readsPerPoll) {
            const uint64_t startedMs = ui.nowMs;
            const Calls calls = TimedPoll();
            ASSERT_LE(4u, calls.size());
            EXPECT_EQ(kStateRead, calls.front()) << "every poll that calls the controller reads the state";
            EXPECT_EQ(kWorkRead, calls[1]) << "then the work position";
            EXPECT_EQ(kLinkQuestion, calls.back());
            EXPECT_LE(ui.nowMs - kHostGapMs - startedMs, 100 + 4 * c.callMs) << "the budget and four calls";
            const Calls reads(calls.begin() + 2, calls.end() - 1);
            covered.insert(covered.end(), reads.begin(), reads.end());
            if (reads.size() < c.readsPerPoll) {
                // The cycle's end came first, within the budget: no rest.
                EXPECT_EQ(cycle.back(), reads.back());
                continue;
            }
            ASSERT_EQ(c.readsPerPoll, reads.size());
            for (int rest = 0; rest < c.restingPolls; ++rest) {
                const int asked = processes.asked;
                EXPECT_TRUE(TimedPoll().empty()) << "a poll in the rest after a long one";
                EXPECT_EQ(asked + 1, processes.asked) << "the process check still runs";
            }
        }
        // The cycle goes on from the read after the last, round and round.
        const auto start = std::search(covered.begin() + 1, covered.end(), slowCycle.begin(), slowCycle.begin() + 3);
        ASSERT_NE(covered.end(), start);
        ASSERT_LE(slowCycle.size(), size_t(covered.end() - start));
        const Calls round(start, start + slowCycle.size());
        EXPECT_EQ(slowCycle, round);
    }

    // Prompt again: the position first until a whole cycle has fitted one
    // poll, then the cycle in its own order.
    CallsTake(0);
    ui.nowMs += 10000;
    for (;;) {
        const Calls calls = TimedPoll();
        ASSERT_LE(4u, calls.size());
        ASSERT_EQ(kWorkRead, calls[1]);
        if (Calls(calls.begin() + 2, calls.end() - 1) == slowCycle)
            break;
    }
    EXPECT_EQ(cycle, WholeCycle());
}

TEST_F(StatusPollBudget, APromptControllerGetsTheWholeCycleInEveryPollReadsFirst)
{
    RegisterDisplayed();
    Connect();
    const Calls cycle = WholeCycle();
    for (uint64_t callMs : {0, 1}) {
        SCOPED_TRACE(callMs);
        // One log of both sides: controller calls, then host requests.
        std::vector<std::string> sides;
        fake.onCall = [&](const std::string& call) {
            ui.nowMs += callMs;
            sides.push_back(call);
        };
        host.onRequest = [&](const RecordedRequest&) { sides.push_back("host"); };
        for (int poll = 0; poll < 3; ++poll) {
            fake.machine.x += 1;
            fake.io[7].value += 1;
            fake.allHomed = !fake.allHomed;
            sides.clear();
            const Calls calls = TimedPoll();
            ASSERT_EQ(cycle.size() + 2, calls.size()) << poll;
            EXPECT_EQ(cycle, Calls(calls.begin() + 1, calls.end() - 1));
            const auto firstPush = std::find(sides.begin(), sides.end(), "host");
            ASSERT_NE(sides.end(), firstPush);
            EXPECT_EQ(kLinkQuestion, firstPush[-1]) << "the link is asked after the reads, before any push";
            EXPECT_EQ(sides.end(), std::find_if(firstPush, sides.end(), [](const std::string& s) { return s != "host"; }))
                << "no read after a push";
        }
        host.onRequest = nullptr;
    }
}

TEST_F(StatusPollBudget, NothingReadOverALinkThatClosedUnderThePollIsShown)
{
    RegisterDisplayed();
    Register({CodeStatusText});
    RotaryTool* tool = new RotaryTool(1, wxS("End mill"), 6.0, 30.0);
    tool->dirtyFlags = 1;
    Parts::Get().GetTools().List().Add(tool);
    Inner().settings.autoMonitor = true;
    fake.machine = {12, 7, 4, 0, 0, 0};
    fake.work = {2, 1, 4, 0, 0, 0};
    fake.allHomed = 1;
    fake.execLine = 4;
    fake.tools[1].number = 1;
    fake.tools[1].diameter = 6.0;
    fake.tools[1].length = 30.0;
    Connect();

    // The library closes its link after one call of the poll and answers
    // every later call with zeros; before it, the poll had read what would
    // change the panel: a fault, new codes, another line, a tool edited.
    std::vector<std::string> closingAfter = {kStateRead, "CncGetCurrentGcodesText()", "CncGetIOStatus(25)",
                                             "CncGetWorkPosition()", "CncGetCurExecLine()", "CncGetToolData(1)"};
    for (const std::string& closing : closingAfter) {
        SCOPED_TRACE(closing);
        const double safeZ = Inner().safetyMove.SafeZ();
        const wxString codesText = Inner().poll.CodesText();
        CncToolRecord cached = Inner().toolSync.CachedTool(1);
        fake.state = 3;
        fake.stateText[3] = "Emergency stop";
        std::strcpy(fake.gcodes, "G2");
        fake.machine.z = 9;
        fake.execLine = 8;
        fake.tools[1].diameter = 5.0;
        fake.onCall = [&](const std::string& call) {
            if (call != closing)
                return;
            fake.serverConnected = 0;
            fake.state = 0;
            fake.machine = {};
            fake.work = {};
            fake.allHomed = 0;
            for (CncIoStatus& io : fake.io)
                io.value = 0;
            std::strcpy(fake.gcodes, "");
            fake.execLine = 0;
            fake.tools[1] = {};
        };
        ui.nowMs += 1000;  // the link stood: its close is no flapping
        ClearLogs();
        Inner().poll.Poll();
        fake.onCall = nullptr;

        EXPECT_EQ(std::vector<std::string>{"Notify(0,1)"}, host.Lines()) << "only the link's drop";
        EXPECT_EQ(safeZ, Inner().safetyMove.SafeZ());
        EXPECT_EQ(2.0, Inner().poll.WorkPos()[0]);
        EXPECT_EQ(1.0, Inner().poll.WorkPos()[1]);
        EXPECT_EQ(codesText, Inner().poll.CodesText());
        EXPECT_EQ(2, Inner().monitor.LastState());
        EXPECT_EQ(CategoryIdle, Inner().monitor.Category());
        EXPECT_EQ(0, std::memcmp(&cached, &Inner().toolSync.CachedTool(1), sizeof cached));
        EXPECT_EQ(6.0, tool->diameter.GetFloat(true));
        EXPECT_EQ(30.0, tool->length.GetFloat(true));
        EXPECT_TRUE(Parts::Get().dirtyCalls.empty());

        // The link back: the panel follows the machine again.
        fake.serverConnected = 1;
        fake.state = 2;
        fake.machine = {12, 7, 4, 0, 0, 0};
        fake.work = {2, 1, 4, 0, 0, 0};
        fake.allHomed = 1;
        fake.execLine = 4;
        fake.tools[1] = cached;
        ClearLogs();
        Inner().poll.Poll();
        ASSERT_TRUE(Inner().link.Connected());
        EXPECT_EQ(std::vector<std::string>{"Notify(0,2)"}, host.Lines())
            << "the line shown before the drop still stands: the link back shows nothing but itself";
        ClearLogs();
        Inner().poll.Poll();
        EXPECT_EQ(std::vector<std::string>{"CncGetToolData(1)"}, fake.CallsStartingWith("CncGetToolData"))
            << "the tool monitor goes on from the position it stood at";
    }
}

TEST_F(StatusPollBudget, ANewStatesReadsSpreadOverPollsAndApplyOnce)
{
    Register({CodeStatusText, 1009, 1001});
    Parts::Get().GetTools().List().Add(new RoundTool(5, wxS("Ball 6mm"), 6.0));
    Connect();
    CallsTake(400);
    fake.state = 12;
    fake.pause.toolChange = 1;
    fake.currentTool = 5;
    ClearLogs();

    // The state and the pause record, then the state, the work position
    // (the cycle no longer fits) and the tool number: the prompt and the new
    // enabling come with the second poll.
    EXPECT_EQ((Calls{kStateRead, "CncGetPauseStatus()", kLinkQuestion}), TimedPoll());
    EXPECT_TRUE(StatusTexts().empty());
    EXPECT_EQ(2, Inner().monitor.LastState());
    ui.nowMs += 2000;
    EXPECT_EQ((Calls{kStateRead, kWorkRead, "CncGetCurrentToolNumber()", kLinkQuestion}), TimedPoll());
    EXPECT_EQ(std::vector<std::string>{"Load tool 5: Ball 6mm"}, StatusTexts());
    EXPECT_EQ(12, Inner().monitor.LastState());
    EXPECT_FALSE(Inner().panel.Slot(2).enabled);

    // The state stays: the cycle goes on from where it stood.
    ui.nowMs += 2000;
    EXPECT_EQ((Calls{kStateRead, kWorkRead, "CncGetCurrentGcodesText()", kLinkQuestion}), TimedPoll());
    EXPECT_EQ(1u, StatusTexts().size());
}

// The poll that opened the link: however long its opening took, no rest
// follows it, and the next poll reads the state.
TEST_F(StatusPollBudget, APollThatOpenedTheLinkOverItsBudgetIsFollowedByNoRest)
{
    RegisterDisplayed();
    processes.running = true;
    for (int poll = 0; poll < 4; ++poll)
        Inner().poll.Poll();  // the supervisor's delay
    ASSERT_FALSE(Inner().link.Connected());
    CallsTake(20);
    const uint64_t before = ui.nowMs;
    Inner().poll.Poll();
    ASSERT_TRUE(Inner().link.Connected());
    ASSERT_LE(before + 100, ui.nowMs) << "the opening poll spent its budget";
    fake.onCall = nullptr;
    ui.nowMs += kHostGapMs;
    const Calls next = TimedPoll();
    ASSERT_FALSE(next.empty()) << "no rest after the poll that opened the link";
    EXPECT_EQ(kStateRead, next.front());
}

TEST_F(StatusPollBudget, CallsThatTurnSlowAnywhereLeaveNoPollOverTheBudgetAndFourCalls)
{
    RegisterDisplayed();
    Register({CodeStatusText});
    Parts::Get().GetTools().List().Add(new RoundTool(3, wxS("Drill"), 2.5));
    Inner().settings.autoMonitor = true;
    Connect();
    const size_t callsPerPoll = WholeCycle().size() + 2;
    constexpr uint64_t kSlowMs = 400;
    constexpr uint64_t kBound = 100 + 4 * kSlowMs;
    for (const bool newState : {false, true}) {
        for (size_t turn = 0; turn < callsPerPoll; ++turn) {
            SCOPED_TRACE(std::string(newState ? "a new state, " : "") + "slow from call " + std::to_string(turn));
            // A prompt controller again: its whole cycle fits, the next poll
            // reads it in its own order from its first read.
            fake.onCall = nullptr;
            ui.nowMs = std::max(ui.nowMs, Inner().poll.RestUntilMs()) + 1000;
            for (int poll = 0; poll < 3; ++poll)
                Inner().poll.Poll();
            if (newState)
                fake.state = fake.state == 3 ? 2 : 3;
            size_t made = 0;
            fake.onCall = [&](const std::string&) {
                if (made++ >= turn)
                    ui.nowMs += kSlowMs;
            };
            uint64_t started = ui.nowMs;
            Inner().poll.Poll();
            EXPECT_LE(ui.nowMs - started, kBound) << "the poll they turn slow in";
            // And the poll after its rest, with every call slow.
            ui.nowMs = std::max(ui.nowMs, Inner().poll.RestUntilMs());
            started = ui.nowMs;
            fake.calls.clear();
            Inner().poll.Poll();
            EXPECT_FALSE(fake.calls.empty());
            EXPECT_LE(ui.nowMs - started, kBound) << "the poll after it";
        }
    }
    fake.onCall = nullptr;
}
