// Changes of the controller's state: the texts shown, the tool-load prompt
// and the enabling of the host's controls.
#include <cstring>

#include <hostcore/parts.h>

#include "tests/support/korvex_fixture.h"

namespace {
// One control of each kind that codes have: 0, 1, 2, 4, 5, 6 (none has 3);
// slot 0 is the status text.
const std::initializer_list<int> kOneOfEachKind = {3004, 1001, 1008, 1002, 1003, 7, 2008};

class StateMonitorTest : public KorvexFixture {
protected:
    void SetUp() override
    {
        KorvexFixture::SetUp();
        for (int state = 0; state < 32; ++state)
            fake.stateText[state] = "State " + std::to_string(state);
        Register(kOneOfEachKind);
        Connect();
    }

    // A fresh plug-in, linked, that has seen `state` (24: has seen nothing yet).
    void StartFrom(int32_t state)
    {
        MakeKorvex();
        Register(kOneOfEachKind);
        fake.state = state;
        Connect();
        ClearLogs();
    }

    // The monitor runs in the poll.
    void EnterState(int32_t state)
    {
        fake.state = state;
        Inner().poll.Poll();
    }

    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const RecordedRequest& request : host.WithOp(SetStringOp))
            texts.push_back(Narrow(request.text));
        return texts;
    }

    // The notifications other than the status text's.
    std::vector<std::string> EnableChanges() const
    {
        std::vector<std::string> changes;
        for (const std::string& line : host.Lines())
            if (line.rfind("Notify(6,", 0) == 0 || line.rfind("Notify(7,", 0) == 0)
                changes.push_back(line);
        return changes;
    }
};
}  // namespace

TEST_F(StateMonitorTest, TransitionsShowTextsAndSwitchControls)
{
    const struct {
        int32_t from, to;
        std::vector<std::string> messages;
        std::vector<std::string> changes;
    } cases[] = {
        {24, 24, {}, {}},
        {24, 2, {}, {"Notify(7,0)", "Notify(7,6)"}},
        {2, 2, {}, {}},
        {2, 6, {"State 6"}, {"Notify(7,1)", "Notify(7,2)", "Notify(7,3)"}},
        {3, 4, {"State 4"}, {}},
        {4, 5, {"State 5"}, {}},
        {6, 10, {}, {}},
        {6, 2, {}, {"Notify(6,1)", "Notify(6,2)", "Notify(6,3)"}},
        {5, 11, {}, {"Notify(7,1)", "Notify(7,2)"}},
        {11, 16, {}, {}},
        {16, 7, {}, {"Notify(7,3)"}},
        {24, 16, {}, {"Notify(7,0)", "Notify(7,1)", "Notify(7,2)", "Notify(7,6)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        StartFrom(c.from);
        EnterState(c.to);
        EXPECT_EQ(c.messages, Messages());
        EXPECT_EQ(c.changes, EnableChanges());
    }
}

TEST_F(StateMonitorTest, AnUnchangedStateCostsOneRead)
{
    EnterState(2);
    ClearLogs();
    for (int poll = 0; poll < 3; ++poll)
        EnterState(2);
    int stateReads = 0;
    for (const std::string& call : fake.calls)
        stateReads += call == "CncGetState()" ? 1 : 0;
    EXPECT_EQ(3, stateReads);
    for (const char* read : {"CncGetStateText", "CncGetPauseStatus", "CncGetCurrentToolNumber"})
        EXPECT_TRUE(fake.CallsStartingWith(read).empty()) << read;
    EXPECT_TRUE(host.requests.empty());
}

TEST_F(StateMonitorTest, StateTextIsReadUpToItsBound)
{
    const std::string longText(1500, 'S');
    fake.stateTextOverride = longText.c_str();
    EnterState(3);
    EXPECT_EQ(std::vector<std::string>{std::string(1024, 'S')}, Messages());
}

TEST_F(StateMonitorTest, ToolChangeStopPromptsForTheTool)
{
    Parts::Get().GetTools().List().Add(new RoundTool(5, wxS("Ball 6mm"), 6.0));
    Parts::Get().GetTools().List().Add(new RoundTool(120, wxS("Face mill"), 50.0));
    char unterminated[80];
    std::memset(unterminated, 'D', sizeof unterminated);
    const struct {
        int32_t tool;
        bool hostHasIt;
        const char* cached;  // description in the tool cache
        bool fillsField;     // the description has no NUL in its 80 bytes
        std::string prompt;
    } cases[] = {
        {5, true, "Cached five", false, "Load tool 5: Ball 6mm"},
        {6, false, "Cached six", false, "Load tool 6: Cached six"},
        {7, false, nullptr, true, "Load tool 7: " + std::string(80, 'D')},
        {0, false, "Empty", false, "Load tool 0: Empty"},
        {120, true, nullptr, false, "Load tool 120: Face mill"},
        {99, false, nullptr, false, "Load tool 99: "},
        {-1, false, nullptr, false, "Load tool -1: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        StartFrom(2);
        if (c.tool >= 0 && c.tool < kCncToolCount) {
            EditCachedTool(c.tool, [&](CncToolRecord& record) {
                if (c.cached)
                    std::snprintf(record.description, 80, "%s", c.cached);
                if (c.fillsField)
                    std::memcpy(record.description, unterminated, 80);
            });
        }
        fake.currentTool = c.tool;
        fake.pause.toolChange = 1;
        EnterState(12);
        EXPECT_EQ(std::vector<std::string>{c.prompt}, Messages());
        EXPECT_EQ(4, Inner().monitor.Category());
    }
}

TEST_F(StateMonitorTest, PromptBelongsToEnteringTheToolChangeCategory)
{
    fake.currentTool = 3;
    EnterState(2);
    fake.pause.toolChange = 0;
    EnterState(11);
    fake.pause.toolChange = 1;
    EnterState(13);
    EnterState(12);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(3u, fake.CallsStartingWith("CncGetPauseStatus").size())
        << "the pause record is read on each change within the stop";

    EnterState(16);
    ClearLogs();
    EnterState(14);
    EXPECT_EQ(std::vector<std::string>{"Load tool 3: "}, Messages());
}

TEST_F(StateMonitorTest, LateRegistrationsStayEnabledUntilTheCategoryChanges)
{
    EnterState(6);
    Register({1001, 2008});
    ClearLogs();
    EnterState(7);
    EnterState(8);
    EXPECT_TRUE(EnableChanges().empty());
    EXPECT_TRUE(Inner().panel.Slot(7).enabled);
    EXPECT_TRUE(Inner().panel.Slot(8).enabled);

    EnterState(12);
    EXPECT_EQ((std::vector<std::string>{"Notify(6,3)", "Notify(7,7)", "Notify(7,8)"}), EnableChanges());
}

// The host may run a newer enabling pass inside a notice of an older one (a
// poll in the safety move's box that applies a newer state): the older pass
// ends there, and every control stays as the newer category has it.
TEST_F(StateMonitorTest, AnEnablingPassRunInsideAnOlderOneHasTheLastWord)
{
    Register(kOneOfEachKind);
    Inner().panel.EnableFor(CategoryIdle);
    bool nested = false;
    host.onRequest = [&](const RecordedRequest& request) {
        if (!nested && request.op == NotifyOp && request.intValue == NotifyDisable) {
            nested = true;
            Inner().panel.EnableFor(CategoryInterrupted);
        }
    };
    Inner().panel.EnableFor(CategoryRunning);
    host.onRequest = nullptr;
    ASSERT_TRUE(nested);
    for (int32_t slot = 0; slot < Inner().panel.ControlCount(); ++slot) {
        const ControlSlot& control = Inner().panel.Slot(slot);
        EXPECT_EQ(IsEnabledIn(control.kind, CategoryInterrupted), control.enabled) << "slot " << slot;
    }
}
