#include "stand-ins/host/plugin_module.h"

#include <stdexcept>

#include "stand-ins/host/native_library.h"

PluginModule::PluginModule(const std::string& libraryPath) : path(libraryPath)
{
    std::string error;
    handle = native_library::Open(path, error);
    if (!handle)
        throw std::runtime_error(error);
    const std::string missing = Resolve([this](const char* name) { return native_library::Symbol(handle, name); });
    if (!missing.empty()) {
        Unload();
        throw std::runtime_error("the plug-in lacks " + missing);
    }
}

PluginModule::~PluginModule()
{
    Unload();
}

bool PluginModule::Unload()
{
    if (!handle)
        return true;
    native_library::Close(handle);
    handle = nullptr;
    return !native_library::IsLoaded(path);
}
