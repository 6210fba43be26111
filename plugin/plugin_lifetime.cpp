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
    // A safety move waiting in its box or for a move would go on with no
    // host to show it or to stop it; it ends at its next step, and a host
    // that initialises the plug-in again does not bring it back.
    korvex.safetyMove.Halt();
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
    // The host's own initialisation always hears why the library cannot be
    // bound, whatever the polls before it have reported.
    korvex.link.bindFailureReported = false;
    if (!korvex.LoadApi())
        return false;
    korvex.LoadSettings();
    return true;
}
