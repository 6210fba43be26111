#include "tests/support/plugin_library.h"

#include "stand-ins/host/native_library.h"

std::string PluginLibrary::Path()
{
#if defined(_WIN32)
    return native_library::BesideProgram("korvex.dll");
#else
    return KORVEX_PLUGIN_PATH;
#endif
}
