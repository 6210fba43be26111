// One poll cycle: what is read from the controller, in which order, and what
// reaches the host's controls.
#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include <hostcore/parts.h>

#include "tests/support/korvex_fixture.h"

namespace {
class StatusPollTest : public KorvexFixture {
protected:
    std::string Push(int code, double value)
    {
        char line[64];
        std::snprintf(line, sizeof line, "Notify(%d,%g)", 100 + slotOf.at(code), value);
        return line;
    }

    void RegisterAll(const std::vector<int>& codes)
    {
        for (int code : codes) {
            slotOf[code] = Inner().panel.ControlCount();
            ASSERT_EQ(0, korvex->OnNotify(EventRegister, code));
        }
    }

    int ValuePushes(int code) const
    {
        return static_cast<int>(host.Notifications(100 + slotOf.at(code)).size());
    }

    std::map<int, int> slotOf;
};

// Every code the poll pushes to, deliberately not in the order of the cycle:
// from the highest code down.
std::vector<int> DisplayedCodes()
{
    std::vector<int> codes;
    for (auto row = std::rbegin(kControlCodes); row != std::rend(kControlCodes); ++row)
        if (row->feed != PollFeed::Nothing)
            for (int code = row->last; code >= row->first; --code)
                codes.push_back(code);
    return codes;
}
}  // namespace

TEST_F(StatusPollTest, OneCycleReadsAndPushesInItsOrder)
{
    RegisterAll(DisplayedCodes());
    Inner().settings.jogVel = 0.4;
    Inner().settings.stepSize = 0.1;
    Inner().settings.autoSync = true;
    std::strcpy(fake.gcodes, "G1 G17");
    std::strcpy(fake.mcodes, "M5");
    for (int point = 0; point < kCncIoPointCount; ++point)
        fake.io[point].value = 100 + point;
    fake.machine = {1, 2, 3, 4, 5, 6};
    fake.work = {11, 12, 13, 14, 15, 16};
    fake.feed = 7.5;
    fake.spindle.speed = 1200;
    fake.feedOverride = 0.85;
    fake.blockDelete = 1;
    fake.allHomed = 1;
    fake.simulation = 1;
    for (int joint = 0; joint < 6; ++joint)
        fake.joints[joint].homed = joint % 2;
    fake.execLine = 5;
    Connect();

    std::vector<std::string> pushes = {"Notify(0,2)",     Push(2017, 40),  Push(2016, 0.1),
                                       Push(1038, 1),     Push(1039, 0)};
    // State 2 after the initial 24: category 1 disables the controls of
    // kind 0, in slot order.
    const std::set<int> kindZero = {2008, 2010, 2011, 2012, 2013, 2014, 2015, 3003};
    for (int code : DisplayedCodes())
        if (kindZero.count(code))
            pushes.push_back("Notify(7," + std::to_string(slotOf.at(code)) + ")");
    pushes.push_back("SetString(stringData,G1 G17\nM5)");
    pushes.push_back("Notify(5," + std::to_string(slotOf.at(3003)) + ")");
    for (int point = 0; point < kCncIoPointCount; ++point) {
        pushes.push_back(Push(point, 100 + point));
        if (point == 3)
            pushes.push_back(Push(1008, 103));
    }
    for (int axis = 0; axis < 6; ++axis)
        pushes.push_back(Push(2010 + axis, axis + 1));
    for (int axis = 0; axis < 6; ++axis)
        pushes.push_back(Push(2000 + axis, axis + 11));
    for (const auto& [code, value] : std::vector<std::pair<int, double>>{
             {2008, 7.5}, {2009, 1200}, {2007, 85}, {1034, 1}, {1035, 0}, {1001, 1}, {1040, 1}})
        pushes.push_back(Push(code, value));
    for (int joint = 0; joint < 6; ++joint)
        pushes.push_back(Push(1028 + joint, joint % 2));
    pushes.push_back("Redraw()");
    pushes.push_back("Notify(3,4)");
    EXPECT_EQ(pushes, host.Lines());

    std::vector<std::string> reads = {"CncGetState()", "CncGetCurrentGcodesText()", "CncGetCurrentMcodesText()"};
    for (int point = 0; point < kCncIoPointCount; ++point)
        reads.push_back("CncGetIOStatus(" + std::to_string(point) + ")");
    for (const char* call :
         {"CncGetMachinePosition()", "CncGetWorkPosition()", "CncGetActualFeed()", "CncGetSpindleStatus()",
          "CncGetActualFeedOverride()", "CncGetBlocDelete()", "CncGetSingleStepMode()", "CncGetAllAxesHomed()",
          "CncGetSimulationMode()"})
        reads.push_back(call);
    for (int joint = 0; joint < 6; ++joint)
        reads.push_back("CncGetJointStatus(" + std::to_string(joint) + ")");
    reads.push_back("CncGetCurExecLine()");
    // Last, the link is asked whether it still stands.
    reads.push_back("CncIsServerConnected()");
    // A new link's first poll reads the work position right after the state,
    // until a whole cycle has fitted one poll's budget.
    std::vector<std::string> firstReads = reads;
    firstReads.erase(std::find(firstReads.begin(), firstReads.end(), "CncGetWorkPosition()"));
    firstReads.insert(firstReads.begin() + 1, "CncGetWorkPosition()");
    const std::vector<std::string> cycle(fake.calls.end() - firstReads.size(), fake.calls.end());
    EXPECT_EQ(firstReads, cycle);
    EXPECT_EQ(3.0, Inner().safetyMove.SafeZ());
    EXPECT_EQ(11.0, Inner().poll.WorkPos()[0]);
    EXPECT_EQ(13.0, Inner().poll.WorkPos()[2]);

    // Nothing changed: the cycle in its own order, nothing to the host.
    ClearLogs();
    Inner().poll.Poll();
    EXPECT_TRUE(host.requests.empty());
    EXPECT_EQ(reads, fake.calls);
}

TEST_F(StatusPollTest, NothingIsReadOrPushedWhileUnlinked)
{
    RegisterAll(DisplayedCodes());
    for (int poll = 0; poll < 10; ++poll)
        Inner().poll.Poll();
    processes.running = true;
    for (int poll = 0; poll < 4; ++poll)
        Inner().poll.Poll();
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_TRUE(host.requests.empty());

    Connect();
    processes.running = false;
    ClearLogs();
    Inner().poll.Poll();
    EXPECT_EQ(std::vector<std::string>{"CncDisConnectServer()"}, fake.calls);
    EXPECT_EQ(std::vector<std::string>{"Notify(0,1)"}, host.Lines());
}

TEST_F(StatusPollTest, CodesTextIsSentWhenItChanges)
{
    RegisterAll({3003});
    auto sent = [this] {
        std::vector<std::string> texts;
        for (const RecordedRequest& request : host.WithOp(SetStringOp))
            texts.push_back(Narrow(request.text));
        return texts;
    };

    // The first cycle in the plug-in's life sends the bare line feed.
    Connect();
    EXPECT_EQ(std::vector<std::string>{"\n"}, sent());

    std::strcpy(fake.gcodes, "G0");
    ClearLogs();
    Inner().poll.Poll();
    Inner().poll.Poll();
    EXPECT_EQ(std::vector<std::string>{"G0\n"}, sent());

    // A new link compares with the last text sent before.
    processes.running = false;
    Inner().poll.Poll();
    ClearLogs();
    Connect();
    EXPECT_TRUE(sent().empty());

    // A text that fills its 80 bytes without a NUL is read to its end only.
    fake.rawCodes = true;
    std::memset(fake.gcodes, 'G', sizeof fake.gcodes);
    std::memset(fake.mcodes, 'M', sizeof fake.mcodes);
    ClearLogs();
    Inner().poll.Poll();
    EXPECT_EQ(std::vector<std::string>{std::string(80, 'G') + "\n" + std::string(80, 'M')}, sent());
    EXPECT_EQ(161u, Inner().poll.CodesText().length());

    // Letter case counts.
    fake.rawCodes = false;
    std::strcpy(fake.gcodes, "g0");
    std::strcpy(fake.mcodes, "");
    ClearLogs();
    Inner().poll.Poll();
    std::strcpy(fake.gcodes, "G0");
    Inner().poll.Poll();
    EXPECT_EQ((std::vector<std::string>{"g0\n", "G0\n"}), sent());
}

TEST_F(StatusPollTest, MissingIoPointsGetNoPush)
{
    RegisterAll({3, 10, 11, 1008});
    fake.ioMissing[3] = true;
    fake.ioMissing[10] = true;
    fake.io[11].value = 1;
    Connect();
    EXPECT_EQ(0, ValuePushes(3));
    EXPECT_EQ(0, ValuePushes(10));
    EXPECT_EQ(0, ValuePushes(1008)) << "the spindle control follows point 3";
    EXPECT_EQ(1, ValuePushes(11));

    fake.ioMissing[3] = false;
    fake.io[3].value = 1;
    Inner().poll.Poll();
    EXPECT_EQ(1, ValuePushes(3));
    EXPECT_EQ(1, ValuePushes(1008));
}

TEST_F(StatusPollTest, SafeHeightFollowsTheHighestMachineZ)
{
    Connect();
    EXPECT_EQ(0.0, Inner().safetyMove.SafeZ());
    const struct {
        double machineZ, workZ, safeZ;
    } steps[] = {{5, 50, 5}, {3, 60, 5}, {5, 70, 5}, {7.25, 0, 7.25}, {-2, 90, 7.25}};
    for (const auto& step : steps) {
        fake.machine.z = step.machineZ;
        fake.work.z = step.workZ;
        Inner().poll.Poll();
        EXPECT_EQ(step.safeZ, Inner().safetyMove.SafeZ()) << step.machineZ;
    }
}

TEST_F(StatusPollTest, MarkerMovesRequestOneRedrawAfterTheJoints)
{
    RegisterAll({1033});
    Connect();
    const struct {
        const char* change;
        CncAxisValues work;
        CncAxisValues machine;
        bool redraw;
    } cases[] = {
        {"nothing", {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, false},
        {"X", {1e-9, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, true},
        {"X Y Z", {1, 2, 3, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, true},
        {"A B C", {1, 2, 3, 4, 5, 6}, {0, 0, 0, 0, 0, 0}, false},
        {"machine only", {1, 2, 3, 4, 5, 6}, {9, 9, 9, 9, 9, 9}, false},
        {"Z", {1, 2, -3, 4, 5, 6}, {9, 9, 9, 9, 9, 9}, true},
    };
    for (const auto& c : cases) {
        fake.work = c.work;
        fake.machine = c.machine;
        fake.joints[5].homed = !fake.joints[5].homed;
        ClearLogs();
        Inner().poll.Poll();
        const std::vector<std::string> lines = host.Lines();
        const std::vector<std::string> expected =
            c.redraw ? std::vector<std::string>{Push(1033, fake.joints[5].homed), "Redraw()"}
                     : std::vector<std::string>{Push(1033, fake.joints[5].homed)};
        EXPECT_EQ(expected, lines) << c.change;
    }
    EXPECT_EQ(-3.0, Inner().poll.WorkPos()[2]);
}

TEST_F(StatusPollTest, CurrentLineCountsFromZeroAndIsSentOnChange)
{
    Connect();
    EXPECT_TRUE(host.Notifications(NotifyLine).empty()) << "both lines 0 give -1, the initial line";
    const struct {
        int32_t exec, interpreter;
        bool asksInterpreter;
        int sent;  // -100: nothing sent
    } steps[] = {
        {0, 0, true, -100},  {5, 9, false, 4}, {5, 9, false, -100}, {0, 9, true, 8},
        {-3, 2, true, 1},    {1, 7, false, 0}, {0, 0, true, -1},    {0, 0, true, -100},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::to_string(step.exec) + "/" + std::to_string(step.interpreter));
        fake.execLine = step.exec;
        fake.interpreterLine = step.interpreter;
        ClearLogs();
        Inner().poll.Poll();
        EXPECT_EQ(step.asksInterpreter, !fake.CallsStartingWith("CncGetCurInterpreterLine").empty());
        const std::vector<RecordedRequest> lines = host.Notifications(NotifyLine);
        if (step.sent == -100) {
            EXPECT_TRUE(lines.empty());
        } else {
            ASSERT_EQ(1u, lines.size());
            EXPECT_EQ(step.sent, lines[0].value);
        }
    }
}

TEST_F(StatusPollTest, ToolMonitorRunsOnlyWithAutoMonitor)
{
    Parts::Get().GetTools().List().Add(new RoundTool(1, wxS("Flat"), 6.0));
    fake.tools[1].number = 1;
    Connect();
    fake.calls.clear();
    for (int poll = 0; poll < 3; ++poll)
        Inner().poll.Poll();
    EXPECT_TRUE(fake.CallsStartingWith("CncGetToolData").empty());

    Inner().settings.autoMonitor = true;
    fake.calls.clear();
    Inner().poll.Poll();
    EXPECT_EQ(std::vector<std::string>{"CncGetToolData(1)"}, fake.CallsStartingWith("CncGetToolData"));
    ASSERT_LE(2u, fake.calls.size());
    EXPECT_EQ("CncGetToolData(1)", fake.calls.end()[-2]) << "the monitor ends the cycle's reads";
    EXPECT_EQ("CncIsServerConnected()", fake.calls.back()) << "and the link is asked after it";
}

TEST_F(StatusPollTest, CycleEndsWhenTheLibraryGoesDuringAPush)
{
    RegisterAll({2017, 5, 2012, 2008, 1030});
    Connect();
    // Each case releases the library while the host takes one push; nothing
    // may be read from the controller after that.
    for (int code : {5, 2012, 2008, 1030}) {
        SCOPED_TRACE(code);
        const int slot = slotOf.at(code);
        host.onRequest = [&](const RecordedRequest& request) {
            if (request.op == NotifyOp && request.intValue == 100 + slot) {
                Inner().link.UnloadApi();
                fake.calls.clear();
            }
        };
        fake.io[5].value += 1;
        fake.machine.z += 1;
        fake.feed += 1;
        fake.joints[2].homed += 1;
        Inner().poll.Poll();
        EXPECT_EQ(nullptr, Inner().link.Cnc());
        EXPECT_TRUE(fake.calls.empty());
        host.onRequest = nullptr;
        ASSERT_TRUE(Inner().link.LoadApi());
    }
}
