// Resuming an interrupted job: the confirmed three-stage return to the
// interruption point, and what stops it.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/defs.h>

#include "plugin/plugin_lifetime.h"
#include "tests/support/interrupted_job.h"
#include "tests/support/korvex_fixture.h"

namespace {

class SafetyMove : public KorvexFixture {
protected:
    void SetUp() override
    {
        KorvexFixture::SetUp();
        Bind();
        fake.logQueries = false;
        // The worked example: zOffset = 10 + -30 = -20.
        InterruptAwayFromTheStop(fake);
        korvex->safetyMove.safeZ = 50;
    }

    // What ktQuit does, handed the fixture's plug-in base.
    void Quit()
    {
        base.release();
        QuitPlugin(*korvex);
    }
    // What ktInit does; the fixture keeps the new base.
    void Init()
    {
        base.release();
        ReplacePluginBase(host.context, &RecordingHost::Callback, wxAppConsole::GetInstance());
        base.reset(pluginBase);
    }

    // Runs `act` in the box (0, which then answers as `ui.answer` says) or
    // in the n-th wait of the sequence.
    void ActAt(int atYield, std::function<void()> act)
    {
        ui.onDialog = atYield == 0 ? act : nullptr;
        ui.onYield = [atYield, act, yields = 0]() mutable {
            if (++yields == atYield)
                act();
        };
    }

    // What acts on the machine for the sequence: moves, outputs, the resume
    // and any tracking velocity, in order.
    std::vector<std::string> Acting() const
    {
        std::vector<std::string> acting;
        for (const std::string& call : fake.calls) {
            for (const char* prefix : {"CncMoveTo", "CncSetOutput", "CncRunOrResumeJob", "CncSetTrackingVelocity"}) {
                if (call.rfind(prefix, 0) == 0)
                    acting.push_back(call);
            }
        }
        return acting;
    }
};

const char kHeading[] = "The machine move sequence will be:\n";
const Calls kRestoreOutputs = {"CncSetOutput(5,1)", "CncSetOutput(4,0)", "CncSetOutput(3,1)"};

Calls Join(std::initializer_list<Calls> parts)
{
    Calls all;
    for (const Calls& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}
}  // namespace

TEST_F(SafetyMove, PlansAndRunsTheReturnByWayOfTheSafeHeight)
{
    struct Case {
        const char* name;
        CncAxisValues current;
        double pauseZ;
        double safeZ;
        std::string text;
        Calls calls;
        double safeZAfter;
    } cases[] = {
        {"worked example", {160, 230, 20, 4, 5, 6}, -25, 50,
         std::string(kHeading) + "Z to 70.000\nX,Y to 50.000, 20.000\nZ to -5.000\n",
         Join({{"CncMoveTo(160,230,50,4,5,6;111111;0.2)"}, kRestoreOutputs,
               {"CncMoveTo(150,220,50,1,2,3;111111;0.2)", "CncMoveTo(150,220,-25,1,2,3;111111;0.2)"}}),
         50},
        {"only Z differs", {150, 220, 20, 1, 2, 3}, -25, 50, std::string(kHeading) + "Z to -5.000\n",
         Join({kRestoreOutputs,
               {"CncMoveTo(150,220,20,1,2,3;111111;0.2)", "CncMoveTo(150,220,-25,1,2,3;111111;0.2)"}}),
         50},
        {"only A differs", {150, 220, -25, 9, 2, 3}, -25, 50, std::string(kHeading) + "Z to -5.000\n",
         Join({kRestoreOutputs,
               {"CncMoveTo(150,220,-25,1,2,3;111111;0.2)", "CncMoveTo(150,220,-25,1,2,3;111111;0.2)"}}),
         50},
        {"current Z above every Z seen", {160, 230, 80, 4, 5, 6}, -25, kNoHeight,
         std::string(kHeading) + "Z to 100.000\nX,Y to 50.000, 20.000\nZ to -5.000\n",
         Join({{"CncMoveTo(160,230,80,4,5,6;111111;0.2)"}, kRestoreOutputs,
               {"CncMoveTo(150,220,80,1,2,3;111111;0.2)", "CncMoveTo(150,220,-25,1,2,3;111111;0.2)"}}),
         80},
        {"pause Z above every Z seen", {160, 230, 20, 4, 5, 6}, 60, 10,
         std::string(kHeading) + "Z to 80.000\nX,Y to 50.000, 20.000\nZ to 80.000\n",
         Join({{"CncMoveTo(160,230,60,4,5,6;111111;0.2)"}, kRestoreOutputs,
               {"CncMoveTo(150,220,60,1,2,3;111111;0.2)", "CncMoveTo(150,220,60,1,2,3;111111;0.2)"}}),
         60},
    };
    for (Case& c : cases) {
        fake.calls.clear();
        ui.texts.clear();
        ui.sleeps = 0;
        ui.sleptMs = 0;
        fake.machine = c.current;
        fake.pause.pausePosition.z = c.pauseZ;
        korvex->safetyMove.safeZ = c.safeZ;
        // The read after the box, then the three waits.
        fake.stateScript = {12, 19, 12, 19, 19, 12, 12};
        EXPECT_TRUE(korvex->SafetyMove()) << c.name;
        ASSERT_EQ(1u, ui.texts.size()) << c.name;
        EXPECT_EQ(c.text, ui.texts[0].ToStdString()) << c.name;
        EXPECT_EQ("Safety move", ui.captions[0]) << c.name;
        EXPECT_EQ(wxOK | wxCANCEL | wxICON_QUESTION, ui.styles[0]) << c.name;
        EXPECT_EQ(c.calls, fake.calls) << c.name;
        EXPECT_EQ(c.safeZAfter, korvex->safetyMove.safeZ) << c.name;
        EXPECT_EQ(6, ui.sleeps) << c.name << ": each wait reads the state every 50 ms while it is 19";
        EXPECT_EQ(300u, ui.sleptMs) << c.name;
        EXPECT_FALSE(korvex->safetyMove.running);
    }
}

TEST_F(SafetyMove, ResumesWithoutADialogOrRefusesSilently)
{
    struct Case {
        const char* name;
        int32_t toolChange, resumeAllowed;
        bool samePosition;
        bool result;
    } cases[] = {
        {"tool change stop", 1, 0, false, true},
        {"resume not allowed", 0, 0, false, false},
        {"already at the pause position", 0, 1, true, true},
    };
    for (const Case& c : cases) {
        fake.pause.toolChange = c.toolChange;
        fake.pause.resumeAllowed = c.resumeAllowed;
        fake.machine = c.samePosition ? fake.pause.pausePosition : CncAxisValues{160, 230, 20, 4, 5, 6};
        korvex->safetyMove.safeZ = 50;
        EXPECT_EQ(c.result, korvex->SafetyMove()) << c.name;
        EXPECT_TRUE(ui.texts.empty()) << c.name;
        EXPECT_TRUE(fake.calls.empty()) << c.name;
        EXPECT_EQ(50, korvex->safetyMove.safeZ) << c.name;
    }
}

TEST_F(SafetyMove, TheStartFollowsTheSafetyMove)
{
    struct Case {
        const char* name;
        int answer;
        std::deque<int32_t> states;  // the dispatcher's read, the read after the box, then the waits'
        Calls calls;
    } cases[] = {
        {"cancelled", wxCANCEL, {12}, {}},
        {"first move ends elsewhere", wxOK, {12, 12, 19, 11}, {"CncMoveTo(160,230,50,4,5,6;111111;0.2)"}},
        {"last move ends elsewhere", wxOK, {12, 12, 12, 12, 19, 5},
         Join({{"CncMoveTo(160,230,50,4,5,6;111111;0.2)"}, kRestoreOutputs,
               {"CncMoveTo(150,220,50,1,2,3;111111;0.2)", "CncMoveTo(150,220,-25,1,2,3;111111;0.2)"}})},
        {"confirmed", wxOK, {12, 12, 12, 12, 12},
         Join({{"CncMoveTo(160,230,50,4,5,6;111111;0.2)"}, kRestoreOutputs,
               {"CncMoveTo(150,220,50,1,2,3;111111;0.2)", "CncMoveTo(150,220,-25,1,2,3;111111;0.2)",
                "CncRunOrResumeJob()"}})},
    };
    for (const Case& c : cases) {
        fake.calls.clear();
        fake.machine = kAwayFromTheStop;
        ui.answer = c.answer;
        fake.stateScript = c.states;
        fake.state = 2;
        Press(CodeStart);
        EXPECT_EQ(c.calls, fake.calls) << c.name;
        EXPECT_TRUE(fake.stateScript.empty()) << c.name << ": no wait goes on past a state other than 19";
    }
}

TEST_F(SafetyMove, APollDuringTheDialogRaisesTheLift)
{
    // The highest Z seen is where the machine stands; a poll in the box sees
    // it a little higher, within the standstill tolerance.
    Register({CodeMachinePosFirst + 2});
    Connect();
    fake.calls.clear();
    korvex->safetyMove.safeZ = kNoHeight;
    ui.onDialog = [this] {
        fake.machine.z = 20.005;
        korvex->OnNotify(EventPoll, 0);
    };
    EXPECT_TRUE(korvex->SafetyMove());
    EXPECT_EQ("The machine move sequence will be:\nZ to 40.000\nX,Y to 50.000, 20.000\nZ to -5.000\n", ui.texts[0]);
    EXPECT_EQ(20.005, korvex->safetyMove.safeZ);
    EXPECT_EQ((Calls{"CncMoveTo(160,230,20.005,4,5,6;111111;0.2)", "CncMoveTo(150,220,20.005,1,2,3;111111;0.2)",
                     "CncMoveTo(150,220,-25,1,2,3;111111;0.2)"}),
              fake.CallsStartingWith("CncMoveTo"));
}

TEST_F(SafetyMove, StartsAndJogPressesDuringTheSequenceAreHeldBack)
{
    fake.state = 12;
    auto nested = [this] {
        ASSERT_TRUE(korvex->safetyMove.running);
        Press(CodeStart);
        Press(1009);
        Press(1009, 0.0);
    };
    bool yielded = false;
    ui.onDialog = nested;
    ui.onYield = [&] {
        if (!yielded) {
            yielded = true;
            nested();
        }
    };
    Press(CodeStart);
    const Calls held = {"CncStopTracking()"};
    EXPECT_EQ(Join({held, {"CncMoveTo(160,230,50,4,5,6;111111;0.2)"}, held, kRestoreOutputs,
                    {"CncMoveTo(150,220,50,1,2,3;111111;0.2)", "CncMoveTo(150,220,-25,1,2,3;111111;0.2)",
                     "CncRunOrResumeJob()"}}),
              fake.calls);
    EXPECT_FALSE(korvex->safetyMove.running);
    EXPECT_EQ(0.0, korvex->jog.jogVelocity[0]);
}

TEST_F(SafetyMove, AStopPauseResetOrRewindMeanwhileEndsTheSequence)
{
    const Calls lift = {"CncMoveTo(160,230,50,4,5,6;111111;0.2)"};
    const Calls cross = {"CncMoveTo(150,220,50,1,2,3;111111;0.2)"};
    const Calls lower = {"CncMoveTo(150,220,-25,1,2,3;111111;0.2)"};
    struct Case {
        const char* name;
        int atYield;  // 0: in the dialog, answered OK; n: in the n-th wait
        int code;
        std::deque<int32_t> states;  // after the dispatcher's read and the one after the box; then 12
        Calls calls;
        int sleeps;
    } cases[] = {
        {"stop in the dialog", 0, CodeStop, {}, {"CncPauseJob()", "CncReset()"}, 0},
        {"pause in the lift's wait, still 12", 1, CodePause, {}, Join({lift, {"CncPauseJob()"}}), 1},
        {"pause in the lift's wait, still moving", 1, CodePause, {12, 19, 19, 19}, Join({lift, {"CncPauseJob()"}}),
         1},
        {"reset in the cross move's wait", 2, CodeResetDrives, {},
         Join({lift, kRestoreOutputs, cross, {"CncReset()", "CncSetOutput(2,0)", "CncSetOutput(2,0)"}}), 2},
        {"rewind in the last wait", 3, CodeRewind, {}, Join({lift, kRestoreOutputs, cross, lower, {"CncRewindJob()"}}),
         3},
    };
    fake.input = [](int32_t) { return 1; };
    for (const Case& c : cases) {
        for (bool throughStart : {true, false}) {
            fake.calls.clear();
            fake.machine = kAwayFromTheStop;
            ui.sleeps = 0;
            fake.state = 12;
            fake.stateScript = c.states;
            if (throughStart)
                fake.stateScript.push_front(12);
            ActAt(c.atYield, [&] { Press(c.code); });
            if (throughStart)
                Press(CodeStart);
            else
                EXPECT_FALSE(korvex->SafetyMove()) << c.name;
            EXPECT_EQ(c.calls, fake.calls) << c.name << ": no output, move or resume after the halt";
            EXPECT_EQ(c.sleeps, ui.sleeps) << c.name << ": a halted wait ends at once";
            EXPECT_FALSE(korvex->safetyMove.running) << c.name;
            EXPECT_FALSE(korvex->safetyMove.halted) << c.name;
        }
    }

    // The halt belongs to the sequence it ended: the next start runs in full.
    ui.onDialog = nullptr;
    ui.onYield = nullptr;
    fake.calls.clear();
    fake.machine = kAwayFromTheStop;
    fake.stateScript.clear();
    Press(CodeStart);
    EXPECT_EQ(Join({lift, kRestoreOutputs, cross, lower, {"CncRunOrResumeJob()"}}), fake.calls);
}

// A library released while the sequence waits, bound again or not, ends it:
// nothing of the old session reaches a new one, and nothing goes through a
// released library.
TEST_F(SafetyMove, ANewControllerSessionOrADroppedLinkEndsTheSequence)
{
    struct Case {
        const char* name;
        bool inDialog;
        bool bindAgain;
        Calls calls;
    } cases[] = {
        {"released and bound again during the dialog", true, true, {}},
        {"released and bound again during the first wait", false, true, {"CncMoveTo(160,230,50,4,5,6;111111;0.2)"}},
        {"dropped during the dialog", true, false, {}},
        {"dropped during the first wait", false, false, {"CncMoveTo(160,230,50,4,5,6;111111;0.2)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bind();
        fake.calls.clear();
        fake.state = 12;
        bool once = false;
        auto release = [&] {
            if (once)
                return;
            once = true;
            korvex->binding.library.Unload();
            if (c.bindAgain) {
                ASSERT_TRUE(korvex->LoadApi());
            }
        };
        ui.onDialog = c.inDialog ? std::function<void()>(release) : nullptr;
        ui.onYield = c.inDialog ? nullptr : std::function<void()>(release);
        Press(CodeStart);
        EXPECT_EQ(c.calls, fake.calls) << "no start, and no call after the release";
        EXPECT_EQ(c.bindAgain, korvex->Cnc() != nullptr);
        EXPECT_FALSE(korvex->safetyMove.running);
    }
}

TEST_F(SafetyMove, TheSequenceGoesOnOnlyWithTheMachineAsThePlanFoundIt)
{
    const std::string moved =
        "The machine moved while the safety move was waiting for confirmation. Press Start again.";
    const Calls lift = {"CncMoveTo(160,230,50,4,5,6;111111;0.2)"};
    const Calls rest = Join({kRestoreOutputs,
                             {"CncMoveTo(150,220,50,1,2,3;111111;0.2)", "CncMoveTo(150,220,-25,1,2,3;111111;0.2)",
                              "CncRunOrResumeJob()"}});
    const Calls all = Join({lift, rest});
    // A jog release over a link the controller's library closed opens it
    // again, and the poll after it finds the link as it is; either may be
    // what reaches a controller that restarted meanwhile.
    auto reopenedByAStop = [this] {
        fake.serverConnected = 0;
        fake.onCall = [this](const std::string& call) {
            if (call.rfind("CncConnectServer", 0) == 0)
                fake.serverConnected = 1;
        };
        Press(1011, 0.0);
        korvex->OnNotify(EventPoll, 0);
    };
    struct Case {
        const char* name;
        int atYield;  // 0: in the box, answered OK; n: in the n-th wait
        std::function<void()> before, change;
        Calls acting;  // from the box on
        bool movedShown;
    } cases[] = {
        {"moved 1.0 in X", 0, nullptr, [this] { fake.machine.x += 1.0; }, {}, true},
        {"moved 0.0001 in X", 0, nullptr, [this] { fake.machine.x += 0.0001; }, all, false},
        {"moved 0.009 in Z, within the tolerance", 0, nullptr, [this] { fake.machine.z += 0.009; }, all, false},
        {"moved 0.02 in C", 0, nullptr, [this] { fake.machine.c -= 0.02; }, {}, true},
        {"A without a reading before and after", 0, [this] { fake.machine.a = std::nan(""); }, nullptr,
         Join({{"CncMoveTo(160,230,50,nan,5,6;111111;0.2)"}, rest}), false},
        {"A loses its reading", 0, nullptr, [this] { fake.machine.a = std::nan(""); }, {}, true},
        {"emergency stop", 0, nullptr, [this] { fake.state = 1; }, {}, false},
        {"reset at the console", 0, nullptr, [this] { fake.state = 2; }, {}, false},
        {"the job running again", 0, nullptr, [this] { fake.state = 6; }, {}, false},
        {"another pause position", 0, nullptr, [this] { fake.pause.pausePosition.y += 5; }, {}, false},
        {"resume no longer allowed", 0, nullptr, [this] { fake.pause.resumeAllowed = 0; }, {}, false},
        {"link opened again by a stop", 0, nullptr, reopenedByAStop, {}, false},
        {"ktQuit in the box", 0, nullptr, [this] { Quit(); }, {}, false},
        {"ktQuit, then ktInit, in the box", 0, nullptr,
         [this] {
             Quit();
             Init();
         },
         {}, false},
        {"ktQuit in the lift's wait", 1, nullptr, [this] { Quit(); }, lift, false},
        {"ktQuit, then ktInit, in the lift's wait", 1, nullptr,
         [this] {
             Quit();
             Init();
         },
         lift, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Register({CodeStatusText});
        Connect();
        if (c.before)
            c.before();
        ClearLogs();
        ActAt(c.atYield, [&] {
            if (c.change)
                c.change();
        });
        Press(CodeStart);
        EXPECT_EQ(c.acting, Acting());
        const std::vector<std::string> texts = StatusTexts();
        EXPECT_EQ(c.movedShown, std::find(texts.begin(), texts.end(), moved) != texts.end());
        EXPECT_FALSE(korvex->safetyMove.running);
        fake.onCall = nullptr;
        TearDown();
    }
}

TEST_F(SafetyMove, AStartTheControllerRefusesKeepsTheLiftHeight)
{
    // Paused with the safe height at 50; Z is stepped, and Start is pressed
    // while the step still runs.
    fake.state = 17;
    Press(CodeStart);
    EXPECT_EQ(Calls{"CncRunOrResumeJob()"}, fake.calls);
    EXPECT_EQ(50, korvex->safetyMove.safeZ);

    fake.state = 12;
    fake.machine = kAwayFromTheStop;
    fake.calls.clear();
    Press(CodeStart);
    EXPECT_EQ(Join({{"CncMoveTo(160,230,50,4,5,6;111111;0.2)"}, kRestoreOutputs,
                    {"CncMoveTo(150,220,50,1,2,3;111111;0.2)", "CncMoveTo(150,220,-25,1,2,3;111111;0.2)",
                     "CncRunOrResumeJob()"}}),
              fake.calls);
}

TEST_F(SafetyMove, AJogReleaseDuringTheSequenceSendsNoVelocity)
{
    const Calls lift = {"CncMoveTo(160,230,50,4,5,6;111111;0.2)"};
    const Calls rest = Join({kRestoreOutputs,
                             {"CncMoveTo(150,220,50,1,2,3;111111;0.2)", "CncMoveTo(150,220,-25,1,2,3;111111;0.2)",
                              "CncRunOrResumeJob()"}});
    struct Case {
        const char* name;
        bool stepJog;
        std::vector<int> held;  // jog codes pressed before the job stood interrupted
        int atYield;            // 0: in the box; n: in the n-th wait
        int released;
        Calls calls;
        double xAfter;
    } cases[] = {
        {"stale tracking hold of X, Y released in the box", false, {1009}, 0, 1012,
         Join({{"CncStopTracking()"}, lift, rest}), 0.0},
        {"stale tracking of X and Y, X released in the lift's wait", false, {1009, 1011}, 1, 1009,
         Join({lift, {"CncStopTracking()"}, rest}), 0.0},
        {"stale step hold of X, Y released in the box", true, {1009}, 0, 1012,
         Join({{"CncStopJog(1)"}, lift, rest}), 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        korvex->jog.stepJog = c.stepJog;
        fake.state = 2;
        for (int code : c.held)
            Press(code);
        // The controller ended those jogs itself; the plug-in still has them.
        fake.state = 12;
        fake.machine = kAwayFromTheStop;
        fake.calls.clear();
        ActAt(c.atYield, [&] { Press(c.released, 0.0); });
        Press(CodeStart);
        EXPECT_EQ(c.calls, fake.calls);
        EXPECT_EQ(c.xAfter, korvex->jog.jogVelocity[0]);
        EXPECT_EQ(0.0, korvex->jog.jogVelocity[1]);
        korvex->jog.Forget();
    }
}
