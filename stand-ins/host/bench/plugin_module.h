// The machine plug-in as the bench loads it: the library opened by path and
// its eight entry points looked up by name.
#pragma once

#include <cstdint>
#include <string>

#include "plugin/host_request.h"
#include "plugin/plugin_command.h"

class wxAppConsole;
class wxString;

class PluginModule {
public:
    typedef bool (*KtInitFn)(int32_t, HostCallback, bool*, wxAppConsole*);
    typedef int32_t (*KtOnCommandFn)(PluginCommand*);
    typedef void (*KtQuitFn)();
    typedef bool (*DllInitFn)(const wxString&, int32_t, HostCallback, wxAppConsole*);
    typedef int32_t (*DllOnNotifyFn)(int32_t, double);
    typedef void (*DllOnDrawDisplayFn)();
    typedef bool (*DllOnPostBeginFn)(intptr_t, bool);
    typedef void (*DllOnPostEndFn)(const char16_t*, bool);

    // Throws std::runtime_error when the library or an entry point is missing.
    explicit PluginModule(const std::string& path);
    ~PluginModule();
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    KtInitFn ktInit = nullptr;
    KtOnCommandFn ktOnCommand = nullptr;
    KtQuitFn ktQuit = nullptr;
    DllInitFn DllInit = nullptr;
    DllOnNotifyFn DllOnNotify = nullptr;
    DllOnDrawDisplayFn DllOnDrawDisplay = nullptr;
    DllOnPostBeginFn DllOnPostBegin = nullptr;
    DllOnPostEndFn DllOnPostEnd = nullptr;

private:
    void* handle = nullptr;
};
