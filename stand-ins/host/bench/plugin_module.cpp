#include "stand-ins/host/bench/plugin_module.h"

#include <dlfcn.h>

#include <stdexcept>

namespace {
template <typename T>
T EntryPoint(void* handle, const char* name)
{
    void* symbol = dlsym(handle, name);
    if (!symbol)
        throw std::runtime_error(std::string("the plug-in lacks ") + name);
    return reinterpret_cast<T>(symbol);
}
}  // namespace

PluginModule::PluginModule(const std::string& path)
{
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw std::runtime_error(dlerror());
    try {
        ktInit = EntryPoint<KtInitFn>(handle, "ktInit");
        ktOnCommand = EntryPoint<KtOnCommandFn>(handle, "ktOnCommand");
        ktQuit = EntryPoint<KtQuitFn>(handle, "ktQuit");
        DllInit = EntryPoint<DllInitFn>(handle, "DllInit");
        DllOnNotify = EntryPoint<DllOnNotifyFn>(handle, "DllOnNotify");
        DllOnDrawDisplay = EntryPoint<DllOnDrawDisplayFn>(handle, "DllOnDrawDisplay");
        DllOnPostBegin = EntryPoint<DllOnPostBeginFn>(handle, "DllOnPostBegin");
        DllOnPostEnd = EntryPoint<DllOnPostEndFn>(handle, "DllOnPostEnd");
    } catch (...) {
        dlclose(handle);
        throw;
    }
}

PluginModule::~PluginModule()
{
    // Unloading runs the plug-in's own tear-down, which writes its settings
    // through the host channel: the channel must still be alive here.
    dlclose(handle);
}
