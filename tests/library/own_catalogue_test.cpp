// The plug-in's own catalogue, found beside the built plug-in and added to
// the host's translations at DllInit, next to a host catalogue of its own.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/log.h>
#include <wx/translation.h>

#include "tests/support/fake_controller_library.h"
#include "tests/support/plugin_library.h"
#include "tests/support/recording_host.h"

namespace {

// Everything logged while it is the active target.
class LogRecorder : public wxLog {
public:
    LogRecorder() : previous(wxLog::SetActiveTarget(this)) {}
    ~LogRecorder() override { wxLog::SetActiveTarget(previous); }
    std::vector<wxString> messages;

protected:
    void DoLogRecord(wxLogLevel, const wxString& message, const wxLogRecordInfo&) override
    {
        messages.push_back(message);
    }

private:
    wxLog* previous;
};

class OwnCatalogue : public ::testing::Test {
protected:
    void SetUp() override { wxFileTranslationsLoader::AddCatalogLookupPathPrefix(TEST_CATALOG_DIR); }

    void TearDown() override
    {
        plugin.reset();
        wxTranslations::Set(nullptr);
    }

    // The host's translations in `language`, with its own catalogue or none.
    wxTranslations* HostTranslations(const char* language, bool withHostCatalogue)
    {
        auto* translations = new wxTranslations;
        wxTranslations::Set(translations);
        translations->SetLanguage(language);
        if (withHostCatalogue) {
            EXPECT_TRUE(translations->AddCatalog("host"));
        }
        return translations;
    }

    bool Init()
    {
        return plugin->DllInit(wxString::FromUTF8(FakeControllerDirectory()), host.context,
                               &RecordingHost::Callback, wxAppConsole::GetInstance());
    }

    static std::string Translated(const char* text) { return wxGetTranslation(text).ToStdString(wxConvUTF8); }

    RecordingHost host;
    std::unique_ptr<PluginLibrary> plugin = std::make_unique<PluginLibrary>();
};

}  // namespace

TEST_F(OwnCatalogue, DialogsFollowTheHostsLanguageWhereTheHostLacksTheirTexts)
{
    wxTranslations* translations = HostTranslations("de", false);
    ASSERT_TRUE(Init());
    EXPECT_TRUE(translations->IsLoaded("korvex"));
    EXPECT_EQ("Sicherheitsfahrt", Translated("Safety move"));
    EXPECT_EQ("Antriebe bereit.", Translated("Drives enabled."));
}

TEST_F(OwnCatalogue, TheCatalogueAddedLastWinsATextBothTranslate)
{
    // The host sets up its language before it loads plug-ins: the plug-in's
    // catalogue comes after the host's, and its translation is the one shown.
    HostTranslations("de", true);
    ASSERT_TRUE(Init());
    EXPECT_EQ("Sicherheitsfahrt", Translated("Safety move"));
    EXPECT_EQ("Auftrag ausgeben", Translated("Post job"));

    // A catalogue the host adds later comes first again.
    HostTranslations("de", false);
    ASSERT_TRUE(Init());
    wxTranslations::Get()->AddCatalog("host");
    EXPECT_EQ("Sicherheitsfahrt des Hosts", Translated("Safety move"));
}

TEST_F(OwnCatalogue, NothingHappensAndNothingIsSaidWithoutCatalogueOrTranslations)
{
    struct Case {
        const char* language;  // null: the host has no translations
    } cases[] = {{nullptr}, {"fr"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language ? c.language : "no translations");
        wxTranslations::Set(nullptr);
        if (c.language)
            HostTranslations(c.language, false);
        LogRecorder log;
        EXPECT_TRUE(Init());
        EXPECT_TRUE(log.messages.empty()) << log.messages.front();
        if (c.language) {
            EXPECT_FALSE(wxTranslations::Get()->IsLoaded("korvex"));
        }
        EXPECT_EQ("Safety move", Translated("Safety move"));
    }
}
