// Control commands as the host sends them: what each code makes the
// controller do, which settings it changes, and when it does nothing.
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/korvex_fixture.h"

namespace {

class CommandDispatcher : public KorvexFixture {
protected:
    void SetUp() override
    {
        KorvexFixture::SetUp();
        Bind();
        fake.logQueries = false;
    }

    // Every tool number already marked unused, so a tool push with no host
    // tools sends only the table load.
    void MarkAllToolsUnused()
    {
        ReadToolTable();
        for (int32_t number = 0; number < kCncToolCount; ++number)
            EditCachedTool(number, [](CncToolRecord& record) { std::strcpy(record.description, "Unused"); });
    }
};

// A fresh plug-in whose controller library is not bound.
using CommandDispatcherUnbound = KorvexFixture;

struct CommandCase {
    int code;
    double value;
    Calls calls;
    std::function<void(FakeController&)> arrange = nullptr;
};

// Switches the numeric locale to German, generated into the build tree,
// for as long as it is in scope.
struct DecimalCommaLocale {
    DecimalCommaLocale() : previous(std::setlocale(LC_NUMERIC, nullptr))
    {
#if defined(_WIN32)
        active = std::setlocale(LC_NUMERIC, "German_Germany.1252") != nullptr;
#else
        ::setenv("LOCPATH", TEST_LOCALE_DIR, 1);
        active = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
#endif
    }
    ~DecimalCommaLocale()
    {
        std::setlocale(LC_NUMERIC, previous.c_str());
#if !defined(_WIN32)
        ::unsetenv("LOCPATH");
#endif
    }
    std::string previous;
    bool active = false;
};

void SetIo(FakeController& fake, int point, int value)
{
    fake.io[point].value = value;
}
}  // namespace

TEST_F(CommandDispatcher, EachCodeMakesItsControllerCalls)
{
    const CommandCase cases[] = {
        // Direct outputs: the truncated value, whatever it is.
        {7, 1.9, {"CncSetOutput(7,1)"}},
        {7, -0.5, {"CncSetOutput(7,0)"}},
        {0, 0.0, {"CncSetOutput(0,0)"}},
        {51, -3.7, {"CncSetOutput(51,-3)"}},
        {51, std::nan(""), {"CncSetOutput(51,0)"}},
        // Toggles and the spindle act on every notification, from the state
        // of the point at that moment.
        {1006, 0.0, {"CncSetOutput(5,1)"}},
        {1006, 1.0, {"CncSetOutput(5,0)"}, [](FakeController& f) { SetIo(f, 5, 1); }},
        {1007, 1.0, {"CncSetOutput(4,1)"}},
        {1007, 0.0, {"CncSetOutput(4,0)"}, [](FakeController& f) { SetIo(f, 4, 7); }},
        {1008, 0.0, {"CncRunSingleLine(M3)"}},
        {1008, 1.0, {"CncRunSingleLine(M5)"}, [](FakeController& f) { SetIo(f, 3, 1); }},
        {1006, 1.0, {}, [](FakeController& f) { f.ioMissing[5] = true; }},
        {1007, 0.0, {}, [](FakeController& f) { f.ioMissing[4] = true; }},
        {1008, 1.0, {}, [](FakeController& f) { f.ioMissing[3] = true; }},
        // Modes take the truncated value, zero included.
        {1034, 1.7, {"CncEnableBlockDelete(1)"}},
        {1034, 0.0, {"CncEnableBlockDelete(0)"}},
        {1035, -1.0, {"CncSingleStepMode(-1)"}},
        {1035, 0.0, {"CncSingleStepMode(0)"}},
        {1040, 1.0, {"CncSetSimulationMode(1)"}},
        {1040, 0.0, {"CncSetSimulationMode(0)"}},
        // Press codes: a press acts, a release does nothing.
        {1000, 1.0, {"CncReset()"}},
        {1000, 0.0, {}},
        {1001, 1.0, {"CncRunSingleLine(gosub home_all)"}},
        {1001, 0.0, {}},
        {1002, 0.0, {}},
        {1003, 1.0, {"CncPauseJob()"}},
        {1003, 0.0, {}},
        {1004, 1.0, {"CncPauseJob()", "CncReset()"}},
        {1004, 0.0, {}},
        {1005, -1.0, {"CncRewindJob()"}},
        {1005, 0.0, {}},
        {1021, 1.0, {"CncRunSingleLine(G92 X0)"}},
        {1022, 1.0, {"CncRunSingleLine(G92 Y0)"}},
        {1023, 1.0, {"CncRunSingleLine(G92 Z0)"}},
        {1024, 1.0, {"CncRunSingleLine(G92 A0)"}},
        {1025, 1.0, {"CncRunSingleLine(G92 B0)"}},
        {1026, 1.0, {"CncRunSingleLine(G92 C0)"}},
        {1021, 0.0, {}},
        {1026, 0.0, {}},
        {1028, 1.0, {"CncRunSingleLine(gosub home_x)"}},
        {1029, 1.0, {"CncRunSingleLine(gosub home_y)"}},
        {1030, 1.0, {"CncRunSingleLine(gosub home_z)"}},
        {1031, 1.0, {"CncRunSingleLine(gosub home_a)"}},
        {1032, 1.0, {"CncRunSingleLine(gosub home_b)"}},
        {1033, 1.0, {"CncRunSingleLine(gosub home_c)"}},
        {1028, 0.0, {}},
        {1033, 0.0, {}},
        {1037, 1.0, {"CncLoadToolTable()"}},
        {1037, 0.0, {}},
        {2000, -2.5, {"CncRunSingleLine(G92 X-2.500000)"}},
        {2001, 1.25, {"CncRunSingleLine(G92 Y1.250000)"}},
        {2002, 3.0, {"CncRunSingleLine(G92 Z3.000000)"}},
        {2003, 90.0, {"CncRunSingleLine(G92 A90.000000)"}},
        {2004, -45.5, {"CncRunSingleLine(G92 B-45.500000)"}},
        {2005, 0.0000004, {"CncRunSingleLine(G92 C0.000000)"}},
        {2000, 0.0, {}},
        {2005, 0.0, {}},
        {2006, 1500.0, {"CncRunSingleLine(F 1500.000000)"}},
        {2006, 0.0, {}},
        {2007, 80.0, {"CncSetFeedOverride(0.8)"}},
        {2007, 0.0, {}},
        {2009, 18000.0, {"CncRunSingleLine(S 18000.000000)"}},
        {2009, 0.0, {}},
        // Codes that no stage takes.
        {52, 1.0, {}},
        {999, 1.0, {}},
        {1041, 1.0, {}},
        {1999, 1.0, {}},
        {2008, 1.0, {}},
        {2010, 1.0, {}},
        {2015, 1.0, {}},
        {2018, 1.0, {}},
        {3000, 1.0, {}},
        {3004, 1.0, {}},
        {9999, 1.0, {}},
    };
    for (const CommandCase& c : cases) {
        fake.Reset();
        fake.logQueries = false;
        MarkAllToolsUnused();
        if (c.arrange)
            c.arrange(fake);
        Press(c.code, c.value);
        EXPECT_EQ(c.calls, fake.calls) << "code " << c.code << " value " << c.value;
    }
}

TEST_F(CommandDispatcher, SettingsAndFlagsTakeTheValueAsItIs)
{
    // A flag placed before the command and read after it.
    struct Flag {
        std::function<void(bool)> place;
        std::function<bool()> read;
    };
    const auto field = [](bool& flag) { return Flag{[&flag](bool on) { flag = on; }, [&flag] { return flag; }}; };
    const Flag stepJog = field(Inner().settings.stepJog);
    const Flag fullJogSpeed = field(Inner().settings.fullJogSpeed);
    struct FlagCase {
        int code;
        Flag flag;
        double value;
        bool expected;
    } flagCases[] = {
        {1027, stepJog, 0.5, true},
        {1027, stepJog, 0.0, false},
        {1036, fullJogSpeed, -1.0, true},
        {1036, fullJogSpeed, 0.0, false},
        {1038, field(Inner().settings.autoSync), 1.0, true},
        {1038, field(Inner().settings.autoSync), 0.0, false},
        {1039, field(Inner().settings.autoMonitor), 2.0, true},
        {1039, field(Inner().settings.autoMonitor), 0.0, false},
    };
    for (const FlagCase& c : flagCases) {
        c.flag.place(!c.expected);
        Press(c.code, c.value);
        EXPECT_EQ(c.expected, c.flag.read()) << "code " << c.code << " value " << c.value;
    }

    struct NumberCase {
        int code;
        double* setting;
        double value;
        double expected;
    } numberCases[] = {
        {2016, &Inner().settings.stepSize, 0.1, 0.1}, {2016, &Inner().settings.stepSize, -3.5, -3.5},
        {2016, &Inner().settings.stepSize, 0.0, 7.0}, {2017, &Inner().settings.jogVel, 50.0, 0.5},
        {2017, &Inner().settings.jogVel, -20.0, -0.2}, {2017, &Inner().settings.jogVel, 0.0, 7.0},
    };
    for (const NumberCase& c : numberCases) {
        *c.setting = 7.0;
        Press(c.code, c.value);
        EXPECT_DOUBLE_EQ(c.expected, *c.setting) << "code " << c.code << " value " << c.value;
    }
    EXPECT_TRUE(fake.calls.empty()) << "settings are the plug-in's own";
}

TEST_F(CommandDispatcher, AValueThatIsNoNumberIsDroppedAsAZeroIs)
{
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    const CommandCase cases[] = {
        {2000, nan, {}},
        {2001, inf, {}},
        {2002, -inf, {}},
        {2003, nan, {}},
        {2004, inf, {}},
        {2005, -inf, {}},
        {2006, inf, {}},
        {2006, nan, {}},
        {2007, nan, {}},
        {2007, -inf, {}},
        {2009, inf, {}},
        {2016, nan, {}},
        {2016, -inf, {}},
        {2017, nan, {}},
        {2017, inf, {}},
        // The codes that take an integer keep their one conversion.
        {7, inf, {"CncSetOutput(7,2147483647)"}},
        {7, -inf, {"CncSetOutput(7,-2147483648)"}},
        {1034, nan, {"CncEnableBlockDelete(0)"}},
    };
    for (const CommandCase& c : cases) {
        fake.calls.clear();
        Inner().settings.stepSize = 0.5;
        Inner().settings.jogVel = 0.25;
        Press(c.code, c.value);
        EXPECT_EQ(c.calls, fake.calls) << "code " << c.code << " value " << c.value;
        EXPECT_EQ(0.5, Inner().settings.stepSize) << "code " << c.code << " value " << c.value;
        EXPECT_EQ(0.25, Inner().settings.jogVel) << "code " << c.code << " value " << c.value;
    }
}

TEST_F(CommandDispatcher, StartClearsTheSafeHeightOnlyWhenItBeginsANewJob)
{
    struct Case {
        int32_t state;
        int32_t toolChange;
        double safeZ;
        Calls calls;
    } cases[] = {
        {2, 0, kNoHeight, {"CncRunOrResumeJob()"}},
        // Not ready: the controller begins no job, and a job that stands
        // interrupted behind a jog keeps the height of its safety move.
        {1, 0, 42.0, {"CncRunOrResumeJob()"}},
        {3, 0, 42.0, {"CncRunOrResumeJob()"}},
        {10, 0, 42.0, {"CncRunOrResumeJob()"}},
        {16, 0, 42.0, {"CncRunOrResumeJob()"}},
        {17, 0, 42.0, {"CncRunOrResumeJob()"}},
        {19, 0, 42.0, {"CncRunOrResumeJob()"}},
        // Interrupted: the safety move decides. The fake's pause record
        // refuses the resume unless the stop was for a tool change.
        {11, 0, 42.0, {}},
        {15, 0, 42.0, {}},
        {12, 1, 42.0, {"CncRunOrResumeJob()"}},
        {13, 1, 42.0, {"CncRunOrResumeJob()"}},
    };
    for (const Case& c : cases) {
        fake.state = c.state;
        fake.pause.toolChange = c.toolChange;
        fake.calls.clear();
        SetSafeZ(42.0);
        Press(CodeStart);
        EXPECT_EQ(c.safeZ, Inner().safetyMove.SafeZ()) << "state " << c.state;
        EXPECT_EQ(c.calls, fake.calls) << "state " << c.state;
    }
}

TEST_F(CommandDispatcher, JogPressesOfAMovingAxisAreDroppedAndReleasesPassed)
{
    Press(1009);
    fake.calls.clear();
    Press(1009);
    Press(1010);
    EXPECT_TRUE(fake.calls.empty()) << "X is already moving";
    Press(1010, 0.0);
    Press(1009, 0.0);
    EXPECT_EQ((Calls{"CncStopTracking()", "CncStopTracking()"}), fake.calls);
}

TEST_F(CommandDispatcher, JogCodesMapToTheirAxis)
{
    struct Case {
        int32_t code, axis;
    } cases[] = {{1008, -1}, {1009, 0}, {1010, 0}, {1011, 1}, {1014, 2}, {1015, 3},
                 {1018, 4}, {1019, 5}, {1020, 5}, {1021, -1}, {-1009, -1}, {9, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(c.axis, JogCodeToAxis(c.code)) << c.code;
}

TEST_F(CommandDispatcher, LinesKeepThePointInALocaleWithADecimalComma)
{
    const DecimalCommaLocale locale;
    ASSERT_TRUE(locale.active);
    char printed[32];
    std::snprintf(printed, sizeof printed, "%f", -2.5);
    ASSERT_STREQ("-2,500000", printed) << "the locale writes a decimal comma";

    Press(2000, -2.5);
    Press(2006, 99.5);
    Press(2009, 18000.0);
    Press(2005, -1.7976931348623157e308);
    ASSERT_EQ(4u, fake.calls.size());
    EXPECT_EQ((Calls{"CncRunSingleLine(G92 X-2.500000)", "CncRunSingleLine(F 99.500000)",
                     "CncRunSingleLine(S 18000.000000)"}),
              Calls(fake.calls.begin(), fake.calls.begin() + 3));
    const std::string longest = fake.calls[3].substr(17, fake.calls[3].size() - 18);
    EXPECT_EQ(322u, longest.size()) << "the most negative double, whole";
    EXPECT_EQ("G92 C-17976931348623157", longest.substr(0, 23));
    EXPECT_EQ(".000000", longest.substr(315));
}

TEST_F(CommandDispatcherUnbound, CommandsDoNothingWhileTheLibraryIsNotBound)
{
    const int codes[] = {7, 1000, 1001, 1002, 1004, 1006, 1007, 1008, 1009, 1010, 1034, 1037, 2000, 2007};
    for (int code : codes) {
        Press(code);
        Press(code, 0.0);
    }
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_TRUE(host.requests.empty());
    for (double velocity : Inner().jog.JogVelocity())
        EXPECT_EQ(0.0, velocity);
}

TEST_F(CommandDispatcherUnbound, SettingsNeedNoController)
{
    Press(1027);
    Press(1036);
    Press(1038);
    Press(1039);
    Press(2016, 0.5);
    Press(2017, 40.0);
    Press(2016, 0.0);
    Press(2017, 0.0);
    EXPECT_TRUE(Inner().settings.stepJog);
    EXPECT_TRUE(Inner().settings.fullJogSpeed);
    EXPECT_TRUE(Inner().settings.autoSync);
    EXPECT_TRUE(Inner().settings.autoMonitor);
    EXPECT_EQ(0.5, Inner().settings.stepSize);
    EXPECT_EQ(0.4, Inner().settings.jogVel);
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(CommandDispatcherUnbound, ReleaseAfterTheControllerWentClearsTheHeldAxis)
{
    Connect();
    Press(1011);
    ASSERT_NE(0.0, Inner().jog.JogVelocity()[1]);
    processes.running = false;
    Inner().poll.Poll();
    ASSERT_EQ(nullptr, Inner().link.Cnc());
    Press(1011, 0.0);
    EXPECT_EQ(0.0, Inner().jog.JogVelocity()[1]);

    Connect();
    fake.calls.clear();
    Press(1011);
    EXPECT_EQ(1u, fake.CallsStartingWith("CncStartVelocityTracking").size()) << "the next press counts";
}
