// The late-command watch: after a command that moves the machine was answered
// late (the library closed its link, and the command may still be carried
// out), a machine seen moving after a stop, with nothing sent since that
// moves it, is stopped again, once; the watch ends after 10 s at rest by the
// seam's clock, counted over the polls of one standing link.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/interrupted_job.h"
#include "tests/support/korvex_fixture.h"

namespace {
const char kNoAnswer[] =
    "The controller did not answer in time and the link was closed: the command may still be carried out.";
const char kStoppedAgain[] = "A late command moved the machine after a Stop: stopped again.";
constexpr uint64_t kWatchMs = 10000;

class LateCommandWatchPolls : public KorvexFixture {
protected:
    void SetUp() override
    {
        KorvexFixture::SetUp();
        ReadyForCommands();
        Connect();
        ui.nowMs += 2000;  // the link stood: its close is no flapping
    }
    void Restart()
    {
        fake.onCall = nullptr;
        ui.onYield = nullptr;
        TearDown();
        SetUp();
        ClearLogs();
    }

    // The first call that begins with `call` is answered late: a second on,
    // the library has closed its link. A connect opens it again.
    void AnswerLate(const std::string& call)
    {
        late = call;
        fake.onCall = [this](const std::string& made) {
            if (!late.empty() && made.rfind(late, 0) == 0) {
                late.clear();
                ui.nowMs += 1000;
                fake.serverConnected = 0;
            }
            if (made.rfind("CncConnectServer", 0) == 0)
                fake.serverConnected = 1;
        };
    }
    // Polls until the link stands again.
    void Relink()
    {
        for (int poll = 0; poll < 6 && !Inner().link.Connected(); ++poll)
            Inner().poll.Poll();
        ASSERT_TRUE(Inner().link.Connected());
    }
    // A poll that sees the controller in `state`.
    void PollSeeing(int32_t state)
    {
        fake.state = state;
        Inner().poll.Poll();
    }
    size_t StopsSent() const { return fake.CallsStartingWith("CncPauseJob").size(); }

    std::string late;
};

// A command that moves the machine, and the call that goes out late.
struct MotionCase {
    const char* name;
    std::function<void()> prepare;
    std::function<void()> run;
    const char* call;
    bool saysLate = true;  // its own text says it may still be carried out
};
}  // namespace

TEST_F(LateCommandWatchPolls, MotionAfterAStopIsStoppedAgainOncePerWatch)
{
    const auto nothing = [] {};
    const auto press = [this](int code, double value = 1.0) {
        return [this, code, value] { korvex->OnNotify(EventCommandBase + code, value); };
    };
    const MotionCase motions[] = {
        {"Start", nothing, press(CodeStart), "CncRunOrResumeJob"},
        {"MDI line", nothing, [this] { korvex->OnNotify(EventMdi, 0.0); },
         "CncRunSingleLine(G0 X1)"},
        {"Home all", nothing, press(CodeHomeAll), "CncRunSingleLine(gosub home_all)"},
        {"home X", nothing, press(CodeHomeAxisFirst), "CncRunSingleLine(gosub home_x)"},
        {"tracking jog press", nothing, press(CodeJogFirst + 2), "CncSetTrackingVelocity"},
        {"step jog press", press(CodeStepJog), press(CodeJogFirst + 2), "CncStartJog"},
        {"the safety move's lift",
         [this] {
             InterruptAwayFromTheStop(fake);
             // The wait's yield runs the host's polls, which find the link closed.
             ui.onYield = [this] { Inner().poll.Poll(); };
         },
         press(CodeStart), "CncMoveTo", false},
    };
    // The running states, tracking, jogging (a pendant's too) and a move.
    for (int32_t moving : {6, 8, 10, 16, 17, 19}) {
        for (const MotionCase& m : motions) {
            SCOPED_TRACE(std::string(m.name) + ", then state " + std::to_string(moving));
            Restart();
            m.prepare();
            AnswerLate(m.call);
            m.run();
            ASSERT_TRUE(late.empty()) << "the call went out";
            ui.onYield = nullptr;
            if (m.saysLate) {
                EXPECT_EQ(std::vector<std::string>{kNoAnswer}, StatusTexts());
            }
            Relink();
            Press(CodeStop);
            ClearLogs();

            PollSeeing(moving);
            EXPECT_EQ((Calls{"CncPauseJob()", "CncReset()"}), fake.calls);
            // Its text follows the state's, which a running job's shows.
            ASSERT_FALSE(StatusTexts().empty());
            EXPECT_EQ(kStoppedAgain, StatusTexts().back());
            PollSeeing(moving);
            EXPECT_EQ(1u, StopsSent()) << "once per watch";
        }
    }
}

TEST_F(LateCommandWatchPolls, NoStopAgainWithoutALateMotionAStopAfterItAndMotionNobodySent)
{
    const auto mdiLate = [this] {
        AnswerLate("CncRunSingleLine(G0 X1)");
        korvex->OnNotify(EventMdi, 0.0);
        Relink();
    };
    const auto stop = [this] { korvex->OnNotify(EventCommandBase + CodeStop, 1.0); };
    // A command that moves nothing, answered late, then a stop.
    const auto lateThenStop = [this, stop](const char* call, int code, double value) {
        return [this, stop, call, code, value] {
            AnswerLate(call);
            korvex->OnNotify(EventCommandBase + code, value);
            Relink();
            stop();
        };
    };
    const struct {
        const char* name;
        std::function<void()> before;
        int32_t seen;
    } cases[] = {
        {"an output answered late", lateThenStop("CncSetOutput(7", 7, 1.0), 6},
        {"an override answered late", lateThenStop("CncSetFeedOverride", CodeFeedOverride, 50.0), 6},
        {"a G92 line answered late", lateThenStop("CncRunSingleLine(G92", CodeZeroAxisFirst, 1.0), 6},
        {"an MDI line answered in time",
         [&] {
             korvex->OnNotify(EventMdi, 0.0);
             stop();
         },
         6},
        {"no stop after the late line", mdiLate, 6},
        {"a motion command since the stop",
         [&] {
             mdiLate();
             stop();
             korvex->OnNotify(EventCommandBase + CodeHomeAll, 1.0);
         },
         6},
        {"a stop before the late line",
         [&] {
             stop();
             mdiLate();
         },
         6},
        {"the watch ended after 10 s at rest",
         [&] {
             mdiLate();
             PollSeeing(2);
             ui.nowMs += kWatchMs;
             PollSeeing(2);
             stop();
         },
         17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        c.before();
        ClearLogs();
        PollSeeing(c.seen);
        EXPECT_EQ(0u, StopsSent());
        const std::vector<std::string> texts = StatusTexts();
        EXPECT_EQ(0, std::count(texts.begin(), texts.end(), kStoppedAgain));
    }
    // After a stop, a machine at rest is left alone, paused or ready.
    for (int32_t resting : {2, 11, 12, 13, 18}) {
        SCOPED_TRACE("at rest in state " + std::to_string(resting));
        Restart();
        mdiLate();
        stop();
        ClearLogs();
        PollSeeing(resting);
        EXPECT_EQ(0u, StopsSent());
    }
}

// Only the polls of one standing link count the rest, from the first that
// saw the machine at rest; a poll that sees it move starts the count afresh.
TEST_F(LateCommandWatchPolls, TheRestIsCountedOverThePollsOfOneLink)
{
    const struct {
        const char* name;
        std::function<void()> rest;
        bool stands;
    } cases[] = {
        {"at rest just under 10 s",
         [this] {
             PollSeeing(2);
             ui.nowMs += kWatchMs - 1;
             PollSeeing(2);
         },
         true},
        {"at rest 10 s", [this] {
             PollSeeing(2);
             ui.nowMs += kWatchMs;
             PollSeeing(2);
         },
         false},
        {"at rest 10 s with the link lost between",
         [this] {
             PollSeeing(2);
             ui.nowMs += kWatchMs / 2;
             fake.serverConnected = 0;
             Inner().poll.Poll();
             Relink();
             ui.nowMs += kWatchMs / 2;
             PollSeeing(2);
         },
         true},
        {"10 s with a motion seen between",
         [this] {
             PollSeeing(2);
             ui.nowMs += kWatchMs / 2;
             PollSeeing(16);
             ui.nowMs += 1;
             PollSeeing(2);
             ui.nowMs += kWatchMs / 2;
             PollSeeing(2);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        AnswerLate("CncRunSingleLine(G0 X1)");
        korvex->OnNotify(EventMdi, 0.0);
        Relink();
        c.rest();
        EXPECT_EQ(c.stands, Inner().lateWatch.Standing());
        Press(CodeStop);
        ClearLogs();
        PollSeeing(17);  // a jog at the controller's pendant
        EXPECT_EQ(c.stands ? 1u : 0u, StopsSent());
    }
}
