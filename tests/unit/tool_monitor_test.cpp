// Tool sizes edited in the controller, carried back into the host's tools one
// list position per poll.
#include <cstring>

#include <hostcore/parts.h>

#include "tests/support/korvex_fixture.h"

namespace {
class ToolMonitor : public KorvexFixture {
protected:
    void SetUp() override
    {
        KorvexFixture::SetUp();
        Inner().settings.autoMonitor = true;
        Connect();
        ClearLogs();
    }

    // The monitor runs at the end of each poll's cycle.
    void Monitor() { Inner().poll.Poll(); }
    std::vector<std::string> ToolReads() const { return fake.CallsStartingWith("CncGetToolData"); }
    // The read of list position `position` in a list whose tools are 10, 20, 30 ...
    static std::string ReadAt(int32_t position) { return "CncGetToolData(" + std::to_string(10 * (position + 1)) + ")"; }

    GrowArrayNoNew<ToolBase>& List() { return Parts::Get().GetTools().List(); }

    CncToolRecord Record(int32_t number, const char* description, double diameter, double length)
    {
        CncToolRecord record = {};
        record.number = number;
        std::snprintf(record.description, sizeof record.description, "%s", description);
        record.diameter = diameter;
        record.length = length;
        record.extra = 9;
        return record;
    }
};
}  // namespace

TEST_F(ToolMonitor, WalksTheListOnePositionPerRun)
{
    const struct {
        int tools;
        int32_t startIndex;
        std::vector<int32_t> positions;
    } cases[] = {
        {0, 0, {0, 0, 0}},
        {1, 0, {0, 0, 0}},
        {3, 0, {1, 2, 0, 1, 2}},
        {2, 2, {0, 1, 0}},  // the list shrank under the position
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tools);
        Parts::Get().Reset();
        fake.calls.clear();
        for (int i = 0; i < c.tools; ++i)
            List().Add(new RoundTool(10 * (i + 1), wxS("Tool"), 1.0));
        Inner().toolSync.PlaceMonitorIndex(c.startIndex);
        std::vector<std::string> expectedReads;
        for (size_t run = 0; run < c.positions.size(); ++run) {
            Monitor();
            if (c.tools > 0)
                expectedReads.push_back(ReadAt(c.positions[run]));
        }
        EXPECT_EQ(expectedReads, ToolReads());
        EXPECT_TRUE(Parts::Get().dirtyCalls.empty());

        // The position the last run stood at, read or not, is where the
        // walk goes on: over a list of three, the one after it.
        for (int i = c.tools; i < 3; ++i)
            List().Add(new RoundTool(10 * (i + 1), wxS("Tool"), 1.0));
        fake.calls.clear();
        Monitor();
        EXPECT_EQ(std::vector<std::string>{ReadAt((c.positions.back() + 1) % 3)}, ToolReads());
    }
}

TEST_F(ToolMonitor, OnlyRoundToolsWithTableNumbersAreRead)
{
    List().Add(new ToolBase(5, wxS("Probe")));
    for (int number : {0, 99, -5, 1000})
        List().Add(new RoundTool(number, wxS("Outside"), 1.0));
    List().Add(new RotaryTool(98, wxS("Last"), 1.0, 2.0));
    Inner().toolSync.PlaceMonitorIndex(-1);
    for (int run = 0; run < List().Count(); ++run)
        Monitor();
    EXPECT_EQ(std::vector<std::string>{"CncGetToolData(98)"}, ToolReads());
}

TEST_F(ToolMonitor, ControllerSizesComeBackIntoTheHostTool)
{
    const double negativeZero = -0.0;
    const struct {
        const char* change;
        bool rotary;
        int dirtyFlags;
        CncToolRecord known, fresh;
        double hostDiameter, hostLength;
        std::vector<int> dirtyMarks;
    } cases[] = {
        {"nothing", true, 1, Record(4, "End", 6, 30), Record(4, "End", 6, 30), 9, 99, {}},
        {"description only", true, 1, Record(4, "End", 6, 30), Record(4, "Ball", 6, 30), 9, 99, {}},
        {"length on a round tool", false, 1, Record(4, "End", 6, 30), Record(4, "End", 6, 31), 9, 99, {}},
        {"length on a rotary tool", true, 1, Record(4, "End", 6, 30), Record(4, "End", 6, 31), 9, 31, {}},
        {"diameter, nothing to mark", true, 0, Record(4, "End", 6, 30), Record(4, "End", 8, 30), 8, 99, {}},
        {"diameter", false, 0x11, Record(4, "End", 6, 30), Record(4, "End", 8, 30), 8, 99, {0x213}},
        {"zero turns negative", true, 1, Record(4, "End", 0.0, 30), Record(4, "End", negativeZero, 30), 9, 99, {}},
        {"both", true, 0x202, Record(4, "End", 6, 30), Record(4, "End", 5, 25), 5, 25, {0x202}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        Parts::Get().Reset();
        RotaryTool* rotary = c.rotary ? new RotaryTool(4, wxS("Host name"), 9, 99) : nullptr;
        RoundTool* tool = rotary ? rotary : new RoundTool(4, wxS("Host name"), 9);
        tool->dirtyFlags = c.dirtyFlags;
        List().Add(tool);
        Inner().toolSync.PlaceCachedTool(4, c.known);
        fake.tools[4] = c.fresh;

        Monitor();

        EXPECT_EQ(c.hostDiameter, tool->diameter.GetFloat(true));
        if (rotary) {
            EXPECT_EQ(c.hostLength, rotary->length.GetFloat(true));
        }
        EXPECT_EQ(wxString("Host name"), wxString(tool->name)) << "names stay the host's";
        EXPECT_EQ(0, std::memcmp(&c.fresh, &Inner().toolSync.CachedTool(4), sizeof(CncToolRecord)))
            << "the cache takes the whole record";
        std::vector<int> marks;
        for (const Parts::DirtyCall& call : Parts::Get().dirtyCalls) {
            EXPECT_TRUE(call.dirty);
            marks.push_back(call.flags);
        }
        EXPECT_EQ(c.dirtyMarks, marks);
    }
}
