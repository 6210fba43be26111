#include "tests/support/plugin_library.h"

#include <stdexcept>

#include "tests/support/native_library.h"

std::string PluginLibrary::Path()
{
#if defined(_WIN32)
    return native_library::BesideProgram("korvex.dll");
#else
    return KORVEX_PLUGIN_PATH;
#endif
}

PluginLibrary::PluginLibrary()
{
    std::string error;
    handle = native_library::Open(Path(), error);
    if (!handle)
        throw std::runtime_error(error);
    const std::string missing = Resolve([this](const char* name) { return native_library::Symbol(handle, name); });
    if (!missing.empty())
        throw std::runtime_error("plug-in lacks " + missing);
}

PluginLibrary::~PluginLibrary()
{
    Unload();
}

bool PluginLibrary::Unload()
{
    if (!handle)
        return true;
    native_library::Close(handle);
    handle = nullptr;
    return !native_library::IsLoaded(Path());
}
