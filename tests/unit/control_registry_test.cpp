// Registration, kinds and the three push operations.
#include <cmath>

#include "tests/support/korvex_fixture.h"

namespace {
using ControlRegistry = KorvexFixture;
}

TEST_F(ControlRegistry, HundredSlotsThenRefusal)
{
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(0, korvex->OnNotify(EventRegister, 2010));
    EXPECT_EQ(-1, korvex->OnNotify(EventRegister, 3004));
    EXPECT_EQ(100, Inner().panel.ControlCount());
    EXPECT_EQ(2010, Inner().panel.Slot(99).code);
    EXPECT_TRUE(host.requests.empty()) << "registration tells the host nothing";
}

TEST_F(ControlRegistry, KindsComeFromTheTable)
{
    struct Case {
        double registered;
        int32_t code, kind;
    } cases[] = {
        {1000, 1000, 6}, {1001, 1001, 1}, {1002, 1002, 4}, {1003, 1003, 5}, {1008, 1008, 2},
        {1015, 1015, 4}, {1024, 1024, 2}, {1030, 1030, 1}, {1036, 1036, 4}, {1040, 1040, 1},
        {2003, 2003, 2}, {2006, 2006, 0}, {2007, 2007, 6}, {2009, 2009, 5}, {2013, 2013, 0},
        {3000, 3000, 4}, {3002, 3002, 2}, {3004, 3004, 0}, {7, 7, 6},       {999, 999, 6},
        {11001, 11001, 1}, {-1001, -1001, 6}, {2.9, 2, 6},  {-0.0, 0, 6},    {1041, 1041, 6},
    };
    for (const Case& c : cases)
        ASSERT_EQ(0, korvex->OnNotify(EventRegister, c.registered));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].code, Inner().panel.Slot(i).code) << cases[i].registered;
        EXPECT_EQ(cases[i].kind, Inner().panel.Slot(i).kind) << cases[i].registered;
        EXPECT_TRUE(Inner().panel.Slot(i).enabled);
        EXPECT_EQ(1e17, Inner().panel.Slot(i).lastValue);
    }
}

TEST_F(ControlRegistry, HostileRegistrationValuesSaturate)
{
    Register({});
    korvex->OnNotify(EventRegister, std::nan(""));
    korvex->OnNotify(EventRegister, 1e300);
    korvex->OnNotify(EventRegister, -1e300);
    EXPECT_EQ(0, Inner().panel.Slot(0).code);
    EXPECT_EQ(INT32_MAX, Inner().panel.Slot(1).code);
    EXPECT_EQ(INT32_MIN, Inner().panel.Slot(2).code);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(6, Inner().panel.Slot(i).kind);
}

TEST_F(ControlRegistry, EnableFollowsTheTruncatedValue)
{
    struct Case {
        double value;
        bool enabled;
    } cases[] = {{1.0, true}, {0.5, false}, {-1.5, true}, {std::nan(""), false}, {1e300, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(0, korvex->OnNotify(EventEnable, c.value));
        EXPECT_EQ(c.enabled, Inner().panel.Enabled()) << c.value;
    }
}

TEST_F(ControlRegistry, UnknownTypesDoNothing)
{
    Register({3004});
    for (int32_t type : {3, 5, 50, 99, -1, -100})
        EXPECT_EQ(0, korvex->OnNotify(type, 1.0)) << type;
    EXPECT_TRUE(host.requests.empty());
    EXPECT_EQ(1, Inner().panel.ControlCount());
}

TEST_F(ControlRegistry, SetValueForwardsChangesOnlyToTheExactCode)
{
    Register({2010, 3004, 12010, 2010});
    Inner().panel.SetValue(2010, 1.5);
    Inner().panel.SetValue(2010, 1.5);
    Inner().panel.SetValue(2010, 2.0);
    Inner().panel.SetValue(2011, 9.0);
    const std::vector<std::string> expected = {"Notify(100,1.5)", "Notify(103,1.5)", "Notify(100,2)",
                                               "Notify(103,2)"};
    EXPECT_EQ(expected, host.Lines());
    EXPECT_EQ(2.0, Inner().panel.Slot(3).lastValue);
    EXPECT_EQ(1e17, Inner().panel.Slot(2).lastValue);
}

TEST_F(ControlRegistry, FirstPushGoesOutUnlessItIsTheUnknownMarker)
{
    Register({2008, 2009});
    Inner().panel.SetValue(2008, 1e17);
    Inner().panel.SetValue(2009, 0.0);
    const std::vector<std::string> expected = {"Notify(101,0)"};
    EXPECT_EQ(expected, host.Lines());
}

TEST_F(ControlRegistry, NanIsPushedEveryTime)
{
    Register({2008});
    Inner().panel.SetValue(2008, std::nan(""));
    Inner().panel.SetValue(2008, std::nan(""));
    EXPECT_EQ(2u, host.requests.size());
}

TEST_F(ControlRegistry, FailedPushStillStoresTheValue)
{
    Register({2008});
    host.failAll = true;
    Inner().panel.SetValue(2008, 4.0);
    Inner().panel.SetValue(2008, 4.0);
    EXPECT_EQ(1u, host.requests.size());
}

TEST_F(ControlRegistry, NotHomedAccompaniesAZeroForHomeAll)
{
    Register({1001, 3004, 3004});
    Inner().panel.SetValue(1001, 1.0);
    Inner().panel.SetValue(1001, 0.0);
    Inner().panel.SetValue(1001, 0.0);
    const std::vector<std::string> expected = {
        "Notify(100,1)",
        "Notify(100,0)",
        "SetString(stringData,Not homed.)",
        "Notify(5,1)",
        "SetString(stringData,Not homed.)",
        "Notify(5,2)",
    };
    EXPECT_EQ(expected, host.Lines());
}

TEST_F(ControlRegistry, ACommandForgetsTheLastPushOfAControlThePollFeeds)
{
    // A typed value the controller ignores or refuses stays in the field
    // unless the next push of the machine's unchanged value goes out again.
    struct Case {
        int32_t registered, commanded;
        bool pushedAgain;
    } cases[] = {
        {2007, 2007, true},   {2016, 2016, true},   {2017, 2017, true},   {2009, 2009, true},
        {2000, 2000, true},   {2005, 2005, true},   {5, 5, true},         {1008, 1008, true},
        {1028, 1028, true},   {1034, 1034, true},   {1035, 1035, true},   {1038, 1038, true},
        {1039, 1039, true},   {1040, 1040, true},   {12007, 12007, true},
        // Home all's lamp pushed again as 0 would bring "Not homed." back on every press.
        {1001, 1001, false},
        // No poll feed (feed, a jog button), no command (the readouts), or
        // the command came from another control.
        {2006, 2006, false},  {1009, 1009, false},  {2008, 2008, false},  {2010, 2010, false},
        {2007, 12007, false}, {2007, 2008, false},
    };
    for (const Case& c : cases) {
        MakeKorvex();
        Register({c.registered});
        Inner().panel.SetValue(c.registered, 150.0);
        Press(c.commanded, 0.0);
        host.Clear();
        Inner().panel.SetValue(c.registered, 150.0);
        EXPECT_EQ(c.pushedAgain ? std::vector<std::string>{"Notify(100,150)"} : std::vector<std::string>{},
                  host.Lines())
            << c.registered << " commanded as " << c.commanded;
    }
}

TEST_F(ControlRegistry, HomeAllLitClearsAStatusTextThatSaysNotHomed)
{
    struct Case {
        const char* status;
        bool cleared;
    } cases[] = {
        {"Not homed.", true},
        {"Drives enabled. Not homed.", true},
        {"Drives enabled.", false},
        {"Not homed. Load tool 2: drill", false},
        {"Load tool 2: drill", false},
    };
    Register({1001, 3004});
    for (const Case& c : cases) {
        Inner().panel.SetValue(1001, 0.0);
        Inner().panel.ShowMessage(wxString::FromUTF8(c.status));
        host.Clear();
        Inner().panel.SetValue(1001, 1.0);
        std::vector<std::string> expected = {"Notify(100,1)"};
        if (c.cleared)
            expected.insert(expected.end(), {"SetString(stringData,)", "Notify(5,1)"});
        EXPECT_EQ(expected, host.Lines()) << c.status;
    }
}

TEST_F(ControlRegistry, NotHomedNeedsAHomeAllControl)
{
    Register({3004});
    Inner().panel.SetValue(1001, 0.0);
    EXPECT_TRUE(host.requests.empty());
}

TEST_F(ControlRegistry, TextsAreSentEveryTimeToEverySlotOfTheCode)
{
    Register({3003, 3004, 3003});
    Inner().panel.SetText(3003, wxS("G0"));
    Inner().panel.SetText(3003, wxS("G0"));
    Inner().panel.SetText(3001, wxS("none"));
    const std::vector<std::string> expected = {
        "SetString(stringData,G0)", "Notify(5,0)", "SetString(stringData,G0)", "Notify(5,2)",
        "SetString(stringData,G0)", "Notify(5,0)", "SetString(stringData,G0)", "Notify(5,2)",
    };
    EXPECT_EQ(expected, host.Lines());
}

TEST_F(ControlRegistry, TextsKeepCharactersBeyondTheBasicPlane)
{
    Register({3004});
    Inner().panel.ShowMessage(wxString::FromUTF8("\xC3\xA9\xF0\x9F\x94\xA7"));
    ASSERT_EQ(2u, host.requests.size());
    EXPECT_EQ((std::u16string{0x00E9, 0xD83D, 0xDD27}), host.requests[0].text);
}

TEST_F(ControlRegistry, ShowMessageWithoutAStatusControlSendsNothing)
{
    Register({3003});
    Inner().panel.ShowMessage(wxS("hello"));
    EXPECT_TRUE(host.requests.empty());
}

TEST_F(ControlRegistry, PushesWithoutAPluginBaseSendNothing)
{
    Register({2010, 3004});
    pluginBase = nullptr;
    Inner().panel.SetValue(2010, 1.0);
    Inner().panel.ShowMessage(wxS("x"));
    EXPECT_EQ(0, korvex->OnNotify(EventPoll, 0.0));
    pluginBase = base.get();
    EXPECT_TRUE(host.requests.empty());
}
