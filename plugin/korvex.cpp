#include "plugin/korvex.h"

#include "display/position_marker.h"
#include "plugin/plugin_base.h"

KTPluginBase* pluginBase = nullptr;
wxString apiDirectory;

namespace {
void ReadSetting(KTPluginBase& host, const char16_t* key, double& value)
{
    host.GetDouble(key, value);
}
void ReadSetting(KTPluginBase& host, const char16_t* key, bool& value)
{
    host.GetBool(key, value);
}

// The values of the host's connection notice.
constexpr double kLinkDropped = 1.0;
constexpr double kLinkOpened = 2.0;
}  // namespace

// The link tells the host through the plug-in base current at that moment,
// and its moments reach the groups that act on them here.
Korvex::Korvex()
    : link(apiDirectory,
           {[](bool up) {
                if (KTPluginBase* host = pluginBase)
                    host->Notify(NotifyConnection, up ? kLinkOpened : kLinkDropped);
            },
            [this](const wxString& text) { panel.ShowMessage(text); }},
           {[this](const CncApi& cnc) {
                // The controller may hold a job that this plug-in did not load.
                safetyMove.ForgetJob();
                jog.StopUnheldMotion(cnc);
            },
            [this](const CncApi& cnc) { toolSync.FillToolCache(cnc); },
            [this] {
                safetyMove.Halt();
                lateWatch.LinkClosing();
            },
            // Held axes belonged to the link that has gone.
            [this] { jog.Forget(); },
            [this] { jog.ForgetWhatWasSent(); }}),
      toolSync(link, panel),
      safetyMove(link, panel),
      jog(link, panel, settings, stops, safetyMove),
      driveReset(link, panel),
      monitor(panel, toolSync),
      poll(link, panel, settings, monitor, toolSync, safetyMove),
      jobTransfer(link, panel, settings, safetyMove, toolSync, stops),
      lateWatch(link, panel, [this] { OnCommand(CodeStop, 1.0); })
{
    poll.TellStateRead([this](int32_t state) { lateWatch.StateRead(state); });
}

// At unload a jog still held is stopped first, so that no axis runs on
// without the plug-in that started it. The settings then go back to the
// host's store, and the controller library is released with the binding;
// the server link is left as it is.
Korvex::~Korvex()
{
    jog.StopJogsAtUnload();
    WriteSettings();
}

void Korvex::LoadSettings()
{
    settings.initialised = true;
    settings.known = SettingsAll;
    // The host may quit or replace the plug-in base inside any request, so
    // each one goes through the base current at that moment.
#define KORVEX_READ_SETTING(name, field, ...) \
    if (KTPluginBase* host = Host())            \
        ReadSetting(*host, u"" #field, settings.field);
    KORVEX_SETTINGS(KORVEX_READ_SETTING)
#undef KORVEX_READ_SETTING
}

void Korvex::WriteSettings()
{
    KTPluginBase* host = nullptr;
#define KORVEX_WRITE_SETTING(name, field, ...)                    \
    if ((settings.known & Setting##name) && (host = Host())) \
        host->SetDouble(u"" #field, double(settings.field));
    KORVEX_SETTINGS(KORVEX_WRITE_SETTING)
#undef KORVEX_WRITE_SETTING
}

void Korvex::DrawDisplay()
{
    DrawPositionMarker(settings.initialised, poll.WorkPos(), safetyMove.Path(), safetyMove.SafeZ());
}
