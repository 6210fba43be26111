#include "stand-ins/host/bench/plugin_module.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <stdexcept>

#include <wx/string.h>

namespace {

// The platform's loader, as the CAM host uses it.
#if defined(_WIN32)
void* OpenModule(const std::string& path)
{
    void* handle = LoadLibraryW(wxString::FromUTF8(path.c_str()).wc_str());
    if (!handle)
        throw std::runtime_error(path + ": LoadLibraryW failed with error " + std::to_string(GetLastError()));
    return handle;
}
void* ModuleSymbol(void* handle, const char* name)
{
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
void CloseModule(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }
#else
void* OpenModule(const std::string& path)
{
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw std::runtime_error(dlerror());
    return handle;
}
void* ModuleSymbol(void* handle, const char* name) { return dlsym(handle, name); }
void CloseModule(void* handle) { dlclose(handle); }
#endif

}  // namespace

PluginModule::PluginModule(const std::string& path)
{
    handle = OpenModule(path);
    const std::string missing = Resolve([this](const char* name) { return ModuleSymbol(handle, name); });
    if (!missing.empty()) {
        CloseModule(handle);
        throw std::runtime_error("the plug-in lacks " + missing);
    }
}

PluginModule::~PluginModule()
{
    // Unloading runs the plug-in's own tear-down, which writes its settings
    // through the host channel: the channel must still be alive here.
    CloseModule(handle);
}
