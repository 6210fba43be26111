// Opening the link some polls after the controller appears, and dropping it
// when the controller goes.
#include <cstring>

#include <hostcore/parts.h>
#include "tests/support/korvex_fixture.h"

namespace {
class ConnectionSupervisor : public KorvexFixture {
protected:
    void SetUp() override
    {
        KorvexFixture::SetUp();
        FillControllersToolTable();
    }

    void Supervise(int polls)
    {
        for (int poll = 0; poll < polls; ++poll)
            Inner().link.CheckConnection();
    }

    void OpenLink()
    {
        processes.running = true;
        Supervise(5);
        ASSERT_TRUE(Inner().link.Connected());
        ClearLogs();
    }

    std::vector<std::string> ToolReads() const
    {
        std::vector<std::string> reads;
        for (int number = 0; number < kCncToolCount; ++number)
            reads.push_back("CncGetToolData(" + std::to_string(number) + ")");
        return reads;
    }
};
}  // namespace

TEST_F(ConnectionSupervisor, FourPollsPassThenOneAttemptOpensTheLink)
{
    processes.running = true;
    for (int poll = 1; poll <= 4; ++poll) {
        Inner().link.CheckConnection();
        EXPECT_TRUE(fake.calls.empty()) << poll;
        EXPECT_TRUE(host.requests.empty()) << poll;
        EXPECT_FALSE(Inner().link.Connected()) << poll;
    }

    Inner().link.CheckConnection();
    ASSERT_TRUE(Inner().link.Connected());
    std::vector<std::string> expected = {"CncConnectServer()", "CncIsServerConnected()"};
    const std::vector<std::string> reads = ToolReads();
    expected.insert(expected.end(), reads.begin(), reads.end());
    EXPECT_EQ(expected, fake.calls);
    EXPECT_EQ(std::vector<std::string>{"Notify(0,2)"}, host.Lines());
    for (int number = 0; number < kCncToolCount; ++number)
        EXPECT_EQ(0, std::memcmp(&fake.tools[number], &Inner().toolSync.CachedTool(number), sizeof(CncToolRecord)))
            << number;

    // While both processes run, the supervisor's own step makes no call on
    // an open link: the poll asks it once, after its cycle.
    ClearLogs();
    Supervise(10);
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_TRUE(host.requests.empty());
    EXPECT_TRUE(Inner().link.Connected());

    // A link that the controller's library has closed is dropped by the poll
    // that finds it so, with the library kept bound.
    fake.serverConnected = 0;
    Inner().poll.Poll();
    EXPECT_EQ("CncIsServerConnected()", fake.calls.end()[-2]);
    EXPECT_EQ("CncDisConnectServer()", fake.calls.back());
    EXPECT_EQ("Notify(0,1)", host.Lines().back());
    EXPECT_FALSE(Inner().link.Connected());
    EXPECT_NE(nullptr, Inner().link.Cnc());
}

TEST_F(ConnectionSupervisor, FailedAttemptsRepeatOnEveryPoll)
{
    struct Case {
        int32_t connectResult, serverConnected;
        std::vector<std::string> attempt;
    } cases[] = {
        {0, 1, {"CncConnectServer()"}},
        {1, 1, {"CncConnectServer()"}},
        {7, 1, {"CncConnectServer()"}},
        {6, 0, {"CncConnectServer()", "CncIsServerConnected()"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.connectResult * 10 + c.serverConnected);
        MakeKorvex();
        fake.connectResult = c.connectResult;
        fake.serverConnected = c.serverConnected;
        processes.running = true;
        Supervise(4);
        // A failed attempt keeps the count: the next poll attempts again.
        for (int attempt = 0; attempt < 4; ++attempt) {
            ClearLogs();
            Inner().link.CheckConnection();
            EXPECT_EQ(c.attempt, fake.calls) << attempt;
            EXPECT_FALSE(Inner().link.Connected());
            EXPECT_NE(nullptr, Inner().link.Cnc()) << "the library stays bound between attempts";
        }
        EXPECT_TRUE(host.requests.empty());
    }
}

TEST_F(ConnectionSupervisor, ControllerAbsentMakesNoAttemptAndRestartsTheCount)
{
    // Each count is seen by the polls it takes to attempt: four pass, the fifth attempts.
    Supervise(20);
    processes.running = true;
    Supervise(3);
    EXPECT_TRUE(fake.calls.empty()) << "the polls without the controller counted nothing";
    processes.running = false;
    Inner().link.CheckConnection();
    processes.running = true;
    Supervise(4);
    EXPECT_TRUE(fake.calls.empty()) << "the count starts again when the controller goes";
    EXPECT_TRUE(host.requests.empty());
    EXPECT_EQ(nullptr, Inner().link.Cnc());

    Inner().link.CheckConnection();
    EXPECT_TRUE(Inner().link.Connected());
}

TEST_F(ConnectionSupervisor, ControllerGoneDropsTheLinkOnceAndUnloadsTheLibrary)
{
    OpenLink();
    processes.running = false;
    std::vector<bool> connectedWhenTold;
    std::vector<size_t> callsWhenTold;
    host.onRequest = [&](const RecordedRequest&) {
        connectedWhenTold.push_back(Inner().link.Connected());
        callsWhenTold.push_back(fake.calls.size());
    };
    Supervise(3);

    EXPECT_EQ(std::vector<std::string>{"Notify(0,1)"}, host.Lines());
    EXPECT_EQ(std::vector<bool>{false}, connectedWhenTold);
    EXPECT_EQ(std::vector<size_t>{0}, callsWhenTold) << "the host hears of it before the server is let go";
    EXPECT_EQ(std::vector<std::string>{"CncDisConnectServer()"}, fake.calls);
    EXPECT_EQ(nullptr, Inner().link.Cnc());

    // The next link binds the library again, after the polls' count from
    // the start, and takes a fresh copy of the tools.
    host.onRequest = nullptr;
    fake.tools[0].diameter = 42.0;
    ClearLogs();
    processes.running = true;
    Supervise(4);
    EXPECT_TRUE(fake.calls.empty()) << "the count starts again when the controller goes";
    EXPECT_FALSE(Inner().link.Connected());
    OpenLink();
    EXPECT_NE(nullptr, Inner().link.Cnc());
    EXPECT_EQ(42.0, double(Inner().toolSync.CachedTool(0).diameter));
}

// A host may poll again, or press a button, inside the notification that the
// link is up, before the tool cache has been read. Those calls find the link
// still opening: the host and the controller see the same calls in the same
// order as without them, and the tool sizes survive.
// Polls inside it leave the link alone; Push tools passes the gate as any
// command does, and sends nothing from a cache not yet whole, saying so.
TEST_F(ConnectionSupervisor, HostCallsInsideTheLinkNotificationFindTheLinkStillOpening)
{
    // Host tool 1 was edited and not pushed yet: only a cache that is not
    // whole would make the controller's 0.5 look like news.
    Tools& tools = Parts::Get().GetTools();
    tools.List().Add(new RoundTool(1, wxS("Flat"), 6.0));
    tools.List().Add(new RoundTool(2, wxS("Ball"), 1.0));
    Inner().settings.autoMonitor = true;
    ASSERT_EQ(0, korvex->OnNotify(EventRegister, CodeStatusText));
    fake.state = 12;
    fake.pause.toolChange = 1;
    fake.currentTool = 5;
    ClearLogs();

    size_t callsBefore = 0, requestsBefore = 0, callsAfter = 0, requestsAfter = 0;
    host.onRequest = [&](const RecordedRequest& request) {
        if (request.op != NotifyOp || request.intValue != NotifyConnection)
            return;
        callsBefore = fake.calls.size();
        requestsBefore = host.requests.size();
        for (int poll = 0; poll < 3; ++poll)
            korvex->OnNotify(EventPoll, 0.0);
        Press(CodePushTools);
        callsAfter = fake.calls.size();
        requestsAfter = host.requests.size();
    };
    processes.running = true;
    Supervise(5);
    host.onRequest = nullptr;

    ASSERT_TRUE(Inner().link.Connected());
    EXPECT_FALSE(Inner().link.Opening());
    EXPECT_EQ(callsBefore + 2, callsAfter) << "only the gate's checks, before and after";
    EXPECT_EQ(requestsBefore + 2, requestsAfter) << "only the text";
    std::vector<std::string> expected = {"CncConnectServer()", "CncIsServerConnected()", "CncIsServerConnected()",
                                         "CncIsServerConnected()"};
    const std::vector<std::string> reads = ToolReads();
    expected.insert(expected.end(), reads.begin(), reads.end());
    EXPECT_EQ(expected, fake.calls);
    EXPECT_EQ((std::vector<std::string>{"Notify(0,2)",
                                        "SetString(stringData,The controller's tool table is still being read: "
                                        "tools not sent.)",
                                        "Notify(5,0)"}),
              host.Lines());

    // The polls after it run on a whole cache.
    for (int poll = 0; poll < 4; ++poll)
        Inner().poll.Poll();
    EXPECT_EQ(6.0, static_cast<RoundTool*>(tools.List()[0])->diameter.GetFloat(true));
    EXPECT_EQ(1.0, static_cast<RoundTool*>(tools.List()[1])->diameter.GetFloat(true));
    EXPECT_TRUE(Parts::Get().dirtyCalls.empty());
    const std::vector<RecordedRequest> texts = host.WithOp(SetStringOp);
    ASSERT_EQ(2u, texts.size());
    EXPECT_EQ("Load tool 5: T5", Narrow(texts[1].text));
}

TEST_F(ConnectionSupervisor, EveryLinkOpenedIsANewSession)
{
    OpenLink();
    const uint32_t first = Inner().link.Session();
    // What the host runs in the notification of the new link sees it counted.
    uint32_t seen = 0;
    host.onRequest = [&](const RecordedRequest&) { seen = Inner().link.Session(); };
    processes.running = false;
    Supervise(1);
    EXPECT_EQ(first, Inner().link.Session()) << "a dropped link opens no session";
    processes.running = true;
    Supervise(5);
    ASSERT_TRUE(Inner().link.Connected());
    EXPECT_EQ(first + 1, Inner().link.Session());
    EXPECT_EQ(first + 1, seen);
}
