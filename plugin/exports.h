// The library's eight entry points, with C linkage and the host's calling
// convention.
#pragma once

#include <cstdint>

#include "host/host_call.h"
#include "host/host_request.h"
#include "host/plugin_command.h"
#include "plugin/library_export.h"

class wxAppConsole;
class wxString;

#if defined(_WIN32)
typedef wchar_t HostChar;
#else
typedef char16_t HostChar;
#endif

extern "C" {
LIBRARY_EXPORT bool HOST_CALL ktInit(int32_t hostContext, HostCallback callback, bool* outFlag,
                                     wxAppConsole* app);
LIBRARY_EXPORT int32_t HOST_CALL ktOnCommand(PluginCommand* command);
LIBRARY_EXPORT void HOST_CALL ktQuit();
LIBRARY_EXPORT bool HOST_CALL DllInit(const wxString& directory, int32_t hostContext, HostCallback callback,
                                      wxAppConsole* app);
LIBRARY_EXPORT int32_t HOST_CALL DllOnNotify(int32_t type, double value);
LIBRARY_EXPORT void HOST_CALL DllOnDrawDisplay();
// A post hook whose `skip` is true does nothing; OnPostBegin's first argument
// means nothing to the plug-in and is not read.
LIBRARY_EXPORT bool HOST_CALL DllOnPostBegin(intptr_t notRead, bool skip);
LIBRARY_EXPORT void HOST_CALL DllOnPostEnd(const HostChar* fileName, bool skip);
}
