// Binding the controller library: all 48 entry points or nothing.
#include <gtest/gtest.h>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <cstdio>
#include <string>

#include "controller/cnc_api.h"
#include "tests/support/fake_controller_library.h"

namespace {

// Collects what the toolkit's log receives.
class CapturingLog : public wxLog {
public:
    std::vector<wxString> messages;

protected:
    void DoLogRecord(wxLogLevel, const wxString& msg, const wxLogRecordInfo&) override { messages.push_back(msg); }
};

// A private copy of a controller library, so a test may remove the file.
class LibraryCopy {
public:
    explicit LibraryCopy(const std::string& sourceDir)
    {
        dir = wxFileName::CreateTempFileName("korvex-binding");
        wxRemoveFile(dir);
        wxMkdir(dir);
        wxCopyFile(wxString::FromUTF8(sourceDir) + "/cncapi.dll", File());
    }
    ~LibraryCopy()
    {
        if (wxFileExists(File()))
            wxRemoveFile(File());
        wxRmdir(dir);
    }
    wxString File() const { return dir + "/cncapi.dll"; }
    wxString dir;
};

}  // namespace

TEST(CncBinding, BindsAllEntryPoints)
{
    CncBinding binding;
    EXPECT_EQ(nullptr, binding.Bound());
    ASSERT_TRUE(binding.LoadApi(wxString::FromUTF8(FakeControllerDirectory())));
    const CncApi* api = binding.Bound();
    ASSERT_NE(nullptr, api);
    const void* const* entries = reinterpret_cast<const void* const*>(api);
    for (int i = 0; i < kCncEntryPointCount; ++i)
        EXPECT_NE(nullptr, entries[i]) << i;
    EXPECT_EQ(2, api->CncGetState());
    binding.Unload();
    EXPECT_EQ(nullptr, binding.Bound());
}

TEST(CncBinding, MissingFileFailsAndTheLoaderSaysWhy)
{
    CapturingLog* log = new CapturingLog;
    wxLog* previous = wxLog::SetActiveTarget(log);
    CncBinding binding;
    EXPECT_FALSE(binding.LoadApi(wxS("/nonexistent/korvex")));
    wxLog::SetActiveTarget(previous);
    EXPECT_EQ(nullptr, binding.Bound());
    ASSERT_FALSE(log->messages.empty());
    EXPECT_NE(wxNOT_FOUND, log->messages[0].Find(CncBinding::LibraryPath(wxS("/nonexistent/korvex"))));
    delete log;
}

TEST(CncBinding, MissingEntryPointLeavesNothingBoundAndRetriesTheFile)
{
    wxLogNull quiet;
    LibraryCopy copy(IncompleteControllerDirectory());
    CncBinding binding;
    EXPECT_FALSE(binding.LoadApi(copy.dir));
    EXPECT_EQ(nullptr, binding.Bound());

    // Next attempt loads the file afresh: a complete library now binds.
    wxCopyFile(wxString::FromUTF8(FakeControllerDirectory()) + "/cncapi.dll", copy.File(), true);
    EXPECT_TRUE(binding.LoadApi(copy.dir));
    EXPECT_NE(nullptr, binding.Bound());
}

TEST(CncBinding, LoadedLibraryIsNotLoadedAgain)
{
    LibraryCopy copy(FakeControllerDirectory());
    CncBinding binding;
    ASSERT_TRUE(binding.LoadApi(copy.dir));
#if defined(_WIN32)
    // Windows keeps a loaded library's file from being removed, not from being moved away.
    const wxString moved = copy.dir + "/moved.dll";
    ASSERT_TRUE(wxRenameFile(copy.File(), moved));
#else
    wxRemoveFile(copy.File());
#endif
    EXPECT_TRUE(binding.LoadApi(copy.dir));
    EXPECT_TRUE(binding.LoadApi(wxS("/nonexistent")));
    EXPECT_NE(nullptr, binding.Bound());
#if defined(_WIN32)
    binding.Unload();
    wxRenameFile(moved, copy.File());
#endif
}

TEST(CncBinding, PathIsAPlainConcatenation)
{
#if defined(_WIN32)
    EXPECT_EQ(wxS("C:\\cnc\\cncapi.dll"), CncBinding::LibraryPath(wxS("C:\\cnc")));
    EXPECT_EQ(wxS("C:\\cnc\\\\cncapi.dll"), CncBinding::LibraryPath(wxS("C:\\cnc\\")));
    EXPECT_EQ(wxS("C:/cnc\\cncapi.dll"), CncBinding::LibraryPath(wxS("C:/cnc")));
    EXPECT_EQ(wxS("\\cncapi.dll"), CncBinding::LibraryPath(wxS("")));
#else
    EXPECT_EQ(wxS("/opt/cnc/cncapi.dll"), CncBinding::LibraryPath(wxS("/opt/cnc")));
    EXPECT_EQ(wxS("/opt/cnc//cncapi.dll"), CncBinding::LibraryPath(wxS("/opt/cnc/")));
    EXPECT_EQ(wxS("/cncapi.dll"), CncBinding::LibraryPath(wxS("")));
#endif
}

TEST(CncBinding, EachNewBindingCountsAsANewSession)
{
    wxLogNull quiet;
    const wxString directory = wxString::FromUTF8(FakeControllerDirectory());
    CncBinding binding;
    const uint32_t unbound = binding.Generation();
    ASSERT_TRUE(binding.LoadApi(directory));
    const uint32_t first = binding.Generation();
    EXPECT_NE(unbound, first);
    ASSERT_TRUE(binding.LoadApi(directory));
    EXPECT_EQ(first, binding.Generation()) << "a library already loaded is the same session";

    binding.Unload();
    EXPECT_FALSE(binding.LoadApi(wxString::FromUTF8(IncompleteControllerDirectory())));
    ASSERT_TRUE(binding.LoadApi(directory));
    const uint32_t second = binding.Generation();
    EXPECT_NE(first, second) << "the same file bound again is a new session";
    binding.Unload();
    EXPECT_FALSE(binding.LoadApi(wxString::FromUTF8(IncompleteControllerDirectory())));
    EXPECT_EQ(second, binding.Generation()) << "a failed binding starts none";
}
