// The entry points the host calls, the application class the library
// declares to wxWidgets, and the library's single Korvex object.
#include "plugin/exports.h"

#include <wx/app.h>

#include "host/own_catalogue.h"
#include "plugin/korvex.h"
#include "plugin/plugin_lifetime.h"

// The library runs under the host's application object; this class only
// exists so that wxWidgets has an application factory to call.
class wxDLLApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

wxIMPLEMENT_APP_NO_MAIN(wxDLLApp);

namespace {

// Deletes a plug-in base still present when the library is unloaded without
// ktQuit. Declared before korvex so that it runs after korvex has written
// the settings through that base.
struct PluginBaseAtUnload {
    ~PluginBaseAtUnload() { DeletePluginBase(); }
} pluginBaseAtUnload;

Korvex korvex;
}  // namespace

extern "C" {

bool HOST_CALL ktInit(int32_t hostContext, HostCallback callback, bool* outFlag, wxAppConsole* app)
{
    if (outFlag)
        *outFlag = true;
    ReplacePluginBase(hostContext, callback, app);
    return true;
}

int32_t HOST_CALL ktOnCommand(PluginCommand* command)
{
    if (!command || !pluginBase)
        return 0;
    return pluginBase->Dispatch(*command);
}

void HOST_CALL ktQuit()
{
    QuitPlugin(korvex);
}

bool HOST_CALL DllInit(const wxString& directory, int32_t hostContext, HostCallback callback,
                       wxAppConsole* app)
{
    ReplacePluginBase(hostContext, callback, app);
    AddOwnCatalogue();
    return korvex.Initialise(directory);
}

int32_t HOST_CALL DllOnNotify(int32_t type, double value)
{
    return korvex.OnNotify(type, value);
}

void HOST_CALL DllOnDrawDisplay()
{
    korvex.DrawDisplay();
}

bool HOST_CALL DllOnPostBegin(intptr_t notRead, bool skip)
{
    return korvex.OnPostBegin(notRead, skip);
}

void HOST_CALL DllOnPostEnd(const HostChar* fileName, bool skip)
{
    korvex.OnPostEnd(reinterpret_cast<const char16_t*>(fileName), skip);
}
}
