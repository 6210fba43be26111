#include "plugin/korvex.h"

#include "common/poll_budget.h"
#include "display/position_marker.h"
#include "host/plugin_base.h"

KTPluginBase* pluginBase = nullptr;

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

Korvex::Korvex()
    : link(LinkHostSide(), LinkMoments()),
      toolSync(link, panel),
      safetyMove(link, panel),
      jog(link, panel, settings, stops, safetyMove),
      driveReset(link, panel),
      monitor(panel, toolSync),
      poll(link, panel, settings, monitor, toolSync, safetyMove, stops),
      jobTransfer(link, panel, settings, safetyMove, toolSync, stops),
      lateWatch(link, panel, [this] { OnCommand(CodeStop, 1.0); })
{
    poll.TellStateRead([this](int32_t state) { lateWatch.StateRead(state); });
}

// The link tells the host through the plug-in base current at that moment.
ControllerLink::HostSide Korvex::LinkHostSide()
{
    ControllerLink::HostSide host;
    host.tellLink = [](bool up) {
        if (KTPluginBase* current = pluginBase)
            current->Notify(NotifyConnection, up ? kLinkOpened : kLinkDropped);
    };
    host.showText = [this](const wxString& text) { panel.ShowMessage(text); };
    return host;
}

// The link's moments reach the features that act on them, each by its name.
// The features are made after the link: these run only once it is in use.
ControllerLink::Events Korvex::LinkMoments()
{
    ControllerLink::Events moments;
    moments.opened = [this](const CncApi& cnc) {
        // The controller may hold a job that this plug-in did not load.
        safetyMove.ForgetJob();
        toolSync.ForgetTable();
        jog.StopUnheldMotion(cnc);
    };
    // What of the table fits in the opening's budget; the polls read the rest.
    moments.openedAndHostTold = [this](const CncApi& cnc) {
        toolSync.ReadTable(cnc, [this] { return BudgetSpentSince(link.OpenStartedMs()); });
    };
    moments.closing = [this] {
        safetyMove.LinkLost();
        lateWatch.LinkClosing();
        // A table read in part belonged to the link that has gone.
        toolSync.ForgetTable();
    };
    // Held axes belonged to the link that has gone.
    moments.dropped = [this] { jog.Forget(); };
    moments.controllerGone = [this] { jog.ForgetWhatWasSent(); };
    return moments;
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

bool Korvex::Initialise(const wxString& directory)
{
    link.Initialise(directory);
    if (!link.LoadApi())
        return false;
    LoadSettings();
    return true;
}

void Korvex::LoadSettings()
{
    settings.initialised = true;
    settings.known = SettingsAll;
    // The host may quit or replace the plug-in base inside any request, so
    // each one goes through the base current at that moment.
#define KORVEX_READ_SETTING(name, field, type, byDefault, code, scale, kept, shown) \
    if constexpr (SettingKept::kept == SettingKept::Persisted) {                     \
        if (KTPluginBase* host = Host())                                             \
            ReadSetting(*host, u"" #field, settings.field);                         \
    }
    KORVEX_SETTINGS(KORVEX_READ_SETTING)
#undef KORVEX_READ_SETTING
}

// A session-only setting has no bit, so it is never written.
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
