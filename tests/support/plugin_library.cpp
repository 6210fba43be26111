#include "tests/support/plugin_library.h"

#include <dlfcn.h>

#include <stdexcept>

namespace {
template <typename T>
T Lookup(void* handle, const char* name)
{
    void* symbol = dlsym(handle, name);
    if (!symbol)
        throw std::runtime_error(std::string("plug-in lacks ") + name);
    return reinterpret_cast<T>(symbol);
}
}  // namespace

std::string PluginLibrary::Path()
{
    return KORVEX_PLUGIN_PATH;
}

PluginLibrary::PluginLibrary()
{
    handle = dlopen(Path().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw std::runtime_error(dlerror());
    ktInit = Lookup<KtInitFn>(handle, "ktInit");
    ktOnCommand = Lookup<KtOnCommandFn>(handle, "ktOnCommand");
    ktQuit = Lookup<KtQuitFn>(handle, "ktQuit");
    DllInit = Lookup<DllInitFn>(handle, "DllInit");
    DllOnNotify = Lookup<DllOnNotifyFn>(handle, "DllOnNotify");
    DllOnDrawDisplay = Lookup<DllOnDrawDisplayFn>(handle, "DllOnDrawDisplay");
    DllOnPostBegin = Lookup<DllOnPostBeginFn>(handle, "DllOnPostBegin");
    DllOnPostEnd = Lookup<DllOnPostEndFn>(handle, "DllOnPostEnd");
}

PluginLibrary::~PluginLibrary()
{
    Unload();
}

bool PluginLibrary::Unload()
{
    if (!handle)
        return true;
    dlclose(handle);
    handle = nullptr;
    void* still = dlopen(Path().c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!still)
        return true;
    dlclose(still);
    return false;
}
