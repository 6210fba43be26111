// A stop over a link that the controller's library closed after a call timed
// out: the jog release and the Stop button open the link again and send their
// stop once more, so that no axis runs on unheard.
#include <string>
#include <vector>

#include "tests/support/korvex_fixture.h"

namespace {
using Calls = std::vector<std::string>;

class StopDelivery : public KorvexFixture {
protected:
    void SetUp() override
    {
        KorvexFixture::SetUp();
        Bind();
        fake.logQueries = false;
    }

    void Notify(int code, double value) { korvex->OnNotify(EventCommandBase + code, value); }

    // The link goes down after the press; reopening it brings it back when
    // the server still answers.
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
    for (const Case& c : cases) {
        for (bool serverAnswers : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (serverAnswers ? ", server answers" : ", server gone"));
            Notify(1027, c.stepJog ? 1.0 : 0.0);
            if (c.pressCode)
                Notify(c.pressCode, 1.0);
            LoseLink(serverAnswers);
            fake.calls.clear();
            Notify(c.releaseCode, c.releaseValue);

            Calls expected = c.stop;
            expected.push_back("CncConnectServer()");
            if (serverAnswers)
                expected.insert(expected.end(), c.stop.begin(), c.stop.end());
            EXPECT_EQ(expected, fake.calls);
            fake.onCall = nullptr;
            fake.serverConnected = 1;
        }
    }
}

TEST_F(StopDelivery, OverALinkThatIsUpAStopIsSentOnce)
{
    Notify(1011, 1.0);
    fake.calls.clear();
    Notify(1011, 0.0);
    Notify(1004, 1.0);
    EXPECT_EQ((Calls{"CncStopTracking()", "CncPauseJob()", "CncReset()"}), fake.calls);
}
