// The controller library as it may be found on a machine: not a library at
// all, or replaced by another build while the controller is away.
#include <cstring>

#include <wx/filefn.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/log.h>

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
    wxString dir;

private:
    void Remove()
    {
        if (wxFileExists(File()))
            wxRemoveFile(File());
    }
};

class ControllerLibraryFaults : public KorvexTest {
protected:
    void SetUp() override
    {
        KorvexTest::SetUp();
        apiDirectory = folder.dir;
        processes.running = true;
    }
    int LinkNotifications(double value) const
    {
        int count = 0;
        for (const RecordedRequest& r : host.Notifications(NotifyConnection))
            count += r.value == value;
        return count;
    }
    ControllerFolder folder;
    wxLogNull quiet;
};

}  // namespace

TEST_F(ControllerLibraryFaults, FileThatIsNoLibraryNeverLinks)
{
    folder.InstallText("this is not a shared library\n");
    EXPECT_FALSE(korvex->LoadApi());
    for (int poll = 0; poll < 8; ++poll)
        korvex->Poll();
    EXPECT_FALSE(korvex->connected);
    EXPECT_EQ(nullptr, korvex->Cnc());
    EXPECT_TRUE(host.requests.empty());
}

TEST_F(ControllerLibraryFaults, AnotherBuildBetweenTwoConnections)
{
    folder.Install(FakeControllerDirectory());
    for (int poll = 0; poll < 5; ++poll)
        korvex->Poll();
    ASSERT_TRUE(korvex->connected);

    processes.running = false;
    korvex->Poll();
    ASSERT_EQ(nullptr, korvex->Cnc());

    // A build that lacks an entry point: every attempt fails, nothing binds.
    folder.Install(IncompleteControllerDirectory());
    processes.running = true;
    for (int poll = 0; poll < 8; ++poll)
        korvex->Poll();
    EXPECT_FALSE(korvex->connected);
    EXPECT_EQ(nullptr, korvex->Cnc());

    // A complete build again: the next attempt links.
    folder.Install(FakeControllerDirectory());
    korvex->Poll();
    EXPECT_TRUE(korvex->connected);
    EXPECT_EQ(2, LinkNotifications(2.0));
    EXPECT_EQ(1, LinkNotifications(1.0));
}
