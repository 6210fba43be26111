// Which feature acts at which of the link's moments, and on which side of the
// host's notice of the link: the order that the host and the controller see.
#include <algorithm>
#include <string>

#include "controller/cnc_vocabulary.h"
#include "tests/support/korvex_fixture.h"

namespace {
class ControllerLinkMoments : public KorvexFixture {
protected:
    void SetUp() override
    {
        KorvexFixture::SetUp();
        Connect();
        ClearLogs();
    }
    void TearDown() override
    {
        host.onRequest = nullptr;
        KorvexFixture::TearDown();
    }

    // Runs `atNotice` inside the host's notices of the link.
    void AtTheLinkNotice(std::function<void()> atNotice)
    {
        host.onRequest = [atNotice](const RecordedRequest& request) {
            if (request.op == NotifyOp && request.intValue == NotifyConnection)
                atNotice();
        };
    }

    bool Called(const std::string& call) const
    {
        return std::find(fake.calls.begin(), fake.calls.end(), call) != fake.calls.end();
    }

    bool Jogging() const
    {
        const auto& velocity = Inner().jog.JogVelocity();
        return std::any_of(std::begin(velocity), std::end(velocity), [](double v) { return v != 0.0; });
    }

    // A tracking jog of X pressed and released: sent since the link opened.
    void JogSentAndReleased()
    {
        Press(CodeJogFirst);
        Press(CodeJogFirst, 0.0);
        ASSERT_FALSE(Jogging());
    }
};
}  // namespace

// Opened: before the host hears of the link, motion that nobody holds is
// stopped. Told: after it, the tool table is read.
TEST_F(ControllerLinkMoments, OpenedStopsUnheldMotionBeforeTheNoticeAndTheToolsAreReadAfterIt)
{
    JogSentAndReleased();
    Inner().link.DropLink();
    fake.state = CncState::Tracking;
    ClearLogs();
    bool stoppedBefore = false, toolsReadBefore = true;
    AtTheLinkNotice([&] {
        stoppedBefore = Called("CncStopTracking()");
        toolsReadBefore = Called("CncGetToolData(0)");
    });
    ASSERT_TRUE(Inner().link.OpenLink(LinkOpener::Machinist));
    EXPECT_TRUE(stoppedBefore) << "the link's opening stops the jog that may have run on unheard";
    EXPECT_FALSE(toolsReadBefore) << "the tool table is read once the host has been told";
    EXPECT_TRUE(Called("CncGetToolData(98)"));
}

// Closing: before the host hears the link has dropped, a running safety move
// halts. Dropped: after it, the held axes are forgotten.
TEST_F(ControllerLinkMoments, ClosingHaltsTheSafetyMoveBeforeTheNoticeAndDroppedForgetsHeldAxesAfterIt)
{
    Press(CodeJogFirst);
    ASSERT_TRUE(Jogging());
    const ResumeSafetyMove::RunningMark running(Inner().safetyMove);
    bool haltedBefore = false, jogHeldAtNotice = false;
    AtTheLinkNotice([&] {
        haltedBefore = Inner().safetyMove.Halted();
        jogHeldAtNotice = Jogging();
    });
    ASSERT_TRUE(Inner().link.DropLink());
    EXPECT_TRUE(haltedBefore) << "the safety move halts as the link closes";
    EXPECT_TRUE(jogHeldAtNotice) << "the held axes are forgotten only once the link has dropped";
    EXPECT_FALSE(Jogging());
}

// The controller gone, with no link standing: what was sent before went with
// it, so the next link stops nothing. A drop alone keeps it, as the first
// test shows.
TEST_F(ControllerLinkMoments, ControllerGoneForgetsWhatWasSentWhereADropDoesNot)
{
    JogSentAndReleased();
    Inner().link.DropLink();
    processes.running = false;
    Inner().link.CheckConnection();
    processes.running = true;
    fake.state = CncState::Tracking;
    ClearLogs();
    ASSERT_TRUE(Inner().link.OpenLink(LinkOpener::Machinist));
    EXPECT_FALSE(Called("CncStopTracking()"));
    EXPECT_TRUE(Called("CncGetToolData(98)"));
}
