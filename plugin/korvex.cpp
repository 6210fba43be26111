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
    initialised = true;
    settingsKnown = SettingsAll;
    // The host may quit or replace the plug-in base inside any request, so
    // each one goes through the base current at that moment.
    if (KTPluginBase* host = Host())
        host->GetDouble(kJogVelKey, jogVel);
    if (KTPluginBase* host = Host())
        host->GetDouble(kStepSizeKey, stepSize);
    if (KTPluginBase* host = Host())
        host->GetBool(kAutoSyncKey, autoSync);
    if (KTPluginBase* host = Host())
        host->GetBool(kAutoMonitorKey, autoMonitor);
}

void Korvex::WriteSettings()
{
    KTPluginBase* host = nullptr;
    if ((settingsKnown & SettingJogVel) && (host = Host()))
        host->SetDouble(kJogVelKey, jogVel);
    if ((settingsKnown & SettingStepSize) && (host = Host()))
        host->SetDouble(kStepSizeKey, stepSize);
    if ((settingsKnown & SettingAutoSync) && (host = Host()))
        host->SetDouble(kAutoSyncKey, autoSync ? 1.0 : 0.0);
    if ((settingsKnown & SettingAutoMonitor) && (host = Host()))
        host->SetDouble(kAutoMonitorKey, autoMonitor ? 1.0 : 0.0);
}

bool Korvex::LoadApi()
{
    std::optional<wxLogNull> quiet;
    if (bindFailureReported)
        quiet.emplace();
    const bool bound = binding.LoadApi(apiDirectory);
    bindFailureReported = !bound;
    return bound;
}
