// The drive messages and the safety move's texts in the user's language,
// from the plug-in's own German catalogue as the build compiles it.
#include <string>
#include <vector>

#include <wx/translation.h>

#include "host/host_text.h"
#include "tests/support/korvex_fixture.h"

namespace {
class Translations : public KorvexFixture {
protected:
    void SetUp() override
    {
        KorvexFixture::SetUp();
        wxFileTranslationsLoader::AddCatalogLookupPathPrefix(PLUGIN_CATALOG_DIR);
        auto* translations = new wxTranslations;
        wxTranslations::Set(translations);
        translations->SetLanguage("de");
        ASSERT_TRUE(translations->AddCatalog("korvex"));
        Bind();
        Register({CodeStatusText, CodeHomeAll});
    }

    void TearDown() override
    {
        wxTranslations::Set(nullptr);
        KorvexFixture::TearDown();
    }
};
}  // namespace

TEST_F(Translations, DriveMessagesReachTheStatusControl)
{
    // Then the Home all lamp lights: the translated "Not homed." goes too.
    struct Case {
        int32_t after, allHomed;
        std::string text;
        bool clearedWhenHomed;
    } cases[] = {
        {1, 1, "Antriebe bereit.", false},
        {1, 0, "Antriebe bereit. Nicht referenziert.", true},
        {0, 1, "Antriebe NICHT bereit.", false},
    };
    fake.state = 2;
    for (const Case& c : cases) {
        host.Clear();
        fake.calls.clear();
        Inner().panel.ForgetPushes(CodeHomeAll);
        fake.allHomed = c.allHomed;
        fake.input = [this, c](int32_t channel) {
            return channel == 2 && !fake.CallsStartingWith("CncReset").empty() ? c.after : 0;
        };
        Press(CodeResetDrives);
        EXPECT_EQ((std::vector<std::string>{"", c.text}), StatusTexts());
        host.Clear();
        Inner().panel.SetValue(CodeHomeAll, 1.0);
        EXPECT_EQ(c.clearedWhenHomed ? std::vector<std::string>{""} : std::vector<std::string>{}, StatusTexts())
            << c.text;
    }
}

TEST_F(Translations, TheSafetyMoveAsksInTheUsersLanguage)
{
    fake.originOffset = {100, 200, -30, 0, 0, 0};
    fake.toolZOffset = 10;
    fake.pause.pausePosition = {150, 220, -25, 0, 0, 0};
    fake.pause.resumeAllowed = 1;
    fake.machine = {160, 230, 20, 0, 0, 0};
    fake.state = 12;
    SetSafeZ(50);
    ui.answer = wxCANCEL;
    EXPECT_FALSE(Inner().safetyMove.ConfirmAndReturn());
    ASSERT_EQ(1u, ui.texts.size());
    EXPECT_EQ("Die Maschine fährt nacheinander:\nZ auf 70.000\nX,Y auf 50.000, 20.000\nZ auf -5.000\n",
              ui.texts[0].ToStdString(wxConvUTF8));
    EXPECT_EQ("Sicherheitsfahrt", ui.captions[0]);

    // Confirmed, each leg's line in the status is the box's line.
    std::vector<std::string> legLines;
    fake.onCall = [&](const std::string& call) {
        if (call.rfind("CncMoveTo", 0) == 0)
            legLines.push_back(Inner().panel.StatusText().ToStdString(wxConvUTF8));
    };
    ui.answer = wxOK;
    EXPECT_TRUE(Inner().safetyMove.ConfirmAndReturn());
    EXPECT_EQ((std::vector<std::string>{"Z auf 70.000", "X,Y auf 50.000, 20.000", "Z auf -5.000"}), legLines);
    fake.onCall = nullptr;
}

TEST_F(Translations, AMachineMovedDuringTheBoxIsReportedInTheUsersLanguage)
{
    fake.pause.pausePosition = {150, 220, -25, 0, 0, 0};
    fake.pause.resumeAllowed = 1;
    fake.machine = {160, 230, 20, 0, 0, 0};
    fake.state = 12;
    ui.onDialog = [this] { fake.machine.x = 350; };
    EXPECT_FALSE(Inner().safetyMove.ConfirmAndReturn());
    EXPECT_EQ((std::vector<std::string>{"Die Maschine wurde bewegt, während die Sicherheitsfahrt auf Bestätigung "
                                        "wartete. Bitte erneut Start drücken."}),
              StatusTexts());
}

TEST_F(Translations, ALinkLostUnderTheSafetyMoveIsReportedInTheUsersLanguage)
{
    fake.pause.pausePosition = {150, 220, -25, 0, 0, 0};
    fake.pause.resumeAllowed = 1;
    fake.machine = {160, 230, 20, 0, 0, 0};
    fake.state = 12;
    // The library closes its link while the box is open: every read answers zeros.
    ui.onDialog = [this] {
        fake.serverConnected = 0;
        fake.machine = {};
    };
    EXPECT_FALSE(Inner().safetyMove.ConfirmAndReturn());
    EXPECT_EQ((std::vector<std::string>{"Die Sicherheitsfahrt wurde abgebrochen: Die Verbindung zur Steuerung ist "
                                        "verloren gegangen. Es wurde nichts weiter gesendet."}),
              StatusTexts());
}
