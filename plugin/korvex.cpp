#include "plugin/korvex.h"

#include <optional>

#include <wx/log.h>

#include "plugin/plugin_base.h"

KTPluginBase* pluginBase = nullptr;
wxString apiDirectory;

namespace {
const char16_t kJogVelKey[] = u"jogVel";
const char16_t kStepSizeKey[] = u"stepSize";
const char16_t kAutoSyncKey[] = u"autoSync";
const char16_t kAutoMonitorKey[] = u"autoMonitor";
}  // namespace

Korvex::Korvex() = default;

// At unload a jog still held is stopped first, so that no axis runs on
// without the plug-in that started it. The settings then go back to the
// host's store, and the controller library is released with the binding;
// the server link is left as it is.
Korvex::~Korvex()
{
    StopJogsAtUnload();
    WriteSettings();
}

void Korvex::LoadSettings()
{
    settings.initialised = true;
    settings.known = SettingsAll;
    // The host may quit or replace the plug-in base inside any request, so
    // each one goes through the base current at that moment.
    if (KTPluginBase* host = Host())
        host->GetDouble(kJogVelKey, settings.jogVel);
    if (KTPluginBase* host = Host())
        host->GetDouble(kStepSizeKey, settings.stepSize);
    if (KTPluginBase* host = Host())
        host->GetBool(kAutoSyncKey, settings.autoSync);
    if (KTPluginBase* host = Host())
        host->GetBool(kAutoMonitorKey, settings.autoMonitor);
}

void Korvex::WriteSettings()
{
    KTPluginBase* host = nullptr;
    if ((settings.known & SettingJogVel) && (host = Host()))
        host->SetDouble(kJogVelKey, settings.jogVel);
    if ((settings.known & SettingStepSize) && (host = Host()))
        host->SetDouble(kStepSizeKey, settings.stepSize);
    if ((settings.known & SettingAutoSync) && (host = Host()))
        host->SetDouble(kAutoSyncKey, settings.autoSync ? 1.0 : 0.0);
    if ((settings.known & SettingAutoMonitor) && (host = Host()))
        host->SetDouble(kAutoMonitorKey, settings.autoMonitor ? 1.0 : 0.0);
}

bool Korvex::LoadApi()
{
    std::optional<wxLogNull> quiet;
    if (binding.failureReported)
        quiet.emplace();
    const bool bound = binding.library.LoadApi(apiDirectory);
    binding.BindEnded(bound);
    return bound;
}
