// A console host: loads the plug-in as the CAM host does, initialises it
// against a controller library, registers a few panel controls, polls and
// prints every request the panel receives.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/string.h>

#include "plugin/host_request.h"

namespace {

typedef bool (*KtInitFn)(int32_t, HostCallback, bool*, wxAppConsole*);
typedef void (*KtQuitFn)();
typedef bool (*DllInitFn)(const wxString&, int32_t, HostCallback, wxAppConsole*);
typedef int32_t (*DllOnNotifyFn)(int32_t, double);

std::string Narrow(const char16_t* text)
{
    std::string result;
    for (; text && *text; ++text)
        result.push_back(*text < 128 ? static_cast<char>(*text) : '?');
    return result;
}

int32_t Answer(int32_t, HostRequest* request)
{
    switch (request->op) {
    case NotifyOp:
        std::printf("  panel: notify %d value %g\n", request->intValue, *request->doubleValue);
        return 1;
    case SetStringOp:
        std::printf("  panel: text \"%s\"\n", Narrow(request->text).c_str());
        return 1;
    case SetDoubleOp:
        std::printf("  store: %s = %g\n", Narrow(request->name).c_str(), *request->doubleValue);
        return 1;
    case GetDoubleOp:
    case GetBoolOp:
        std::printf("  store: read %s (default kept)\n", Narrow(request->name).c_str());
        return 0;
    case RedrawOp:
        std::printf("  view: redraw\n");
        return 1;
    default:
        return 0;
    }
}

template <typename T>
T Export(void* library, const char* name)
{
    void* symbol = dlsym(library, name);
    if (!symbol) {
        std::fprintf(stderr, "plug-in lacks %s\n", name);
        std::exit(1);
    }
    return reinterpret_cast<T>(symbol);
}

}  // namespace

int main(int argc, char** argv)
{
    wxInitializer initializer;
    const char* pluginPath = argc > 1 ? argv[1] : KORVEX_PLUGIN_PATH;
    const char* controllerDir = argc > 2 ? argv[2] : FAKE_CONTROLLER_DIR;

    void* plugin = dlopen(pluginPath, RTLD_NOW | RTLD_LOCAL);
    if (!plugin) {
        std::fprintf(stderr, "cannot load %s: %s\n", pluginPath, dlerror());
        return 1;
    }
    auto ktInit = Export<KtInitFn>(plugin, "ktInit");
    auto ktQuit = Export<KtQuitFn>(plugin, "ktQuit");
    auto dllInit = Export<DllInitFn>(plugin, "DllInit");
    auto notify = Export<DllOnNotifyFn>(plugin, "DllOnNotify");

    bool flag = false;
    ktInit(1, Answer, &flag, wxAppConsole::GetInstance());
    std::printf("DllInit(%s)\n", controllerDir);
    const bool bound = dllInit(wxString::FromUTF8(controllerDir), 1, Answer, wxAppConsole::GetInstance());
    std::printf("  controller library bound: %s\n", bound ? "yes" : "no");

    const int codes[] = {3, 1001, 2010, 2011, 2012, 2016, 2017, 3003, 3004};
    for (int code : codes)
        notify(1, code);
    notify(0, 1.0);
    for (int poll = 1; poll <= 6; ++poll) {
        std::printf("poll %d\n", poll);
        notify(2, 0.0);
    }
    std::printf("unload\n");
    dlclose(plugin);
    (void)ktQuit;
    return 0;
}
