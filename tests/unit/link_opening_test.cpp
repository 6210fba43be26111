// Every opening of the link keeps within the poll's budget: it connects,
// asks, stops the motion that nobody holds and reads of the tool table what
// fits; the polls after it read the rest ahead of their other reads. Until
// the table is whole nothing is compared with it or sent against it.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <hostcore/parts.h>

#include "tests/support/korvex_fixture.h"

namespace {
const char kConnect[] = "CncConnectServer()";
const char kLinkQuestion[] = "CncIsServerConnected()";
const char kNotWhole[] = "The controller's tool table is still being read: tools not sent.";
constexpr uint64_t kBudgetMs = 100;
// The host's timer polls again this long after each poll returns.
constexpr uint64_t kHostGapMs = 50;

// The ways a link opens: the poll's, a command's gate, and the reopen after a
// Stop or a jog release whose link was found closed.
enum class Opener { Poll, Gate, Stop, Release };

class LinkOpening : public KorvexFixture {
protected:
    void SetUp() override
    {
        KorvexFixture::SetUp();
        FillControllersToolTable();
        Register({CodeStatusText});
        korvex->OnNotify(EventEnable, 1.0);
    }

    // Each controller call takes `ms` by the seam's clock, each noted with
    // the time it ended; a connect links the server again.
    void CallsTake(uint64_t ms)
    {
        endedMs.clear();
        fake.onCall = [this, ms](const std::string& call) {
            ui.nowMs += ms;
            endedMs.push_back(ui.nowMs);
            if (call == kConnect)
                fake.serverConnected = 1;
        };
    }

    // One poll as the host's timer makes it; its calls.
    Calls TimedPoll()
    {
        const size_t before = fake.calls.size();
        Inner().poll.Poll();
        ui.nowMs += kHostGapMs;
        return Calls(fake.calls.begin() + before, fake.calls.end());
    }

    std::vector<std::string> ToolReads() const { return fake.CallsStartingWith("CncGetToolData"); }
    static std::string ToolRead(int number) { return "CncGetToolData(" + std::to_string(number) + ")"; }

    bool CacheIsTheTable() const
    {
        for (int number = 0; number < kCncToolCount; ++number) {
            if (std::memcmp(&fake.tools[number], &Inner().toolSync.CachedTool(number), sizeof(CncToolRecord)) != 0)
                return false;
        }
        return true;
    }

    // What comes before the calls turn slow: the controller running, or a
    // link that stood and has closed (with a jog held for the release).
    void Arrange(Opener opener)
    {
        if (opener == Opener::Poll) {
            processes.running = true;
            return;
        }
        Connect();
        ui.nowMs += 5000;  // the link stood: its close is no flapping
        if (opener == Opener::Release)
            Press(1009, 1.0);
        fake.serverConnected = 0;
    }
    void Open(Opener opener)
    {
        switch (opener) {
        case Opener::Poll:
            for (int poll = 0; poll < 5 && !Inner().link.Connected(); ++poll)
                Inner().poll.Poll();
            break;
        case Opener::Gate:
            Press(CodeRewind);
            break;
        case Opener::Stop:
            Press(CodeStop);
            break;
        case Opener::Release:
            Press(1009, 0.0);
            break;
        }
    }

    std::vector<uint64_t> endedMs;  // when each call of fake.calls ended
};

struct OpeningCase {
    const char* name;
    Opener opener;
    const char* resent;  // the call that goes out again, or first, over the new link
};
}  // namespace

TEST_F(LinkOpening, EveryOpeningReadsToolsWithinTheBudgetAndThePollsTheRestAheadOfTheirReads)
{
    const OpeningCase openings[] = {
        {"the poll's", Opener::Poll, nullptr},
        {"a command's gate", Opener::Gate, nullptr},
        {"a Stop's reopen", Opener::Stop, "CncReset()"},
        {"a release's reopen", Opener::Release, "CncStopTracking()"},
    };
    for (const uint64_t callMs : {0, 20, 60}) {
        for (const OpeningCase& c : openings) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(callMs) + " ms a call");
            TearDown();
            SetUp();
            Arrange(c.opener);
            ClearLogs();
            CallsTake(callMs);
            Open(c.opener);
            ASSERT_TRUE(Inner().link.Connected());

            // The opening: from its connect to its last tool read, the budget
            // and four calls, beside its stops.
            const auto connect = std::find(fake.calls.begin(), fake.calls.end(), kConnect);
            ASSERT_NE(fake.calls.end(), connect);
            const auto firstRead = std::find(connect, fake.calls.end(), ToolRead(0));
            if (c.resent) {
                const auto resent = std::find(connect, fake.calls.end(), c.resent);
                ASSERT_NE(fake.calls.end(), resent) << "sent again over the reopened link";
                EXPECT_LT(resent, firstRead) << "the stop or the command first, the tool reads after it";
            }
            const Calls openingReads = ToolReads();
            if (callMs == 0) {
                EXPECT_EQ(size_t(kCncToolCount), openingReads.size()) << "a prompt table is whole within the opening";
                EXPECT_TRUE(Inner().toolSync.TableWhole());
                EXPECT_TRUE(CacheIsTheTable());
                continue;
            }
            EXPECT_FALSE(Inner().toolSync.TableWhole());
            if (!openingReads.empty()) {
                const auto lastRead = std::find(connect, fake.calls.end(), openingReads.back());
                const size_t connectAt = connect - fake.calls.begin();
                const size_t lastAt = lastRead - fake.calls.begin();
                size_t stops = 0;
                for (size_t at = connectAt; at <= lastAt; ++at) {
                    const std::string& call = fake.calls[at];
                    stops += call != kConnect && call != kLinkQuestion && call.rfind("CncGetToolData", 0) != 0;
                }
                EXPECT_LE(endedMs[lastAt] - (endedMs[connectAt] - callMs), kBudgetMs + (4 + stops) * callMs);
            }

            // The polls read the rest, in order, each first among its other
            // reads, each poll within the budget and four calls.
            for (int poll = 0; poll < 2000 && !Inner().toolSync.TableWhole(); ++poll) {
                const uint64_t startedMs = ui.nowMs;
                const Calls calls = TimedPoll();
                if (calls.empty())
                    continue;  // a rest after a long poll
                EXPECT_LE(ui.nowMs - kHostGapMs - startedMs, kBudgetMs + 4 * callMs);
                ASSERT_LE(4u, calls.size());
                EXPECT_EQ("CncGetState()", calls[0]);
                EXPECT_EQ("CncGetWorkPosition()", calls[1]) << "a new link's controller counts as slow";
                EXPECT_EQ(0u, calls[2].rfind("CncGetToolData", 0)) << "the table's reads come first";
            }
            ASSERT_TRUE(Inner().toolSync.TableWhole());
            Calls expected;
            for (int number = 0; number < kCncToolCount; ++number)
                expected.push_back(ToolRead(number));
            EXPECT_EQ(expected, ToolReads()) << "every record once, in order";
            EXPECT_TRUE(CacheIsTheTable());
            fake.onCall = nullptr;
        }
    }
}

// A tool read of the poll's opening that the library gives up on closes the
// library's link: the poll that opened it does not return counting it open.
TEST_F(LinkOpening, APollWhoseOpeningLostItsLinkDropsItBeforeItReturns)
{
    for (const int stalled : {0, 3}) {
        SCOPED_TRACE("the tool read of tool " + std::to_string(stalled) + " stalls");
        TearDown();
        SetUp();
        Arrange(Opener::Poll);
        ClearLogs();
        fake.onCall = [this, stalled](const std::string& call) {
            if (call == kConnect)
                fake.serverConnected = 1;
            if (call == ToolRead(stalled)) {
                ui.nowMs += 2000;
                fake.serverConnected = 0;
            }
        };
        bool opened = false;
        for (int poll = 0; poll < 5 && !opened; ++poll) {
            Inner().poll.Poll();
            opened = !host.Notifications(NotifyConnection).empty();
        }
        ASSERT_TRUE(opened) << "the poll opened the link";
        EXPECT_FALSE(Inner().link.Connected()) << "the poll returned with a link the library had closed";
        EXPECT_EQ(1.0, host.Notifications(NotifyConnection).back().value) << "the host heard the link drop";
        fake.onCall = nullptr;
    }
}

TEST_F(LinkOpening, UntilTheTableIsWholeNothingIsSentOrComparedAgainstItAndADropForgetsIt)
{
    // Host tool 3 differs from the controller's record, and the controller
    // stops for tool 5, which the host does not have.
    Parts::Get().GetTools().List().Add(new RoundTool(3, wxS("Drill"), 2.5));
    Inner().settings.autoSync = true;
    Inner().settings.autoMonitor = true;
    processes.running = true;
    CallsTake(40);
    for (int poll = 0; poll < 5; ++poll)
        Inner().poll.Poll();
    ASSERT_TRUE(Inner().link.Connected());
    ASSERT_FALSE(Inner().toolSync.TableWhole());

    // Commands now answered at once, so that the polls read the table slowly
    // and the presses find it still being read.
    const auto sendsTools = [this] {
        return !fake.CallsStartingWith("CncUpdateToolData").empty() ||
               !fake.CallsStartingWith("CncLoadToolTable").empty();
    };
    ClearLogs();
    Press(CodePushTools);
    EXPECT_FALSE(sendsTools());
    EXPECT_EQ(std::vector<std::string>{kNotWhole}, StatusTexts());
    ClearLogs();
    korvex->OnPostEnd(u"/jobs/part.nc", false);
    EXPECT_EQ(1u, fake.CallsStartingWith("CncLoadJob").size()) << "the job is loaded";
    EXPECT_FALSE(sendsTools()) << "the post's tool sync sends nothing";

    // A tool-change stop: the prompt names the tool by the host's name only.
    fake.state = 12;
    fake.pause.toolChange = 1;
    fake.currentTool = 5;
    ClearLogs();
    std::vector<std::string> prompts;
    for (int poll = 0; poll < 40 && prompts.empty(); ++poll) {
        TimedPoll();
        prompts = StatusTexts();
    }
    ASSERT_FALSE(Inner().toolSync.TableWhole()) << "the test needs the table still being read";
    EXPECT_EQ(std::vector<std::string>{"Load tool 5: "}, prompts);

    // The link drops before the table is whole: what was read is forgotten,
    // and the next link reads it from its first record again.
    fake.serverConnected = 0;
    ui.nowMs += 5000;
    TimedPoll();
    ASSERT_FALSE(Inner().link.Connected());
    EXPECT_FALSE(Inner().toolSync.TableWhole());
    ClearLogs();
    for (int poll = 0; poll < 5 && !Inner().link.Connected(); ++poll)
        TimedPoll();
    ASSERT_TRUE(Inner().link.Connected());
    ASSERT_FALSE(ToolReads().empty());
    EXPECT_EQ(ToolRead(0), ToolReads().front());

    // The monitor compares nothing until the table is whole: its only reads
    // of the controller's records are the table's own, each once.
    while (!Inner().toolSync.TableWhole())
        TimedPoll();
    Calls tableReads;
    for (int number = 0; number < kCncToolCount; ++number)
        tableReads.push_back(ToolRead(number));
    EXPECT_EQ(tableReads, ToolReads());
    EXPECT_EQ(2.5, static_cast<RoundTool*>(Parts::Get().GetTools().List()[0])->diameter.GetFloat(true));

    // Whole: the monitor carries the controller's edit back, and a push sends.
    fake.tools[3].diameter = 4.0;
    for (int poll = 0; poll < 400 && ToolReads().size() == tableReads.size(); ++poll)
        TimedPoll();
    EXPECT_EQ(ToolRead(3), ToolReads().back());
    EXPECT_EQ(4.0, static_cast<RoundTool*>(Parts::Get().GetTools().List()[0])->diameter.GetFloat(true));
    ClearLogs();
    Press(CodePushTools);
    EXPECT_TRUE(sendsTools());
    fake.onCall = nullptr;
}
