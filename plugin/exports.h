// The library's eight entry points, with C linkage.
#pragma once

#include <cstdint>

#include "plugin/host_request.h"
#include "plugin/library_export.h"
#include "plugin/plugin_command.h"

class wxAppConsole;
class wxString;

#if defined(_WIN32)
typedef wchar_t HostChar;
#else
typedef char16_t HostChar;
#endif

extern "C" {
LIBRARY_EXPORT bool ktInit(int32_t hostContext, HostCallback callback, bool* outFlag, wxAppConsole* app);
LIBRARY_EXPORT int32_t ktOnCommand(PluginCommand* command);
LIBRARY_EXPORT void ktQuit();
LIBRARY_EXPORT bool DllInit(const wxString& directory, int32_t hostContext, HostCallback callback,
                            wxAppConsole* app);
LIBRARY_EXPORT int32_t DllOnNotify(int32_t type, double value);
LIBRARY_EXPORT void DllOnDrawDisplay();
LIBRARY_EXPORT bool DllOnPostBegin(intptr_t unused, bool flag);
LIBRARY_EXPORT void DllOnPostEnd(const HostChar* fileName, bool flag);
}
