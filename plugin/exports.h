// The library's eight entry points, with C linkage.
#pragma once

#include <cstdint>

#include "plugin/host_request.h"
#include "plugin/plugin_command.h"

class wxAppConsole;
class wxString;

#if defined(_WIN32)
#define KORVEX_EXPORT __declspec(dllexport)
#else
#define KORVEX_EXPORT __attribute__((visibility("default")))
#endif

#if defined(_WIN32)
typedef wchar_t HostChar;
#else
typedef char16_t HostChar;
#endif

extern "C" {
KORVEX_EXPORT bool ktInit(int32_t hostContext, HostCallback callback, bool* outFlag, wxAppConsole* app);
KORVEX_EXPORT int32_t ktOnCommand(PluginCommand* command);
KORVEX_EXPORT void ktQuit();
KORVEX_EXPORT bool DllInit(const wxString& directory, int32_t hostContext, HostCallback callback,
                           wxAppConsole* app);
KORVEX_EXPORT int32_t DllOnNotify(int32_t type, double value);
KORVEX_EXPORT void DllOnDrawDisplay();
KORVEX_EXPORT bool DllOnPostBegin(intptr_t unused, bool flag);
KORVEX_EXPORT void DllOnPostEnd(const HostChar* fileName, bool flag);
}
