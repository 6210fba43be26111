// Resuming an interrupted job: the confirmed three-stage return to the
// interruption point, and what stops it.
#include <string>
#include <vector>

#include <wx/defs.h>

#include "tests/support/interrupted_job.h"
#include "tests/support/korvex_fixture.h"

namespace {
using Calls = std::vector<std::string>;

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

    void Start() { korvex->OnNotify(EventCommandBase + CodeStart, 1.0); }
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
        fake.stateScript = {19, 12, 19, 19, 12, 12};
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
        std::deque<int32_t> states;  // the dispatcher's read first
        Calls calls;
    } cases[] = {
        {"cancelled", wxCANCEL, {12}, {}},
        {"first move ends elsewhere", wxOK, {12, 19, 11}, {"CncMoveTo(160,230,50,4,5,6;111111;0.2)"}},
        {"last move ends elsewhere", wxOK, {12, 12, 12, 19, 5},
         Join({{"CncMoveTo(160,230,50,4,5,6;111111;0.2)"}, kRestoreOutputs,
               {"CncMoveTo(150,220,50,1,2,3;111111;0.2)", "CncMoveTo(150,220,-25,1,2,3;111111;0.2)"}})},
        {"confirmed", wxOK, {12, 12, 12, 12},
         Join({{"CncMoveTo(160,230,50,4,5,6;111111;0.2)"}, kRestoreOutputs,
               {"CncMoveTo(150,220,50,1,2,3;111111;0.2)", "CncMoveTo(150,220,-25,1,2,3;111111;0.2)",
                "CncRunOrResumeJob()"}})},
    };
    for (const Case& c : cases) {
        fake.calls.clear();
        ui.answer = c.answer;
        fake.stateScript = c.states;
        fake.state = 2;
        Start();
        EXPECT_EQ(c.calls, fake.calls) << c.name;
        EXPECT_TRUE(fake.stateScript.empty()) << c.name << ": no wait goes on past a state other than 19";
    }
}

TEST_F(SafetyMove, APollDuringTheDialogRaisesTheLift)
{
    Register({CodeMachinePosFirst + 2});
    Connect();
    fake.calls.clear();
    ui.onDialog = [this] {
        fake.machine.z = 90;
        korvex->OnNotify(EventPoll, 0);
    };
    EXPECT_TRUE(korvex->SafetyMove());
    EXPECT_EQ("The machine move sequence will be:\nZ to 70.000\nX,Y to 50.000, 20.000\nZ to -5.000\n", ui.texts[0]);
    EXPECT_EQ(90, korvex->safetyMove.safeZ);
    EXPECT_EQ((Calls{"CncMoveTo(160,230,90,4,5,6;111111;0.2)", "CncMoveTo(150,220,90,1,2,3;111111;0.2)",
                     "CncMoveTo(150,220,-25,1,2,3;111111;0.2)"}),
              fake.CallsStartingWith("CncMoveTo"));
}

TEST_F(SafetyMove, StartsAndJogPressesDuringTheSequenceAreHeldBack)
{
    fake.state = 12;
    auto nested = [this] {
        ASSERT_TRUE(korvex->safetyMove.running);
        korvex->OnNotify(EventCommandBase + CodeStart, 1.0);
        korvex->OnNotify(EventCommandBase + 1009, 1.0);
        korvex->OnNotify(EventCommandBase + 1009, 0.0);
    };
    bool yielded = false;
    ui.onDialog = nested;
    ui.onYield = [&] {
        if (!yielded) {
            yielded = true;
            nested();
        }
    };
    Start();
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
        std::deque<int32_t> states;  // after the dispatcher's read; then 12
        Calls calls;
        int sleeps;
    } cases[] = {
        {"stop in the dialog", 0, CodeStop, {}, {"CncPauseJob()", "CncReset()"}, 0},
        {"pause in the lift's wait, still 12", 1, CodePause, {}, Join({lift, {"CncPauseJob()"}}), 1},
        {"pause in the lift's wait, still moving", 1, CodePause, {19, 19, 19}, Join({lift, {"CncPauseJob()"}}), 1},
        {"reset in the cross move's wait", 2, CodeResetDrives, {},
         Join({lift, kRestoreOutputs, cross, {"CncReset()", "CncSetOutput(2,0)", "CncSetOutput(2,0)"}}), 2},
        {"rewind in the last wait", 3, CodeRewind, {}, Join({lift, kRestoreOutputs, cross, lower, {"CncRewindJob()"}}),
         3},
    };
    fake.input = [](int32_t) { return 1; };
    for (const Case& c : cases) {
        for (bool throughStart : {true, false}) {
            fake.calls.clear();
            ui.sleeps = 0;
            fake.state = 12;
            fake.stateScript = c.states;
            if (throughStart)
                fake.stateScript.push_front(12);
            int yields = 0;
            auto press = [&] { korvex->OnNotify(EventCommandBase + c.code, 1.0); };
            ui.onDialog = c.atYield == 0 ? std::function<void()>(press) : nullptr;
            ui.onYield = [&] {
                if (++yields == c.atYield)
                    press();
            };
            if (throughStart)
                Start();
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
    fake.stateScript.clear();
    Start();
    EXPECT_EQ(Join({lift, kRestoreOutputs, cross, lower, {"CncRunOrResumeJob()"}}), fake.calls);
}

TEST_F(SafetyMove, ANewControllerSessionEndsTheSequence)
{
    struct Case {
        const char* name;
        bool inDialog;
        Calls calls;
    } cases[] = {
        {"released and bound again during the dialog", true, {}},
        {"released and bound again during the first wait", false, {"CncMoveTo(160,230,50,4,5,6;111111;0.2)"}},
    };
    for (const Case& c : cases) {
        fake.calls.clear();
        fake.state = 12;
        auto rebind = [this] {
            korvex->link.binding.Unload();
            ASSERT_TRUE(korvex->LoadApi());
        };
        ui.onDialog = c.inDialog ? std::function<void()>(rebind) : nullptr;
        bool once = false;
        ui.onYield = [&] {
            if (!c.inDialog && !once) {
                once = true;
                rebind();
            }
        };
        Start();
        EXPECT_EQ(c.calls, fake.calls) << c.name << ": nothing of the old session reaches the new one";
        EXPECT_NE(nullptr, korvex->Cnc()) << c.name;
        EXPECT_FALSE(korvex->safetyMove.running) << c.name;
    }
}

TEST_F(SafetyMove, ALinkDroppedMeanwhileEndsTheSequence)
{
    struct Case {
        const char* name;
        bool inDialog;
        Calls calls;
    } cases[] = {
        {"dropped during the dialog", true, {}},
        {"dropped during the first wait", false, {"CncMoveTo(160,230,50,4,5,6;111111;0.2)"}},
    };
    for (const Case& c : cases) {
        Bind();
        fake.calls.clear();
        auto drop = [this] { korvex->link.binding.Unload(); };
        ui.onDialog = c.inDialog ? std::function<void()>(drop) : nullptr;
        ui.onYield = c.inDialog ? nullptr : std::function<void()>(drop);
        Start();
        EXPECT_EQ(c.calls, fake.calls) << c.name << ": no start and no call through a released library";
        EXPECT_EQ(nullptr, korvex->Cnc());
        EXPECT_FALSE(korvex->safetyMove.running);
    }
}
