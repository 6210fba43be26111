// The request records the host receives and the generic command dispatch.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include <wx/debug.h>
#include <wx/string.h>

#include "host/plugin_base.h"
#include "tests/support/recording_host.h"

namespace {

// Sees the whole raw record of every request.
HostRequest lastRecord;
int32_t CaptureRecord(int32_t, HostRequest* request)
{
    lastRecord = *request;
    return 1;
}

class PluginBaseRequests : public ::testing::Test {
protected:
    RecordingHost host{21};
    KTPluginBase base{host.context, &RecordingHost::Callback};
};

}  // namespace

TEST_F(PluginBaseRequests, RecordsCarryTheFieldsOfTheirOpcode)
{
    bool flag = true;
    double number = 3.5;
    char16_t buffer[8] = {};
    base.GetBool(u"autoSync", flag);
    base.GetString(u"MDIText", buffer, 8);
    base.GetDouble(u"jogVel", number);
    base.Notify(NotifyLine, 12.0);
    base.Redraw();
    base.SetString(u"stringData", u"hi");
    base.SetDouble(u"stepSize", 0.5);

    ASSERT_EQ(7u, host.requests.size());
    struct Expected {
        int32_t op, intValue, intValue2;
        const char* name;
        uint8_t flag;
    } expected[] = {
        {GetBoolOp, 1, 0, "autoSync", 1},  {GetStringOp, 8, 0, "MDIText", 1}, {GetDoubleOp, 0, 0, "jogVel", 1},
        {NotifyOp, NotifyLine, 0, "", 1}, {RedrawOp, 0, 0, "", 0},           {SetStringOp, 0, 0, "stringData", 1},
        {SetDoubleOp, 0, 0, "stepSize", 1},
    };
    for (size_t i = 0; i < host.requests.size(); ++i) {
        const RecordedRequest& r = host.requests[i];
        EXPECT_EQ(expected[i].op, r.op) << i;
        EXPECT_EQ(expected[i].intValue, r.intValue) << i;
        EXPECT_EQ(expected[i].intValue2, r.intValue2) << i;
        EXPECT_EQ(expected[i].name, Narrow(r.name)) << i;
        EXPECT_EQ(expected[i].flag, r.flag) << i;
    }
    EXPECT_EQ(12.0, host.requests[3].value);
    EXPECT_EQ(u"hi", host.requests[5].text);
    EXPECT_EQ(0.5, host.requests[6].value);
}

TEST(PluginBaseRecord, RedrawWritesOnlyItsOpcode)
{
    KTPluginBase base(1, &CaptureRecord);
    std::memset(&lastRecord, 0xAB, sizeof lastRecord);
    base.Redraw();
    EXPECT_EQ(RedrawOp, lastRecord.op);
    EXPECT_EQ(0, lastRecord.intValue);
    EXPECT_EQ(0, lastRecord.intValue2);
    EXPECT_EQ(nullptr, lastRecord.name);
    EXPECT_EQ(nullptr, lastRecord.doubleValue);
    EXPECT_EQ(0, lastRecord.flag);
}

TEST(PluginBaseRecord, GetDoublePointsAtTheCallersDouble)
{
    KTPluginBase base(1, &CaptureRecord);
    double value = 1.0;
    base.GetDouble(u"jogVel", value);
    EXPECT_EQ(&value, lastRecord.doubleValue);
}

TEST_F(PluginBaseRequests, HostThatLeavesOutputsAloneKeepsTheCallersValues)
{
    host.leaveOutputs = true;
    for (bool failing : {false, true}) {
        host.failAll = failing;
        for (bool initial : {false, true}) {
            bool value = initial;
            EXPECT_EQ(!failing, base.GetBool(u"autoMonitor", value));
            EXPECT_EQ(initial, value);
        }
        double number = 0.125;
        base.GetDouble(u"stepSize", number);
        EXPECT_EQ(0.125, number);
    }
}

TEST_F(PluginBaseRequests, ReadsTakeTheHostsValuesAndResults)
{
    host.bools[u"autoSync"] = true;
    host.doubles[u"jogVel"] = 0.75;
    bool flag = false;
    double number = 0.0;
    EXPECT_TRUE(base.GetBool(u"autoSync", flag));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(base.GetDouble(u"jogVel", number));
    EXPECT_EQ(0.75, number);
    EXPECT_FALSE(base.GetDouble(u"unknown", number));
    EXPECT_EQ(0.75, number);
}

TEST_F(PluginBaseRequests, NotifyPassesNanThrough)
{
    base.Notify(NotifyValueBase + 99, std::nan(""));
    ASSERT_EQ(1u, host.requests.size());
    EXPECT_EQ(199, host.requests[0].intValue);
    EXPECT_TRUE(std::isnan(host.requests[0].value));
}

TEST(PluginBaseRecord, NullCallbackSendsNothingAndFails)
{
    KTPluginBase base(1, nullptr);
    bool flag = true;
    double number = 2.0;
    EXPECT_FALSE(base.GetBool(u"autoSync", flag));
    EXPECT_TRUE(flag);
    EXPECT_FALSE(base.GetDouble(u"jogVel", number));
    EXPECT_EQ(0, base.Notify(NotifyLine, 1.0));
    EXPECT_EQ(0, base.Redraw());
    EXPECT_FALSE(base.SetDouble(u"jogVel", 1.0));
}

namespace {

// A mode that records which of its operations ran.
struct RecordingMode : KTPluginModeBase {
    explicit RecordingMode(int32_t id, std::string* record) : log(record) { modeId = id; }
    ~RecordingMode() override { *log += "~" + std::to_string(modeId) + ";"; }
    void ModeCommand4() override { *log += "4;"; }
    void ModeCommand6(int32_t v) override { *log += "6:" + std::to_string(v) + ";"; }
    void ModeCommand8(ModeValue16 v) override { *log += "8:" + std::to_string(v.bytes[15]) + ";"; }
    void ModeCommand9(bool v) override { *log += std::string("9:") + (v ? "1" : "0") + ";"; }
    bool ModeCommand10() override
    {
        *log += "10;";
        return true;
    }
    std::string* log;
};

PluginCommand Command(int32_t type, int32_t intValue = 0, int32_t intValue2 = 0, void* payload = nullptr)
{
    PluginCommand command = {};
    command.type = type;
    command.intValue = intValue;
    command.intValue2 = intValue2;
    command.payload = payload;
    return command;
}

}  // namespace

TEST(PluginBaseDispatch, DefaultResultsForEveryType)
{
    KTPluginBase base(1, nullptr);
    double number = 5.0;
    uint8_t sixteen[16] = {};
    struct Case {
        int32_t type;
        int32_t result;
    } cases[] = {
        {0, 0},  {1, 1},  {2, 1},  {3, 0},  {4, 0},  {5, 0},  {6, 0},  {7, 0},  {8, 0},    {9, 0},    {10, 0},
        {11, 0}, {12, 0}, {13, 0}, {14, 0}, {15, 1}, {16, 1}, {17, 0}, {18, 1}, {19, 0},   {20, 0},   {-1, 0},
        {1000, 0},
    };
    for (const Case& c : cases) {
        number = 5.0;
        void* payload = c.type == 8 ? static_cast<void*>(sixteen) : static_cast<void*>(&number);
        PluginCommand command = Command(c.type, 1, 1, payload);
        EXPECT_EQ(c.result, base.Dispatch(command)) << "type " << c.type;
        if (c.type == 18) {
            EXPECT_EQ(0.0, number);
        }
    }
}

TEST(PluginBaseDispatch, NullPayloadIsRefused)
{
    KTPluginBase base(1, nullptr);
    std::string log;
    base.modeList.Add(new RecordingMode(3, &log));
    for (int32_t type : {2, 8, 18})
        EXPECT_EQ(0, base.Dispatch(Command(type, 3))) << type;
    EXPECT_EQ("", log);
}

TEST(PluginBaseDispatch, ModeCommandsGoToTheLastModeWithTheId)
{
    std::string log;
    {
        KTPluginBase base(1, nullptr);
        base.modeList.Add(new RecordingMode(7, &log));
        base.modeList.Add(new RecordingMode(7, &log));
        base.modeList.Add(new RecordingMode(8, &log));
        EXPECT_EQ(base.modeList[1], base.FindMode(7));
        EXPECT_EQ(nullptr, base.FindMode(9));

        uint8_t sixteen[16] = {};
        sixteen[15] = 42;
        EXPECT_EQ(0, base.Dispatch(Command(4, 7)));
        EXPECT_EQ(0, base.Dispatch(Command(6, 8, -3)));
        EXPECT_EQ(0, base.Dispatch(Command(8, 8, 0, sixteen)));
        EXPECT_EQ(0, base.Dispatch(Command(9, 8, 2)));
        EXPECT_EQ(1, base.Dispatch(Command(10, 7)));
        EXPECT_EQ(0, base.Dispatch(Command(10, 99)));
        EXPECT_EQ("4;6:-3;8:42;9:1;10;", log);
        log.clear();
    }
    EXPECT_EQ("~7;~7;~8;", log) << "the plug-in base deletes its modes in order";
}

namespace {
std::string assertFunction, assertCondition, assertMessage;
void CaptureAssert(const wxString&, int, const wxString& func, const wxString& cond, const wxString& msg)
{
    assertFunction = func.ToStdString();
    assertCondition = cond.ToStdString();
    assertMessage = msg.ToStdString();
}
}  // namespace

TEST(PluginBaseDispatch, IndexOutOfRangeFailsAnAssertion)
{
    wxAssertHandler_t previous = wxSetAssertHandler(&CaptureAssert);
    KTPluginBase base(1, nullptr);
    EXPECT_EQ(nullptr, base.modeList[0]);
    EXPECT_EQ(nullptr, base.modeList[-1]);
    wxSetAssertHandler(previous);
    EXPECT_EQ("GrowArrayNoNew<class KTPluginModeBase>::operator []", assertFunction);
    EXPECT_EQ("\"(unsigned int)index < (unsigned int)pCount\"", assertCondition);
    EXPECT_EQ("Index out of range", assertMessage);
}
