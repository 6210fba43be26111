#include "stand-ins/host/bench/plugin_module.h"

#include <dlfcn.h>

#include <stdexcept>

PluginModule::PluginModule(const std::string& path)
{
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw std::runtime_error(dlerror());
    const std::string missing = Resolve([this](const char* name) { return dlsym(handle, name); });
    if (!missing.empty()) {
        dlclose(handle);
        throw std::runtime_error("the plug-in lacks " + missing);
    }
}

PluginModule::~PluginModule()
{
    // Unloading runs the plug-in's own tear-down, which writes its settings
    // through the host channel: the channel must still be alive here.
    dlclose(handle);
}
