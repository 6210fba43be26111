#include "tests/support/korvex_fixture.h"

#include <cstdio>

#include <hostcore/parts.h>

#include "host/host_text.h"

void KorvexFixture::SetUp()
{
    fake.Reset();
    Parts::Get().Reset();
    base = std::make_unique<KTPluginBase>(host.context, &RecordingHost::Callback);
    pluginBase = base.get();
    MakeKorvex();
    SetUi(&ui);
}

void KorvexFixture::MakeKorvex()
{
    korvex = std::make_unique<Korvex>();
    Inner().link.Initialise(wxString::FromUTF8(FakeControllerDirectory()));
    Inner().link.WatchProcesses(processes);
}

void KorvexFixture::TearDown()
{
    korvex.reset();
    pluginBase = nullptr;
    base.reset();
    SetUi(nullptr);
    Parts::Get().Reset();
}

void KorvexFixture::Bind()
{
    ASSERT_TRUE(Inner().link.LoadApi());
}

void KorvexFixture::Register(std::initializer_list<int> codes)
{
    for (int code : codes)
        ASSERT_EQ(0, korvex->OnNotify(EventRegister, code));
}

void KorvexFixture::Connect()
{
    processes.running = true;
    for (int poll = 0; poll < 5; ++poll)
        Inner().poll.Poll();
    ASSERT_TRUE(Inner().link.Connected());
}

void KorvexFixture::FillControllersToolTable()
{
    for (int number = 0; number < kCncToolCount; ++number) {
        CncToolRecord& tool = fake.tools[number];
        tool.number = number;
        std::snprintf(tool.description, sizeof tool.description, "T%d", number);
        tool.diameter = number * 0.5;
    }
}

void KorvexFixture::ReadToolTable()
{
    const CncApi* cnc = Inner().link.Cnc();
    ASSERT_TRUE(cnc);
    Inner().toolSync.ReadTable(*cnc, [] { return false; });
    fake.calls.clear();
}

void KorvexFixture::ReadyForCommands()
{
    fake.logQueries = false;
    Register({CodeStatusText});
    host.strings[u"MDIText"] = u"G0 X1";
    korvex->OnNotify(EventEnable, 1.0);
}

void KorvexFixture::ClearLogs()
{
    host.Clear();
    fake.calls.clear();
}

std::vector<std::string> KorvexFixture::StatusTexts() const
{
    std::vector<std::string> texts;
    for (const RecordedRequest& request : host.WithOp(SetStringOp)) {
        // Texts reach a control through the host's string store.
        EXPECT_EQ(u"stringData", request.name);
        texts.push_back(FromHostText(request.text).ToStdString(wxConvUTF8));
    }
    return texts;
}

std::vector<double> KorvexFixture::LinkNotices() const
{
    std::vector<double> notices;
    for (const RecordedRequest& request : host.Notifications(NotifyConnection))
        notices.push_back(request.value);
    return notices;
}
