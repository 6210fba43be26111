#include <gtest/gtest.h>

#include <wx/defs.h>
#include <wx/msgdlg.h>

#include <string>
#include <vector>

#include "tests/support/korvex_fixture.h"

namespace {
const char16_t kJobFile[] = u"/jobs/part.nc";
const char kBusyText[] = "Varto CNC is busy. Code not loaded";

}  // namespace

class JobLoading : public KorvexFixture {
protected:
    // Enabled, bound and, by the fake's defaults, connected in state 2.
    void Ready()
    {
        Bind();
        ReadToolTable();
        korvex->OnNotify(EventEnable, 1.0);
        ClearLogs();
    }

    bool Pushed() const { return !fake.CallsStartingWith("CncLoadToolTable").empty(); }
};

// Every way out before the load: which controller calls each one still makes.
// A closed link is opened before anything is sent, and asked again after.
TEST_F(JobLoading, HooksStopBeforeTheLoadOnEachGuard)
{
    struct Case {
        const char* name;
        bool bind;
        bool enabled;
        int32_t serverConnected;
        bool flag;
        const char16_t* fileName;
        Calls begin;  // calls OnPostBegin makes
        Calls end;    // calls OnPostEnd makes
    };
    const Calls load = {"CncIsServerConnected()", "CncLoadJob()", "CncIsServerConnected()"};
    const Calls attempt = {"CncIsServerConnected()", "CncConnectServer()", "CncIsServerConnected()"};
    const Case cases[] = {
        {"flag set", true, true, 1, true, kJobFile, {}, {}},
        {"not enabled", true, false, 1, false, kJobFile, {}, {}},
        {"empty name", true, true, 1, false, u"", load, {}},
        {"null name", true, true, 1, false, nullptr, load, {}},
        {"server down", true, true, 0, false, kJobFile, attempt, attempt},
        {"not bound", false, true, 1, false, kJobFile, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.bind)
            Bind();
        korvex->OnNotify(EventEnable, c.enabled ? 1.0 : 0.0);
        Inner().settings.autoSync = true;
        fake.serverConnected = c.serverConnected;
        ClearLogs();

        EXPECT_FALSE(korvex->OnPostBegin(0, c.flag));
        EXPECT_EQ(c.begin, fake.calls);
        fake.calls.clear();

        korvex->OnPostEnd(c.fileName, c.flag);
        EXPECT_EQ(c.end, fake.calls);
        EXPECT_TRUE(ui.texts.empty());
    }
}

TEST_F(JobLoading, PostBeginEmptiesTheJobAndStillAnswersFalse)
{
    Ready();
    fake.state = 7;  // the state does not matter before the post
    EXPECT_FALSE(korvex->OnPostBegin(12345, false));
    EXPECT_EQ((Calls{"CncIsServerConnected()", "CncLoadJob()", "CncIsServerConnected()"}), fake.calls);
    EXPECT_TRUE(ui.texts.empty());
}

TEST_F(JobLoading, PostEndLoadsTheFileAndPushesToolsOnlyWithAutoSync)
{
    Ready();
    Inner().settings.autoSync = false;
    korvex->OnPostEnd(kJobFile, false);
    EXPECT_EQ((Calls{"CncIsServerConnected()", "CncGetState()", "CncLoadJob(/jobs/part.nc)", "CncIsServerConnected()"}),
              fake.calls);

    Inner().settings.autoSync = true;
    fake.calls.clear();
    fake.logQueries = false;
    korvex->OnPostEnd(kJobFile, false);
    ASSERT_FALSE(fake.calls.empty());
    EXPECT_EQ("CncLoadJob(/jobs/part.nc)", fake.calls.front());
    // The push follows the load and ends with the table reload.
    EXPECT_EQ("CncLoadToolTable()", fake.calls.back());
    EXPECT_EQ(1u, fake.CallsStartingWith("CncLoadToolTable").size());
    EXPECT_EQ(1u, fake.CallsStartingWith("CncLoadJob").size());
    EXPECT_TRUE(ui.texts.empty());
}

TEST_F(JobLoading, PostEndInAnyOtherStateShowsTheBusyBoxAndLoadsNothing)
{
    for (int32_t state : {0, 1, 3, 24, -1}) {
        SCOPED_TRACE(state);
        Ready();
        Inner().settings.autoSync = true;
        fake.state = state;
        ui.texts.clear();
        ui.captions.clear();
        ui.styles.clear();

        korvex->OnPostEnd(kJobFile, false);

        ASSERT_EQ(1u, ui.texts.size());
        EXPECT_EQ(kBusyText, ui.texts[0]);
        EXPECT_EQ(wxString(wxMessageBoxCaptionStr), ui.captions[0]);
        EXPECT_EQ(5, ui.styles[0]);
        EXPECT_EQ(wxOK | wxCENTRE, ui.styles[0]);
        EXPECT_TRUE(fake.CallsStartingWith("CncLoadJob").empty());
        EXPECT_FALSE(Pushed());
        EXPECT_TRUE(fake.CallsStartingWith("CncUpdateToolData").empty());
    }
}

TEST_F(JobLoading, FileNameOutsideAsciiReachesTheControllerAsUtf8)
{
    Ready();
    fake.logQueries = false;
    // a-umlaut, the euro sign and a character outside the Basic Multilingual Plane.
    korvex->OnPostEnd(u"/jobs/Fr\u00e4se \u20ac \U0001F600.nc", false);
    EXPECT_EQ((Calls{"CncLoadJob(/jobs/Fr\xC3\xA4se \xE2\x82\xAC \xF0\x9F\x98\x80.nc)"}), fake.calls);
}
