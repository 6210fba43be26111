#include "tests/support/plugin_library.h"

#include <stdexcept>

#include "tests/support/native_library.h"

namespace {
template <typename T>
T Lookup(void* handle, const char* name)
{
    void* symbol = native_library::Symbol(handle, name);
    if (!symbol)
        throw std::runtime_error(std::string("plug-in lacks ") + name);
    return reinterpret_cast<T>(symbol);
}
}  // namespace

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
    native_library::Close(handle);
    handle = nullptr;
    return !native_library::IsLoaded(Path());
}
