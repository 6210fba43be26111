// A stop over a link that the controller's library closed after a call timed
// out: the jog release and the Stop button go out whatever the link's state,
// then the link is opened again the way the supervisor opens it and the stop
// sent once more, so that no axis runs on unheard. At unload the same happens
// without a word to the host, which is letting go.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/korvex_fixture.h"

namespace {
const char kNoLink[] = "No link to the controller: command not sent.";
const char kStopSent[] = "Stop sent, but the link to the controller is down: check that the machine has stopped.";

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
                // The stop went out, but no link confirms that it arrived.
                if (!serverAnswers)
                    texts.push_back(kStopSent);
                EXPECT_EQ(texts, StatusTexts());
                fake.onCall = nullptr;
            }
        }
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
