// The controller library as it may be found on a machine: not a library at
// all, or replaced by another build while the controller is away.
#include <cstring>

#include <wx/filefn.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "tests/support/counting_log.h"
#include "tests/support/korvex_fixture.h"

namespace {

// A folder of its own for cncapi.dll, so that a test may replace the file.
class ControllerFolder {
public:
    ControllerFolder()
    {
        dir = wxFileName::CreateTempFileName("korvex-controller");
        wxRemoveFile(dir);
        wxMkdir(dir);
    }
    ~ControllerFolder()
    {
        Remove();
        wxRmdir(dir);
    }
    // A new file each time: a library the process may still map is never
    // written over in place.
    void Install(const std::string& sourceDir)
    {
        Remove();
        wxCopyFile(wxString::FromUTF8(sourceDir) + "/cncapi.dll", File());
    }
    void InstallText(const char* text)
    {
        Remove();
        wxFile(File(), wxFile::write).Write(text, std::strlen(text));
    }
    wxString File() const { return dir + "/cncapi.dll"; }
    void Remove()
    {
        if (wxFileExists(File()))
            wxRemoveFile(File());
    }
    wxString dir;
};

class ControllerLibraryFaults : public KorvexFixture {
protected:
    void SetUp() override
    {
        KorvexFixture::SetUp();
        Inner().link.Initialise(folder.dir);
        processes.running = true;
    }
    int LinkNotifications(double value) const
    {
        int count = 0;
        for (const RecordedRequest& r : host.Notifications(NotifyConnection))
            count += r.value == value;
        return count;
    }
    void Polls(int count)
    {
        for (int poll = 0; poll < count; ++poll)
            Inner().poll.Poll();
    }
    // Puts one way of not being a usable library into the folder.
    void InstallFault(int fault)
    {
        switch (fault) {
        case 0: folder.Remove(); break;
        case 1: folder.InstallText("this is not a shared library\n"); break;
        default: folder.Install(IncompleteControllerDirectory()); break;
        }
    }
    ControllerFolder folder;
    wxLogNull quiet;
};

const char* const kFaults[] = {"no file", "not a library", "an entry point missing"};

}  // namespace

TEST_F(ControllerLibraryFaults, FileThatIsNoLibraryNeverLinks)
{
    folder.InstallText("this is not a shared library\n");
    EXPECT_FALSE(Inner().link.LoadApi());
    for (int poll = 0; poll < 8; ++poll)
        Inner().poll.Poll();
    EXPECT_FALSE(Inner().link.Connected());
    EXPECT_EQ(nullptr, Inner().link.Cnc());
    EXPECT_TRUE(host.requests.empty());
}

TEST_F(ControllerLibraryFaults, AnotherBuildBetweenTwoConnections)
{
    folder.Install(FakeControllerDirectory());
    for (int poll = 0; poll < 5; ++poll)
        Inner().poll.Poll();
    ASSERT_TRUE(Inner().link.Connected());

    processes.running = false;
    Inner().poll.Poll();
    ASSERT_EQ(nullptr, Inner().link.Cnc());

    // A build that lacks an entry point: every attempt fails, nothing binds.
    folder.Install(IncompleteControllerDirectory());
    processes.running = true;
    for (int poll = 0; poll < 8; ++poll)
        Inner().poll.Poll();
    EXPECT_FALSE(Inner().link.Connected());
    EXPECT_EQ(nullptr, Inner().link.Cnc());

    // A complete build again: the next attempt links.
    folder.Install(FakeControllerDirectory());
    Inner().poll.Poll();
    EXPECT_TRUE(Inner().link.Connected());
    EXPECT_EQ(2, LinkNotifications(2.0));
    EXPECT_EQ(1, LinkNotifications(1.0));
}

// While the controller runs every poll tries to bind the library again; the
// loader reports the first failure only, until the controller goes away.
TEST_F(ControllerLibraryFaults, OneLoaderReportPerEpisode)
{
    for (int fault = 0; fault < 3; ++fault) {
        SCOPED_TRACE(kFaults[fault]);
        MakeKorvex();
        Inner().link.Initialise(folder.dir);
        InstallFault(fault);
        CountingLog log;
        processes.running = true;
        Polls(20);
        EXPECT_EQ(1, log.errors);
        EXPECT_FALSE(Inner().link.Connected());

        processes.running = false;
        Polls(3);
        EXPECT_EQ(1, log.errors);
        processes.running = true;
        Polls(20);
        EXPECT_EQ(2, log.errors) << "the controller came back: a new episode";
        EXPECT_TRUE(host.requests.empty());
    }
}

TEST_F(ControllerLibraryFaults, ABindThatSucceedsEndsTheEpisode)
{
    CountingLog log;
    processes.running = true;
    Polls(10);
    ASSERT_EQ(1, log.errors);

    folder.Install(FakeControllerDirectory());
    ASSERT_TRUE(Inner().link.LoadApi());
    Inner().link.UnloadApi();
    folder.Remove();
    Polls(10);
    EXPECT_EQ(2, log.errors);

    // After a link that opened and dropped, the first failure reports again.
    folder.Install(FakeControllerDirectory());
    Inner().poll.Poll();
    ASSERT_TRUE(Inner().link.Connected());
    processes.running = false;
    Inner().poll.Poll();
    folder.Remove();
    processes.running = true;
    Polls(10);
    EXPECT_EQ(3, log.errors);
}
