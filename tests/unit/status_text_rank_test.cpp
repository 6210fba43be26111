// The status control's texts by rank: one shown unasked replaces only a text
// of its own rank or a lower one, a command's own text replaces any, and a
// part takes back only its own text while it is still shown. The lag of a
// slow controller's readouts is said, ranked and taken back.
#include <string>
#include <vector>

#include "tests/support/korvex_fixture.h"

namespace {
const char kLagPrefix[] = "The controller answers slowly: some readouts lag by up to ";
// The host's timer polls again this long after each poll returns.
constexpr uint64_t kHostGapMs = 50;

class StatusTextRank : public KorvexFixture {
protected:
    void SetUp() override
    {
        KorvexFixture::SetUp();
        Register({CodeStatusText});
    }

    bool Unasked(StatusRank rank, const char* text) { return Inner().panel.ShowUnasked(rank, wxString(text)); }

    // Polls as the host's timer does, each call taking `callMs`, until
    // `done` says so or `polls` have passed; the texts shown meanwhile.
    template <typename Done>
    std::vector<std::string> PollUntil(uint64_t callMs, int polls, Done done)
    {
        fake.onCall = [this, callMs](const std::string&) { ui.nowMs += callMs; };
        host.Clear();
        for (int poll = 0; poll < polls && !done(StatusTexts()); ++poll) {
            Inner().poll.Poll();
            ui.nowMs += kHostGapMs;
        }
        fake.onCall = nullptr;
        return StatusTexts();
    }

    static bool IsLag(const std::string& text) { return text.rfind(kLagPrefix, 0) == 0; }
    static int LagFigure(const std::string& text) { return std::stoi(text.substr(sizeof kLagPrefix - 1)); }
};

const StatusRank kRanks[] = {StatusRank::StateMonitor, StatusRank::Lag, StatusRank::NotHomed,
                             StatusRank::SafetyMoveLeg};
}  // namespace

TEST_F(StatusTextRank, AnUnaskedTextReplacesOnlyItsOwnRankOrALowerOne)
{
    for (const StatusRank shown : kRanks) {
        for (const StatusRank next : kRanks) {
            SCOPED_TRACE(std::to_string(int(shown)) + " then " + std::to_string(int(next)));
            Inner().panel.ShowMessage(wxEmptyString);
            ASSERT_TRUE(Unasked(shown, "first"));
            ClearLogs();
            const bool replaced = next <= shown;
            EXPECT_EQ(replaced, Unasked(next, "second"));
            EXPECT_EQ(replaced ? std::vector<std::string>{"second"} : std::vector<std::string>{}, StatusTexts());
        }
        // A command's own text replaces any, and counts as none of the ranks.
        ClearLogs();
        ASSERT_TRUE(Unasked(shown, "first"));
        Inner().panel.ShowMessage(wxS("pressed"));
        EXPECT_TRUE(Unasked(StatusRank::SafetyMoveLeg, "leg"));
        EXPECT_EQ((std::vector<std::string>{"first", "pressed", "leg"}), StatusTexts());
    }
    // Every text shown unasked follows an empty status.
    for (const StatusRank rank : kRanks) {
        Inner().panel.ShowMessage(wxEmptyString);
        EXPECT_TRUE(Unasked(rank, "text"));
    }
}

TEST_F(StatusTextRank, APartTakesBackOnlyItsOwnTextWhileItIsStillShown)
{
    ASSERT_TRUE(Unasked(StatusRank::Lag, "lag"));
    ClearLogs();
    Inner().panel.ClearOwn(wxS("another"));
    EXPECT_TRUE(StatusTexts().empty());
    Inner().panel.ClearOwn(wxS("lag"));
    EXPECT_EQ(std::vector<std::string>{""}, StatusTexts());
    ClearLogs();
    Inner().panel.ClearOwn(wxS("lag"));
    EXPECT_TRUE(StatusTexts().empty()) << "already gone";

    // Once cleared, the status ranks as empty.
    EXPECT_TRUE(Unasked(StatusRank::SafetyMoveLeg, "leg"));
}

TEST_F(StatusTextRank, NotHomedLeavesAStateTextStandingAndFollowsAnyOther)
{
    Register({CodeHomeAll});
    fake.allHomed = 1;
    Connect();
    const struct {
        const char* name;
        int32_t state;  // 3 shows its text first
        std::vector<std::string> texts;
    } cases[] = {
        {"a state text shown", 3, {"Drives not enabled: reset needed"}},
        {"no state text", 2, {"Not homed."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake.allHomed = 1;
        fake.state = 2;
        Inner().poll.Poll();
        Inner().panel.ShowMessage(wxEmptyString);
        fake.state = c.state;
        fake.stateText[3] = "Drives not enabled: reset needed";
        fake.allHomed = 0;
        ClearLogs();
        Inner().poll.Poll();
        EXPECT_EQ(c.texts, StatusTexts());
    }
}

TEST_F(StatusTextRank, TheLagIsSaidAsItGrowsRankedBelowTheStateAndTakenBackOnce)
{
    const auto lagShown = [](const std::vector<std::string>& texts) { return !texts.empty() && IsLag(texts.back()); };
    Connect();
    ASSERT_TRUE(PollUntil(0, 3, [](const std::vector<std::string>&) { return false; }).empty());

    // At 100 ms a call a whole cycle takes about a minute: the text comes
    // once the oldest value shown is over 10 s old, and again each time the
    // rounded figure grows.
    std::vector<std::string> texts = PollUntil(100, 400, [](const std::vector<std::string>& shown) {
        return shown.size() >= 3;
    });
    ASSERT_EQ(3u, texts.size());
    for (size_t at = 0; at < texts.size(); ++at) {
        ASSERT_TRUE(IsLag(texts[at])) << texts[at];
        EXPECT_EQ(" s.", texts[at].substr(texts[at].size() - 3));
        if (at == 0)
            EXPECT_EQ(11, LagFigure(texts[at]));
        else
            EXPECT_EQ(LagFigure(texts[at - 1]) + 1, LagFigure(texts[at]));
    }

    // Prompt again: taken back once, when the readouts have caught up.
    texts = PollUntil(0, 20, [](const std::vector<std::string>&) { return false; });
    EXPECT_EQ(std::vector<std::string>{""}, texts);

    // Slow again, then a fault: the state's text stands, the lag is not
    // said over it, and not taken back from under it.
    ASSERT_TRUE(lagShown(PollUntil(100, 400, lagShown)));
    fake.state = 3;
    fake.stateText[3] = "Emergency stop";
    texts = PollUntil(100, 200, [](const std::vector<std::string>& shown) { return shown.size() >= 2; });
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ("Emergency stop", texts.front());
    EXPECT_EQ(1u, texts.size()) << "nothing after the state's text";
    texts = PollUntil(0, 20, [](const std::vector<std::string>&) { return false; });
    EXPECT_TRUE(texts.empty());
}

TEST_F(StatusTextRank, AWorkPositionOlderThanTwoSecondsIsSaidToo)
{
    Connect();
    // At 400 ms a call a poll and its rest take over 3 s: in the rest the
    // position shown is older than 2 s, long before any value is 10 s old.
    const uint64_t slowFrom = ui.nowMs;
    const std::vector<std::string> texts =
        PollUntil(400, 100, [](const std::vector<std::string>& shown) { return !shown.empty(); });
    ASSERT_EQ(1u, texts.size());
    ASSERT_TRUE(IsLag(texts[0])) << texts[0];
    EXPECT_LE(LagFigure(texts[0]), 4);
    EXPECT_LT(ui.nowMs - slowFrom, 5000u);
}
