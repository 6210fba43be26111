#include "plugin/plugin_lifetime.h"

#include <wx/app.h>

#include "plugin/korvex.h"

void ReplacePluginBase(int32_t hostContext, HostCallback callback, wxAppConsole* app)
{
    wxAppConsole::SetInstance(app);
    // The replaced base goes once its replacement is current; nothing
    // reaches it after that.
    KTPluginBase* replaced = pluginBase;
    pluginBase = new KTPluginBase(hostContext, callback);
    delete replaced;
}

void QuitPlugin(Korvex& korvex)
{
    // A command waiting for the host, or a safety move in its box or waiting
    // for a move, would go on with no host to show it or to stop it: the quit
    // is a stop, and a host that initialises the plug-in again does not bring
    // any of them back.
    korvex.AdvanceStops();
    DeletePluginBase();
}

void DeletePluginBase()
{
    KTPluginBase* quitting = pluginBase;
    pluginBase = nullptr;
    delete quitting;
}

bool BindAndReadSettings(Korvex& korvex, const wxString& directory)
{
    apiDirectory = directory;
    korvex.link.ReportNextBindFailure();
    if (!korvex.link.LoadApi())
        return false;
    korvex.LoadSettings();
    return true;
}
