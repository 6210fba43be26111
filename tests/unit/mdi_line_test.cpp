#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/korvex_fixture.h"

namespace {
const char16_t kMdiKey[] = u"MDIText";
}  // namespace

class MdiLine : public KorvexFixture {
protected:
    void SetUp() override
    {
        KorvexFixture::SetUp();
        Bind();
        fake.logQueries = false;
        ClearLogs();
    }

    // Runs the line as the host's notification does; the result is always 0.
    void RunMdi()
    {
        EXPECT_EQ(0, korvex->OnNotify(EventMdi, 42.0));
    }
};

TEST_F(MdiLine, AsksTheHostForItsLineWithTheWholeBuffer)
{
    host.strings[kMdiKey] = u"G0 X1";
    RunMdi();
    ASSERT_EQ((std::vector<std::string>{"GetString(MDIText,1024)"}), host.Lines());
    EXPECT_EQ(0, host.requests[0].intValue2);
}

// The line goes out as the host holds it, one byte per UTF-16 unit.
TEST_F(MdiLine, SendsTheLineAsAsciiWithOneUnderscorePerUnitOutsideAscii)
{
    struct Case {
        std::u16string text;
        std::string sent;
    } cases[] = {
        {u"G0 X10 Y-2.5", "G0 X10 Y-2.5"},
        {u"  g1 x5 ; kept as typed  ", "  g1 x5 ; kept as typed  "},
        {u"(Fr\u00e4se \u20ac)", "(Fr_se _)"},
        {u"(\U0001F600)", "(__)"},
        {u"\u007f\u0080", "\x7f_"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        fake.calls.clear();
        host.strings[kMdiKey] = c.text;
        RunMdi();
        EXPECT_EQ((Calls{"CncRunSingleLine(" + c.sent + ")"}), fake.calls);
    }
}

TEST_F(MdiLine, FailedRequestOrEmptyLineSendsNothing)
{
    // No value under the name: the host answers 0.
    RunMdi();
    EXPECT_TRUE(fake.calls.empty());

    host.strings[kMdiKey] = u"";
    RunMdi();
    EXPECT_TRUE(fake.calls.empty());

    // A host that writes a line but still reports failure.
    host.onRawRequest = [](HostRequest* request) {
        if (request->op != GetStringOp)
            return;
        std::u16string(u"G0 X1").copy(request->text, 5);
        request->text[5] = 0;
    };
    host.failAll = true;
    RunMdi();
    EXPECT_TRUE(fake.calls.empty());
}

// The enable switch does not hold the line back. A closed link is opened
// first; a link that does not open gets nothing, and the machinist reads why.
TEST_F(MdiLine, SendsWhileDisabledOverALinkOpenedFirst)
{
    struct Case {
        const char* name;
        int32_t serverConnected;
        bool opens;
        Calls calls;
        std::vector<std::string> texts;
    } cases[] = {
        {"link up", 1, false, {"CncRunSingleLine(M3 S1000)"}, {}},
        {"link closed, opens", 0, true, {"CncConnectServer()", "CncRunSingleLine(M3 S1000)"}, {}},
        {"link closed, stays closed", 0, false, {"CncConnectServer()"},
         {"No link to the controller: command not sent."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Register({CodeStatusText});
        korvex->OnNotify(EventEnable, 0.0);
        fake.serverConnected = c.serverConnected;
        fake.onCall = [&](const std::string& call) {
            if (c.opens && call == "CncConnectServer()")
                fake.serverConnected = 1;
        };
        host.strings[kMdiKey] = u"M3 S1000";
        ClearLogs();
        RunMdi();
        EXPECT_EQ(c.calls, fake.calls);
        EXPECT_EQ(c.texts, StatusTexts());
        EXPECT_EQ(c.opens, Inner().link.Connected());
        fake.onCall = nullptr;
    }
}

TEST_F(MdiLine, LineFillingTheWholeBufferIsReadOnlyToItsEnd)
{
    int32_t capacity = 0;
    host.leaveOutputs = true;
    host.onRawRequest = [&capacity](HostRequest* request) {
        if (request->op != GetStringOp)
            return;
        capacity = request->intValue;
        for (int32_t i = 0; i < capacity; ++i)
            request->text[i] = static_cast<char16_t>(u'A' + i % 26);
    };
    RunMdi();
    ASSERT_EQ(1024, capacity);
    std::string expected;
    for (int i = 0; i < 1024; ++i)
        expected.push_back(static_cast<char>('A' + i % 26));
    EXPECT_EQ((Calls{"CncRunSingleLine(" + expected + ")"}), fake.calls);
}

TEST_F(MdiLine, LineIsDroppedWhileTheLibraryIsNotBound)
{
    host.strings[kMdiKey] = u"G0 X1";
    Inner().link.UnloadApi();
    RunMdi();
    EXPECT_TRUE(fake.calls.empty());

    // Released while the host answered the request.
    Bind();
    ClearLogs();
    host.onRequest = [this](const RecordedRequest& request) {
        if (request.op == GetStringOp)
            Inner().link.UnloadApi();
    };
    RunMdi();
    EXPECT_TRUE(fake.calls.empty());
    host.onRequest = nullptr;
}
