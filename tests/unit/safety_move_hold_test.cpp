// What the host may run while the safety move waits in its dialog: whatever
// would move the machine or change its coordinates is held back, the rest
// acts exactly as it does at any other time.
#include <functional>
#include <string>
#include <vector>

#include <wx/defs.h>

#include <hostcore/parts.h>

#include "tests/support/korvex_fixture.h"

namespace {

class SafetyMoveHold : public KorvexFixture {
protected:
    // A fresh plug-in, enabled, bound to a controller whose job stands
    // interrupted away from its pause position.
    void Prepare()
    {
        MakeKorvex();
        fake.Reset();
        fake.logQueries = false;
        fake.pause.pausePosition = {150, 220, -25, 1, 2, 3};
        fake.pause.resumeAllowed = 1;
        fake.machine = {160, 230, 20, 4, 5, 6};
        fake.io[3].value = 1;
        Bind();
        ReadToolTable();
        korvex->OnNotify(EventEnable, 1.0);
        Inner().settings.autoSync = true;
        host.strings[u"MDIText"] = u"G0 X5";
        Parts::Get().Reset();
        Parts::Get().GetTools().List().Add(new RoundTool(3, wxS("T3"), 6.0));
        ClearLogs();
    }

    // The plug-in's own settings, which need no controller.
    std::string Settings() const
    {
        const SettingsState& settings = Inner().settings;
        return std::to_string(settings.stepJog) + std::to_string(settings.fullJogSpeed) + std::to_string(settings.autoSync) +
               std::to_string(settings.autoMonitor) + " " + std::to_string(settings.stepSize) + " " +
               std::to_string(settings.jogVel);
    }

    struct Outcome {
        Calls calls;
        std::string settings;
    };

    // The host call with the controller loadable (state 2), at no safety move.
    Outcome Alone(const std::function<void(Korvex&)>& call)
    {
        Prepare();
        fake.state = 2;
        call(*korvex);
        return {fake.calls, Settings()};
    }

    // The same call made inside the safety move's dialog, answered Cancel so
    // that nothing of the move itself is sent; the controller reports 2 there.
    Outcome DuringSafetyMove(const std::function<void(Korvex&)>& call)
    {
        Prepare();
        fake.state = 12;
        Outcome inside;
        bool inDialog = false;
        ui.answer = wxCANCEL;
        ui.onDialog = [&] {
            // A box the call shows itself runs no second call.
            if (inDialog)
                return;
            inDialog = true;
            EXPECT_TRUE(Inner().safetyMove.Running());
            fake.state = 2;
            fake.calls.clear();
            call(*korvex);
            inside = {fake.calls, Settings()};
        };
        Press(CodeStart);
        ui.onDialog = nullptr;
        EXPECT_TRUE(inDialog);
        return inside;
    }
};

std::function<void(Korvex&)> Command(int32_t code, double value)
{
    return [code, value](Korvex& k) { k.OnNotify(EventCommandBase + code, value); };
}
}  // namespace

TEST_F(SafetyMoveHold, MovesAndCoordinateChangesWaitOthersPassAsAlways)
{
    struct Row {
        std::string name;
        std::function<void(Korvex&)> call;
        bool held;
    };
    std::vector<Row> rows = {
        {"MDI line", [](Korvex& k) { k.OnNotify(EventMdi, 0.0); }, true},
        {"home all", Command(1001, 1.0), true},
        {"tool push", Command(1037, 1.0), true},
        {"post begin", [](Korvex& k) { k.OnPostBegin(0, false); }, true},
        {"post end", [](Korvex& k) { k.OnPostEnd(u"/jobs/part.nc", false); }, true},
        {"start", Command(1002, 1.0), true},
        {"jog press", Command(1009, 1.0), true},
        {"jog release", Command(1010, 0.0), false},
        {"reset and enable", Command(1000, 1.0), false},
        {"pause", Command(1003, 1.0), false},
        {"stop", Command(1004, 1.0), false},
        {"rewind", Command(1005, 1.0), false},
        {"output 0", Command(0, 1.0), false},
        {"output 51", Command(51, 1.0), false},
        {"toggle output 5", Command(1006, 1.0), false},
        {"toggle output 4", Command(1007, 0.0), false},
        {"spindle", Command(1008, 1.0), false},
        {"block delete", Command(1034, 1.0), false},
        {"single step", Command(1035, 1.0), false},
        {"simulation", Command(1040, 1.0), false},
        {"feed", Command(2006, 1500.0), false},
        {"feed override", Command(2007, 80.0), false},
        {"spindle speed", Command(2009, 18000.0), false},
        {"step jog", Command(1027, 1.0), false},
        {"full jog speed", Command(1036, 1.0), false},
        {"auto sync", Command(1038, 0.0), false},
        {"auto monitor", Command(1039, 1.0), false},
        {"step size", Command(2016, 0.5), false},
        {"jog speed", Command(2017, 40.0), false},
    };
    for (int axis = 0; axis < 6; ++axis) {
        const std::string letter(1, "XYZABC"[axis]);
        rows.push_back({"zero " + letter, Command(1021 + axis, 1.0), true});
        rows.push_back({"home " + letter, Command(1028 + axis, 1.0), true});
        rows.push_back({"set " + letter, Command(2000 + axis, -2.5), true});
    }

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome alone = Alone(row.call);
        const Outcome during = DuringSafetyMove(row.call);
        if (row.held) {
            EXPECT_FALSE(alone.calls.empty()) << "the call acts at any other time";
            EXPECT_EQ(Calls{}, during.calls);
            EXPECT_EQ(alone.settings, during.settings);
        } else {
            EXPECT_EQ(alone.calls, during.calls);
            EXPECT_EQ(alone.settings, during.settings);
        }
    }
}

TEST_F(SafetyMoveHold, AHeldPostEndShowsTheBusyBoxAndAHeldMdiLineAsksTheHostNothing)
{
    DuringSafetyMove([](Korvex& k) { k.OnPostEnd(u"/jobs/part.nc", false); });
    ASSERT_EQ(2u, ui.texts.size());
    EXPECT_EQ(wxS("Varto CNC is busy. Code not loaded"), ui.texts[1]);

    DuringSafetyMove([](Korvex& k) { k.OnNotify(EventMdi, 0.0); });
    EXPECT_TRUE(host.WithOp(GetStringOp).empty());

    // Once the sequence has ended, both act again.
    ui.texts.clear();
    fake.state = 2;
    fake.calls.clear();
    korvex->OnNotify(EventMdi, 0.0);
    EXPECT_EQ(Calls{"CncRunSingleLine(G0 X5)"}, fake.calls);
}
