// A stop over a link that the controller's library closed after a call timed
// out: the jog release and the Stop button go out whatever the link's state,
// then the link is opened again the way the supervisor opens it and the stop
// sent once more, so that no axis runs on unheard. The machinist reads that
// it did not go out only when the library had no link as it was sent. At
// unload the same happens without a word to the host, which is letting go.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/korvex_fixture.h"

namespace {
const char kNoLink[] = "No link to the controller: command not sent.";
const char kStopSent[] = "Stop sent, but the link to the controller is down: check that the machine has stopped.";
const char kStopNotSent[] = "Stop not sent: no link to the controller. Check that the machine has stopped.";

class StopDelivery : public KorvexFixture {
protected:
    void SetUp() override
    {
        KorvexFixture::SetUp();
        fake.logQueries = false;
        Register({CodeStatusText});
    }

    // The link goes down; opening it again brings it back when the server
    // still answers.
    void LoseLink(bool serverAnswers)
    {
        fake.serverConnected = 0;
        fake.connectResult = serverAnswers ? 6 : -1;
        fake.onCall = [this](const std::string& call) {
            if (call.rfind("CncConnectServer", 0) == 0 && fake.connectResult == 6)
                fake.serverConnected = 1;
        };
    }
};
}  // namespace

TEST_F(StopDelivery, AStopIsSentAgainOnceTheClosedLinkIsOpenedAgain)
{
    const Calls trackingStop = {"CncStopTracking()"};
    const Calls stepStop = {"CncStopJog(1)"};
    const Calls jobStop = {"CncPauseJob()", "CncReset()"};
    struct Case {
        const char* what;
        bool stepJog;
        int pressCode;  // 0: none
        int releaseCode;
        double releaseValue;
        const Calls& stop;
    } cases[] = {
        {"tracking release", false, 1011, 1011, 0.0, trackingStop},
        {"step release", true, 1011, 1011, 0.0, stepStop},
        {"Stop button", false, 0, 1004, 1.0, jobStop},
    };
    // Linked: the plug-in counted the link open (it drops it first, and the
    // host hears of both); else the library was bound with no link yet.
    for (const Case& c : cases) {
        for (bool linked : {false, true}) {
            for (bool serverAnswers : {true, false}) {
                SCOPED_TRACE(std::string(c.what) + (linked ? ", linked" : ", bound only") +
                             (serverAnswers ? ", server answers" : ", server gone"));
                TearDown();
                SetUp();
                if (linked)
                    Connect();
                else
                    Bind();
                Press(1027, c.stepJog ? 1.0 : 0.0);
                if (c.pressCode)
                    Press(c.pressCode);
                LoseLink(serverAnswers);
                const uint32_t session = Inner().link.Session();
                ClearLogs();
                Press(c.releaseCode, c.releaseValue);

                Calls expected = c.stop;
                if (linked)
                    expected.push_back("CncDisConnectServer()");
                expected.push_back("CncConnectServer()");
                if (serverAnswers)
                    expected.insert(expected.end(), c.stop.begin(), c.stop.end());
                EXPECT_EQ(expected, fake.calls);

                std::vector<double> notices;
                if (linked)
                    notices.push_back(1.0);
                if (serverAnswers)
                    notices.push_back(2.0);
                EXPECT_EQ(notices, LinkNotices());
                EXPECT_EQ(serverAnswers, Inner().link.Connected());
                EXPECT_EQ(session + (serverAnswers ? 1u : 0u), Inner().link.Session());
                std::vector<std::string> texts;
                // The library had no link as the stop went out, and none
                // could be opened to send it again.
                if (!serverAnswers)
                    texts.push_back(kStopNotSent);
                EXPECT_EQ(texts, StatusTexts());
                fake.onCall = nullptr;
            }
        }
    }
}

namespace {
// How the library answers one attempt at a stop's first call: its result, how
// long it took by the seam's clock, and whether its link stood afterwards.
struct Attempt {
    int32_t result;
    uint64_t tookMs;
    bool linkAfter;
};
}  // namespace

// A stop counts as not sent only when the library had no link as it went
// out: it said so just before, or the call failed within 0.4 s. A call that
// failed later may have reached the controller; one that a controller with a
// link refused was heard; a re-send that goes out over the reopened link
// counts as sent.
TEST_F(StopDelivery, AStopCountsAsNotSentOnlyWhenTheLibraryHadNoLinkAsItWentOut)
{
    const struct {
        const char* what;
        bool stepJog;
        int releaseCode;
        double releaseValue;
        const char* first;  // the call that decides
    } stops[] = {
        {"tracking release", false, 1011, 0.0, "CncStopTracking()"},
        {"step release", true, 1011, 0.0, "CncStopJog(1)"},
        {"Stop button", false, 1004, 1.0, "CncPauseJob()"},
    };
    const struct {
        const char* what;
        bool linkBefore;  // what the link question just before the stop answers
        Attempt first;
        bool reopens;  // a connect afterwards brings the link back
        Attempt again;
        std::vector<std::string> texts;
    } cases[] = {
        {"the library said it had no link", false, {-1, 0, false}, false, {}, {kStopNotSent}},
        {"it failed at once", true, {-1, 0, false}, false, {}, {kStopNotSent}},
        {"it failed just within the limit", true, {-1, 399, false}, false, {}, {kStopNotSent}},
        {"it failed at the limit", true, {-1, 400, false}, false, {}, {kStopSent}},
        {"it failed after the library's time-out", true, {-1, 500, false}, false, {}, {kStopSent}},
        {"it went out and the link closed", true, {0, 0, false}, false, {}, {kStopSent}},
        {"a controller with a link refused it", true, {1, 0, true}, false, {}, {}},
        {"a failure over a link that stands", true, {-1, 0, true}, false, {}, {}},
        {"the re-send went out", true, {-1, 0, false}, true, {0, 0, true}, {}},
        {"the re-send after no link went out", false, {-1, 0, false}, true, {0, 0, true}, {}},
        {"the re-send failed at once too", true, {-1, 0, false}, true, {-1, 0, false}, {kStopNotSent}},
        {"the re-send failed at once after one that may have gone", true, {-1, 500, false}, true, {-1, 0, false},
         {kStopSent}},
        {"the re-send went out and its link closed", true, {-1, 0, false}, true, {0, 0, false}, {kStopSent}},
    };
    for (const auto& stop : stops) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(stop.what) + ": " + c.what);
            TearDown();
            SetUp();
            Connect();
            Press(1027, stop.stepJog ? 1.0 : 0.0);
            if (stop.releaseCode != 1004)
                Press(stop.releaseCode);
            fake.serverConnected = c.linkBefore ? 1 : 0;
            fake.connectResult = c.reopens ? kServerLinked : 0;
            int attempts = 0;
            fake.onCall = [&](const std::string& call) {
                fake.commandResult = 0;
                if (call == "CncConnectServer()" && c.reopens)
                    fake.serverConnected = 1;
                if (call != stop.first)
                    return;
                const Attempt& attempt = attempts++ == 0 ? c.first : c.again;
                fake.commandResult = attempt.result;
                ui.nowMs += attempt.tookMs;
                fake.serverConnected = attempt.linkAfter ? 1 : 0;
            };
            ClearLogs();
            Press(stop.releaseCode, stop.releaseValue);
            fake.onCall = nullptr;

            const bool stood = c.first.linkAfter && c.linkBefore;
            EXPECT_EQ(!stood && c.reopens ? 2 : 1, attempts) << "sent, and sent again over a reopened link";
            EXPECT_EQ(c.texts, StatusTexts());
        }
    }
}

// Stop pauses, then resets: the pause tells whether it went out.
TEST_F(StopDelivery, ForStopThePauseDecides)
{
    for (bool pauseWent : {true, false}) {
        SCOPED_TRACE(pauseWent ? "the pause went out" : "the pause failed at once");
        TearDown();
        SetUp();
        Connect();
        fake.connectResult = 0;
        fake.onCall = [&](const std::string& call) {
            const bool pause = call == "CncPauseJob()";
            fake.commandResult = pause == pauseWent ? 0 : -1;
            if (pause)
                fake.serverConnected = 0;
        };
        ClearLogs();
        Press(1004);
        fake.onCall = nullptr;
        EXPECT_EQ((Calls{"CncPauseJob()", "CncReset()", "CncDisConnectServer()", "CncConnectServer()"}), fake.calls);
        EXPECT_EQ(std::vector<std::string>{pauseWent ? kStopSent : kStopNotSent}, StatusTexts());
    }
}

TEST_F(StopDelivery, OverALinkThatIsUpAStopIsSentOnce)
{
    Connect();
    Press(1011);
    ClearLogs();
    Press(1011, 0.0);
    Press(1004);
    EXPECT_EQ((Calls{"CncStopTracking()", "CncPauseJob()", "CncReset()"}), fake.calls);
    EXPECT_TRUE(host.requests.empty());
}

// With no library there is nothing to send a stop through; the machinist
// reads that it did not go out.
TEST_F(StopDelivery, WithoutTheLibraryAStopSaysThatItWasNotSent)
{
    for (int code : {1011, 1004}) {
        SCOPED_TRACE(code);
        ClearLogs();
        Press(code, code == 1004 ? 1.0 : 0.0);
        EXPECT_TRUE(fake.calls.empty());
        EXPECT_EQ(std::vector<std::string>{kNoLink}, StatusTexts());
    }
}

TEST_F(StopDelivery, AtUnloadAHeldAxisIsStoppedAgainOverAQuietlyReopenedLink)
{
    for (bool serverAnswers : {true, false}) {
        SCOPED_TRACE(serverAnswers ? "server answers" : "server gone");
        TearDown();
        SetUp();
        Connect();
        Press(1009);
        Press(1013);
        LoseLink(serverAnswers);
        fake.logQueries = true;
        ClearLogs();
        korvex.reset();

        Calls expected = {"CncStopTracking()", "CncIsServerConnected()", "CncConnectServer()"};
        if (serverAnswers)
            expected.insert(expected.end(), {"CncIsServerConnected()", "CncStopTracking()"});
        EXPECT_EQ(expected, fake.calls) << "no tool read, no further check";
        EXPECT_TRUE(LinkNotices().empty());
        EXPECT_TRUE(StatusTexts().empty());
        fake.onCall = nullptr;
    }
}
