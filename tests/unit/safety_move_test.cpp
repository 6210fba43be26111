// Resuming an interrupted job: the confirmed three-stage return to the
// interruption point, and what stops it.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/defs.h>
#include <wx/file.h>
#include <wx/filename.h>

#include "host/host_text.h"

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
        SetSafeZ(50);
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

    // A fresh plug-in, linked, with the status text registered and the tool
    // at `current`: the dispatcher's state read and the one after the box
    // answer 12, then the waits' reads are `waits`.
    void ReadyToStart(const CncAxisValues& current, const std::deque<int32_t>& waits)
    {
        SetUp();
        Register({CodeStatusText});
        Connect();
        fake.machine = current;
        ClearLogs();
        fake.stateScript = waits;
        fake.stateScript.push_front(12);
        fake.stateScript.push_front(12);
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
const char kMovedInTheBox[] =
    "The machine moved while the safety move was waiting for confirmation. Press Start again.";
const char kChangedInTheBox[] =
    "The safety move was not made: the controller's state changed while it waited for confirmation.";
const char kStateChanged[] = "The safety move stopped: the controller's state changed during the move.";
const char kNotArrived[] =
    "The safety move stopped: the machine did not arrive where the box said. Nothing more was sent.";
using Texts = std::vector<std::string>;

// The status texts of the safety move's own.
Texts SafetyMoveTexts(const Texts& shown)
{
    Texts own;
    for (const std::string& text : shown) {
        for (const char* known : {kMovedInTheBox, kChangedInTheBox, kStateChanged, kNotArrived}) {
            if (text == known)
                own.push_back(text);
        }
    }
    return own;
}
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
        SetSafeZ(c.safeZ);
        // The read after the box, then the three waits.
        fake.stateScript = {12, 19, 12, 19, 19, 12, 12};
        EXPECT_TRUE(Inner().safetyMove.ConfirmAndReturn()) << c.name;
        ASSERT_EQ(1u, ui.texts.size()) << c.name;
        EXPECT_EQ(c.text, ui.texts[0].ToStdString()) << c.name;
        EXPECT_EQ("Safety move", ui.captions[0]) << c.name;
        EXPECT_EQ(wxOK | wxCANCEL | wxICON_QUESTION, ui.styles[0]) << c.name;
        EXPECT_EQ(c.calls, fake.calls) << c.name;
        EXPECT_EQ(c.safeZAfter, Inner().safetyMove.SafeZ()) << c.name;
        EXPECT_EQ(6, ui.sleeps) << c.name << ": each wait reads the state every 50 ms while it is 19";
        EXPECT_EQ(300u, ui.sleptMs) << c.name;
        EXPECT_FALSE(Inner().safetyMove.Running());
    }
}

TEST_F(SafetyMove, ResumesWithoutADialogOrRefusesSilently)
{
    for (const ResumeWithoutBox& c : kResumesWithoutBox) {
        c.Arrange(fake);
        SetSafeZ(50);
        EXPECT_EQ(c.result, Inner().safetyMove.ConfirmAndReturn()) << c.name;
        EXPECT_TRUE(ui.texts.empty()) << c.name;
        EXPECT_TRUE(fake.calls.empty()) << c.name;
        EXPECT_EQ(50, Inner().safetyMove.SafeZ()) << c.name;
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
    SetSafeZ(kNoHeight);
    ui.onDialog = [this] {
        fake.machine.z = 20.005;
        korvex->OnNotify(EventPoll, 0);
    };
    EXPECT_TRUE(Inner().safetyMove.ConfirmAndReturn());
    EXPECT_EQ("The machine move sequence will be:\nZ to 40.000\nX,Y to 50.000, 20.000\nZ to -5.000\n", ui.texts[0]);
    EXPECT_EQ(20.005, Inner().safetyMove.SafeZ());
    EXPECT_EQ((Calls{"CncMoveTo(160,230,20.005,4,5,6;111111;0.2)", "CncMoveTo(150,220,20.005,1,2,3;111111;0.2)",
                     "CncMoveTo(150,220,-25,1,2,3;111111;0.2)"}),
              fake.CallsStartingWith("CncMoveTo"));
}

TEST_F(SafetyMove, StartsAndJogPressesDuringTheSequenceAreHeldBack)
{
    fake.state = 12;
    auto nested = [this] {
        ASSERT_TRUE(Inner().safetyMove.Running());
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
    EXPECT_FALSE(Inner().safetyMove.Running());
    EXPECT_EQ(0.0, Inner().jog.JogVelocity()[0]);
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
                EXPECT_FALSE(Inner().safetyMove.ConfirmAndReturn()) << c.name;
            EXPECT_EQ(c.calls, fake.calls) << c.name << ": no output, move or resume after the halt";
            EXPECT_EQ(c.sleeps, ui.sleeps) << c.name << ": a halted wait ends at once";
            EXPECT_FALSE(Inner().safetyMove.Running()) << c.name;
            EXPECT_FALSE(Inner().safetyMove.Halted()) << c.name;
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
            Inner().link.UnloadApi();
            if (c.bindAgain) {
                ASSERT_TRUE(Inner().link.LoadApi());
            }
        };
        ui.onDialog = c.inDialog ? std::function<void()>(release) : nullptr;
        ui.onYield = c.inDialog ? nullptr : std::function<void()>(release);
        Press(CodeStart);
        EXPECT_EQ(c.calls, fake.calls) << "no start, and no call after the release";
        EXPECT_EQ(c.bindAgain, Inner().link.Cnc() != nullptr);
        EXPECT_FALSE(Inner().safetyMove.Running());
    }
}

TEST_F(SafetyMove, TheSequenceGoesOnOnlyWithTheMachineAsThePlanFoundIt)
{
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
        Calls acting;       // from the box on
        const char* shown;  // the status text that says why, if any
    } cases[] = {
        {"moved 1.0 in X", 0, nullptr, [this] { fake.machine.x += 1.0; }, {}, kMovedInTheBox},
        {"moved 0.0001 in X", 0, nullptr, [this] { fake.machine.x += 0.0001; }, all, nullptr},
        {"moved 0.009 in Z, within the tolerance", 0, nullptr, [this] { fake.machine.z += 0.009; }, all, nullptr},
        {"moved 0.01 in Z at 20, the tolerance itself", 0, nullptr, [this] { fake.machine.z = 20.01; }, all,
         nullptr},
        {"moved 0.01 in X at 160, the tolerance itself", 0, nullptr, [this] { fake.machine.x = 160.01; }, all,
         nullptr},
        {"moved 0.0101 in Z", 0, nullptr, [this] { fake.machine.z = 20.0101; }, {}, kMovedInTheBox},
        {"moved 0.02 in C", 0, nullptr, [this] { fake.machine.c -= 0.02; }, {}, kMovedInTheBox},
        {"A without a reading before and after", 0, [this] { fake.machine.a = std::nan(""); }, nullptr,
         Join({{"CncMoveTo(160,230,50,nan,5,6;111111;0.2)"}, rest}), nullptr},
        {"A loses its reading", 0, nullptr, [this] { fake.machine.a = std::nan(""); }, {}, kMovedInTheBox},
        {"emergency stop", 0, nullptr, [this] { fake.state = 1; }, {}, kChangedInTheBox},
        {"reset at the console", 0, nullptr, [this] { fake.state = 2; }, {}, kChangedInTheBox},
        {"the job running again", 0, nullptr, [this] { fake.state = 6; }, {}, kChangedInTheBox},
        {"another pause position", 0, nullptr, [this] { fake.pause.pausePosition.y += 5; }, {}, kChangedInTheBox},
        {"resume no longer allowed", 0, nullptr, [this] { fake.pause.resumeAllowed = 0; }, {}, kChangedInTheBox},
        {"output 3 of the pause changed", 0, nullptr, [this] { fake.pause.output3 = 0; }, {}, kChangedInTheBox},
        {"output 4 of the pause changed", 0, nullptr, [this] { fake.pause.output4 = 1; }, {}, kChangedInTheBox},
        {"output 5 of the pause changed", 0, nullptr, [this] { fake.pause.output5 = 0; }, {}, kChangedInTheBox},
        {"a G92: the origin offset moved in Z", 0, nullptr, [this] { fake.originOffset.z += 2; }, {},
         kChangedInTheBox},
        {"the origin offset moved 0.02 in Y", 0, nullptr, [this] { fake.originOffset.y += 0.02; }, {},
         kChangedInTheBox},
        {"the origin offset moved 0.01, the tolerance itself", 0, nullptr, [this] { fake.originOffset.x = 100.01; },
         all, nullptr},
        {"a tool change: the tool's Z offset", 0, nullptr, [this] { fake.toolZOffset = 35; }, {}, kChangedInTheBox},
        {"link opened again by a stop", 0, nullptr, reopenedByAStop, {}, nullptr},
        {"ktQuit in the box", 0, nullptr, [this] { Quit(); }, {}, nullptr},
        {"ktQuit, then ktInit, in the box", 0, nullptr,
         [this] {
             Quit();
             Init();
         },
         {}, nullptr},
        {"ktQuit in the lift's wait", 1, nullptr, [this] { Quit(); }, lift, nullptr},
        {"ktQuit, then ktInit, in the lift's wait", 1, nullptr,
         [this] {
             Quit();
             Init();
         },
         lift, nullptr},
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
        EXPECT_EQ(c.shown ? Texts{c.shown} : Texts{}, SafetyMoveTexts(StatusTexts()));
        EXPECT_FALSE(Inner().safetyMove.Running());
        fake.onCall = nullptr;
        TearDown();
    }
}

// Each leg goes on only from where the last one took the tool: a move the
// controller refuses or ends short stops the sequence with a word.
TEST_F(SafetyMove, EachLegGoesOnOnlyFromWhereTheLastArrived)
{
    const Calls lift = {"CncMoveTo(160,230,50,4,5,6;111111;0.2)"};
    const Calls cross = {"CncMoveTo(150,220,50,1,2,3;111111;0.2)"};
    const Calls lower = {"CncMoveTo(150,220,-25,1,2,3;111111;0.2)"};
    const Calls all = Join({lift, kRestoreOutputs, cross, lower, {"CncRunOrResumeJob()"}});
    struct Case {
        const char* name;
        std::deque<int32_t> states;  // the waits' reads from the lift on; then `state`
        int32_t state;
        CncAxisValues liftEndsAt;      // where the lift leaves the machine
        int arrivesAtYield;            // from this wait's read on the machine stands at the lift's target; 0 never
        CncAxisValues current;         // where the tool stands when Start is pressed
        Calls acting;
        const char* shown;
        int sleeps;
    } cases[] = {
        {"every leg arrives", {19, 12, 19, 12, 12}, 12, {160, 230, 50, 4, 5, 6}, 0, kAwayFromTheStop, all, nullptr, 5},
        {"the lift refused: 12 where the tool stood, 20 reads", {}, 12, kAwayFromTheStop, 0, kAwayFromTheStop, lift,
         kNotArrived, 20},
        {"the lift begun at the 19th read", {}, 12, kAwayFromTheStop, 19, kAwayFromTheStop, all, nullptr, 21},
        {"the lift begun late, with a 19 first", {12, 12, 12, 19, 19}, 12, kAwayFromTheStop, 6, kAwayFromTheStop,
         all, nullptr, 8},
        {"a 19, then 12 where the tool stood", {19, 12}, 12, kAwayFromTheStop, 0, kAwayFromTheStop, lift, kNotArrived,
         2},
        {"a 19, then 12 short of the height", {19, 12}, 12, {160, 230, 35, 4, 5, 6}, 0, kAwayFromTheStop, lift,
         kNotArrived, 2},
        {"12 neither where it stood nor at the height", {12}, 12, {160, 231, 20, 4, 5, 6}, 0, kAwayFromTheStop, lift,
         kNotArrived, 1},
        {"0.01 short of the height counts as there", {19, 12}, 12, {160, 230, 49.99, 4, 5, 6}, 0, kAwayFromTheStop,
all, nullptr, 4},
        {"the lift ends in a fault", {19, 5}, 5, {160, 230, 35, 4, 5, 6}, 0, kAwayFromTheStop, lift, kStateChanged, 2},
        {"the lift ends in an emergency stop at once", {1}, 1, {160, 230, 50, 4, 5, 6}, 0, kAwayFromTheStop, lift,
         kStateChanged, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadyToStart(c.current, c.states);
        fake.state = c.state;
        bool lifted = false;
        fake.onCall = [&](const std::string& call) {
            if (!lifted && call.rfind("CncMoveTo", 0) == 0) {
                lifted = true;
                fake.machine = c.liftEndsAt;
            }
        };
        ui.sleeps = 0;
        ui.onDialog = nullptr;
        ui.onYield = [&, yields = 0]() mutable {
            if (++yields == c.arrivesAtYield)
                fake.machine = {160, 230, 50, 4, 5, 6};
        };
        Press(CodeStart);
        EXPECT_EQ(c.acting, Acting());
        EXPECT_EQ(c.shown ? Texts{c.shown} : Texts{}, SafetyMoveTexts(StatusTexts()));
        EXPECT_EQ(c.sleeps, ui.sleeps);
        fake.onCall = nullptr;
        TearDown();
    }
}

// Before each leg the status says where it goes, as sent and as the box
// writes it; a sequence that ends short clears its own line where it still
// shows, and after the resume only a leg's line is cleared.
TEST_F(SafetyMove, EachLegSaysWhereItGoesAndItsLineGoesAtTheEnd)
{
    struct Case {
        const char* name;
        CncAxisValues current;
        int atYield;  // 0: in the box; n: in the n-th wait; -1: nothing happens
        std::function<void()> act;
        std::deque<int32_t> states;  // after the dispatcher's read and the one after the box; then 12
        Texts atMoves;               // the status as each leg goes out
        const char* atResume;        // the status as the resume goes out; null: no resume
        const char* last;            // the status once the start has returned
    } cases[] = {
        {"every leg arrives", kAwayFromTheStop, -1, nullptr, {},
         {"Z to 70.000", "X,Y to 50.000, 20.000", "Z to -5.000"}, "Z to -5.000", ""},
        {"X and Y at the stop: no lift", {150, 220, 20, 1, 2, 3}, -1, nullptr, {},
         {"X,Y to 50.000, 20.000", "Z to -5.000"}, "Z to -5.000", ""},
        {"the lift raised in the box: its line as sent", kAwayFromTheStop, 0,
         [this] { Inner().safetyMove.SeeZ(55); }, {},
         {"Z to 75.000", "X,Y to 50.000, 20.000", "Z to -5.000"}, "Z to -5.000", ""},
        {"a stop in the lift's wait", kAwayFromTheStop, 1, [this] { Press(CodeStop); }, {}, {"Z to 70.000"},
         nullptr, ""},
        {"the last leg ends in a fault", kAwayFromTheStop, -1, nullptr, {12, 12, 5},
         {"Z to 70.000", "X,Y to 50.000, 20.000", "Z to -5.000"}, nullptr, kStateChanged},
        {"a text shown in the last wait stays", kAwayFromTheStop, 3,
         [this] { Inner().panel.ShowMessage(wxS("Running job.nc")); }, {},
         {"Z to 70.000", "X,Y to 50.000, 20.000", "Z to -5.000"}, "Running job.nc", "Running job.nc"},
        {"a text shown in the lift's wait, then a stop", kAwayFromTheStop, 1,
         [this] {
             Inner().panel.ShowMessage(wxS("Emergency stop"));
             Press(CodeStop);
         },
         {}, {"Z to 70.000"}, nullptr, "Emergency stop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadyToStart(c.current, c.states);
        Texts atMoves;
        std::optional<std::string> atResume;
        fake.onCall = [&](const std::string& call) {
            const std::string status = Inner().panel.StatusText().ToStdString();
            if (call.rfind("CncMoveTo", 0) == 0)
                atMoves.push_back(status);
            if (call == "CncRunOrResumeJob()")
                atResume = status;
        };
        ActAt(c.atYield, [&] {
            if (c.act)
                c.act();
        });
        Press(CodeStart);
        EXPECT_EQ(c.atMoves, atMoves);
        EXPECT_EQ(c.atResume ? std::optional<std::string>(c.atResume) : std::nullopt, atResume);
        EXPECT_EQ(c.last, Inner().panel.StatusText().ToStdString());
        EXPECT_EQ(c.last, StatusTexts().back()) << "the host shows it too";
        fake.onCall = nullptr;
        TearDown();
    }
}

// With X and Y already at the stop no lift is sent, and the wait in its
// place finds the machine where the plan found it, or ends the sequence.
TEST_F(SafetyMove, TheWaitWithoutALiftComparesWithThePositionBefore)
{
    struct Case {
        const char* name;
        std::function<void()> inTheWait;
        Calls acting;
        const char* shown;
    } cases[] = {
        {"still there", nullptr,
         Join({kRestoreOutputs, {"CncMoveTo(150,220,20,1,2,3;111111;0.2)", "CncMoveTo(150,220,-25,1,2,3;111111;0.2)",
                                 "CncRunOrResumeJob()"}}),
         nullptr},
        {"moved along X meanwhile", [this] { fake.machine.x += 3; }, {}, kNotArrived},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Register({CodeStatusText});
        Connect();
        fake.machine = {150, 220, 20, 1, 2, 3};
        ClearLogs();
        ActAt(1, [&] {
            if (c.inTheWait)
                c.inTheWait();
        });
        Press(CodeStart);
        EXPECT_EQ(c.acting, Acting());
        EXPECT_EQ(c.shown ? Texts{c.shown} : Texts{}, SafetyMoveTexts(StatusTexts()));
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
    EXPECT_EQ(50, Inner().safetyMove.SafeZ());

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
        Inner().settings.stepJog = c.stepJog;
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
        EXPECT_EQ(c.xAfter, Inner().jog.JogVelocity()[0]);
        EXPECT_EQ(0.0, Inner().jog.JogVelocity()[1]);
        Inner().jog.Forget();
    }
}

// The lift clears the highest Z of the job that the last post loaded, taken
// with the offsets read for the box (work Z + 20 is machine Z here), as long
// as the controller holds that job.
TEST_F(SafetyMove, TheLiftClearsThePostedJob)
{
    const wxString job = wxFileName::CreateTempFileName("korvex-job");
    struct Case {
        const char* name;
        const char* text;  // the job posted
        std::function<void()> then;
        const char* liftLine;  // the box's first line after its heading
        double liftZ;          // machine Z of the lift
    } cases[] = {
        {"the job's clearance above every Z seen", "G0 Z75\nG1 Z-5 F100\n", nullptr, "Z to 75.000\n", 55},
        {"the job's clearance below the safe height", "G0 Z60\n", nullptr, "Z to 70.000\n", 50},
        {"a machine Z of the job", "G53 G0 Z58\nG0 Z10\n", nullptr, "Z to 78.000\n", 58},
        {"a job that sets its own offsets", "G92 Z0\nG0 Z75\n", nullptr, "Z to 70.000\n", 50},
        {"a start from ready clears only the safe height", "G0 Z75\n",
         [this] {
             fake.state = 2;
             Press(CodeStart);
             fake.state = 12;
         },
         "Z to 75.000\n", 55},
        {"forgotten when the next post empties the job", "G0 Z75\n", [this] { korvex->OnPostBegin(0, false); },
         "Z to 70.000\n", 50},
        {"forgotten when the link opens anew", "G0 Z75\n",
         [this] {
             ASSERT_TRUE(Inner().link.DropLink());
             // A command opens it: the polls would wait out a link that stood under 1 s.
             ASSERT_TRUE(Inner().link.OpenLink(LinkOpener::Machinist));
         },
         "Z to 70.000\n", 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Connect();
        korvex->OnNotify(EventEnable, 1.0);
        wxFile(job, wxFile::write).Write(wxString(c.text));
        fake.state = 2;
        korvex->OnPostEnd(ToHostText(job).c_str(), false);
        InterruptAwayFromTheStop(fake);
        SetSafeZ(50);
        if (c.then)
            c.then();
        ClearLogs();
        ui.texts.clear();
        EXPECT_TRUE(Inner().safetyMove.ConfirmAndReturn());
        ASSERT_EQ(1u, ui.texts.size());
        EXPECT_EQ(std::string(kHeading) + c.liftLine + "X,Y to 50.000, 20.000\nZ to -5.000\n", ui.texts[0]);
        const Calls moves = fake.CallsStartingWith("CncMoveTo");
        ASSERT_EQ(3u, moves.size());
        EXPECT_EQ(wxString::Format("CncMoveTo(160,230,%g,4,5,6;111111;0.2)", c.liftZ), moves[0]);
        EXPECT_EQ(wxString::Format("CncMoveTo(150,220,%g,1,2,3;111111;0.2)", c.liftZ), moves[1]);
        TearDown();
    }
    wxRemoveFile(job);
}

// Each arrival records where the machine stands: a second and a third leg
// that the controller begins late (12 read at the old place twice, then 19)
// are waited for from there, and the sequence goes on.
TEST_F(SafetyMove, LaterLegsThatBeginLateAreWaitedForFromWhereTheLastArrived)
{
    Register({CodeStatusText});
    Connect();
    fake.machine = kAwayFromTheStop;
    ClearLogs();
    // The dispatcher's read, the read after the box, the lift's wait, then
    // the two legs' waits.
    fake.stateScript = {12, 12, 12, 12, 12, 19, 12, 12, 12, 19, 12};
    fake.state = 12;
    int moves = 0;
    CncAxisValues arrived = {}, pending = {};
    fake.onCall = [&](const std::string& call) {
        if (call.rfind("CncMoveTo", 0) == 0) {
            // The lift arrives at once; each later leg stays where the last
            // arrived until the controller reports it moving.
            if (++moves > 1) {
                pending = fake.machine;
                fake.machine = arrived;
            }
            arrived = moves > 1 ? pending : fake.machine;
        } else if (call == "CncGetState()" && !fake.stateScript.empty() && fake.stateScript.front() == 19) {
            fake.machine = pending;
        }
    };
    fake.logQueries = true;
    Press(CodeStart);
    fake.onCall = nullptr;
    EXPECT_EQ(Join({{"CncMoveTo(160,230,50,4,5,6;111111;0.2)"}, kRestoreOutputs,
                    {"CncMoveTo(150,220,50,1,2,3;111111;0.2)", "CncMoveTo(150,220,-25,1,2,3;111111;0.2)",
                     "CncRunOrResumeJob()"}}),
              Acting());
    EXPECT_EQ(Texts{}, SafetyMoveTexts(StatusTexts()));
    EXPECT_TRUE(fake.stateScript.empty());
}
