// The host's round tools into the controller's tool table: changed records
// only, and the numbers the host does not use marked "Unused".
#include <cstring>
#include <string>
#include <vector>

#include <hostcore/parts.h>

#include "tests/support/korvex_fixture.h"
#include "tools/tool_record.h"

namespace {

class ToolPush : public KorvexFixture {
protected:
    void SetUp() override
    {
        KorvexFixture::SetUp();
        Bind();
        fake.logQueries = false;
        ReadToolTable();
        MarkUnused();
    }

    GrowArrayNoNew<ToolBase>& List() { return Parts::Get().GetTools().List(); }

    // Every cached number marked unused, so a push sends only what differs
    // from that.
    void MarkUnused()
    {
        for (int32_t number = 0; number < kCncToolCount; ++number)
            SetDescription(number, "Unused");
    }

    void SetDescription(int32_t number, const char* text)
    {
        EditCachedTool(number, [text](CncToolRecord& record) { std::strcpy(record.description, text); });
    }

    Calls Push()
    {
        fake.calls.clear();
        Inner().toolSync.SyncTools();
        return fake.calls;
    }
};

// A fresh plug-in whose controller library is not bound.
using ToolPushUnbound = KorvexFixture;

std::string Unused(int number)
{
    return "CncUpdateToolData(" + std::to_string(number) + ",Unused,0,0)";
}
}  // namespace

TEST_F(ToolPush, WithoutHostToolsEveryNumberIsMarkedUnusedOnce)
{
    for (int32_t number = 0; number < kCncToolCount; ++number)
        Inner().toolSync.PlaceCachedTool(number, CncToolRecord{});
    EditCachedTool(7, [](CncToolRecord& record) {
        std::strcpy(record.description, "Endmill 6mm");
        record.diameter = 6.0;
    });
    SetDescription(9, "Unused");
    SetDescription(10, "unused");

    Calls expected;
    for (int number = 1; number <= 98; ++number) {
        if (number != 9)
            expected.push_back(number == 7 ? "CncUpdateToolData(7,Unused,6,0)" : Unused(number));
    }
    expected.push_back("CncLoadToolTable()");
    EXPECT_EQ(expected, Push());
    EXPECT_EQ(0, std::memcmp("Unused\0 6mm", Inner().toolSync.CachedTool(7).description, 12))
        << "only the text and its terminator are written";
    EXPECT_EQ(6.0, double(Inner().toolSync.CachedTool(7).diameter));
    EXPECT_STREQ("", Inner().toolSync.CachedTool(0).description) << "tool 0 is never written";

    EXPECT_EQ((Calls{"CncLoadToolTable()"}), Push());
}

TEST_F(ToolPush, ChangedToolsOnlyAreSent)
{
    List().Add(new RoundTool(3, wxS("Drill"), 2.5));
    List().Add(new RotaryTool(4, wxS("Mill"), 6.0, 40.0));
    List().Add(new ToolBase(5, wxS("Probe")));
    SetDescription(5, "Probe");

    EXPECT_EQ((Calls{Unused(5), "CncUpdateToolData(3,Drill,2.5,0)", "CncUpdateToolData(4,Mill,6,40)",
                     "CncLoadToolTable()"}),
              Push());
    const CncToolRecord& mill = Inner().toolSync.CachedTool(4);
    EXPECT_EQ(4, mill.number);
    EXPECT_EQ(0.0, double(mill.reserved));
    EXPECT_EQ(9, mill.extra);
    EXPECT_EQ(0, std::memcmp(&mill, &fake.tools[4], sizeof mill)) << "the cache holds what was sent";

    EXPECT_EQ((Calls{"CncLoadToolTable()"}), Push()) << "nothing changed in between";

    static_cast<RoundTool*>(List()[0])->diameter.SetFromFloat(3.0);
    EXPECT_EQ((Calls{"CncUpdateToolData(3,Drill,3,0)", "CncLoadToolTable()"}), Push());
}

TEST_F(ToolPush, ToolsSharingANumberAreEachCompared)
{
    List().Add(new RoundTool(8, wxS("First"), 1.0));
    List().Add(new RoundTool(8, wxS("Second"), 2.0));
    const Calls both = {"CncUpdateToolData(8,First,1,0)", "CncUpdateToolData(8,Second,2,0)", "CncLoadToolTable()"};
    EXPECT_EQ(both, Push());
    EXPECT_STREQ("Second", Inner().toolSync.CachedTool(8).description);
    EXPECT_EQ(both, Push()) << "each differs from what the other left";
}

TEST_F(ToolPush, NumbersOutsideTheTableNeitherGoNorProtect)
{
    SetDescription(1, "Kept?");
    List().Add(new RoundTool(0, wxS("Zero"), 1.0));
    List().Add(new RoundTool(99, wxS("Ninety-nine"), 1.0));
    List().Add(new RoundTool(-1, wxS("Negative"), 1.0));
    EXPECT_EQ((Calls{Unused(1), "CncLoadToolTable()"}), Push());
    EXPECT_STREQ("Unused", Inner().toolSync.CachedTool(0).description);
}

TEST(ToolToRecord, NamesArriveAsTheirFirst79UnitsInAscii)
{
    struct Case {
        wxString name;
        std::string description;
    } cases[] = {
        {wxString(wxS('a'), 100), std::string(79, 'a')},
        {wxString::FromUTF8("Fräser Ø6"), "Fr_ser _6"},
        {wxString::FromUTF8("V \xF0\x9F\x98\x80 bit"), "V __ bit"},
        {wxString(wxS('b'), 78) + wxString::FromUTF8("\xF0\x9F\x98\x80"), std::string(78, 'b') + "_"},
        {wxEmptyString, ""},
    };
    for (const Case& c : cases) {
        RoundTool tool(12, c.name, 4.0);
        CncToolRecord record;
        std::memset(&record, 0x5A, sizeof record);
        ToolToRecord(record, tool);
        EXPECT_EQ(c.description, std::string(record.description)) << c.name;
        for (size_t i = c.description.size(); i < sizeof record.description; ++i)
            ASSERT_EQ(0, record.description[i]) << c.name << ": the rest of the text is cleared";
        EXPECT_EQ(12, record.number);
        EXPECT_EQ(4.0, double(record.diameter));
        EXPECT_EQ(0.0, double(record.length)) << "a round tool has no length";
        EXPECT_EQ(9, record.extra);
    }
}

TEST_F(ToolPushUnbound, ToolPushDoesNothingWhileTheLibraryIsNotBound)
{
    Parts::Get().GetTools().List().Add(new RoundTool(3, wxS("Drill"), 2.5));
    Inner().toolSync.SyncTools();
    Press(CodePushTools);
    EXPECT_TRUE(fake.calls.empty());
    for (int32_t number = 0; number < kCncToolCount; ++number) {
        const CncToolRecord& record = Inner().toolSync.CachedTool(number);
        const CncToolRecord zero = {};
        EXPECT_EQ(0, std::memcmp(&zero, &record, sizeof record));
    }
}
