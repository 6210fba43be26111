// The built plug-in, loaded by path and its eight exports looked up by
// name, as the CAM host loads it.
#pragma once

#include <cstdint>
#include <string>

#include "plugin/host_request.h"
#include "plugin/plugin_command.h"

class wxAppConsole;
class wxString;

class PluginLibrary {
public:
    typedef bool (*KtInitFn)(int32_t, HostCallback, bool*, wxAppConsole*);
    typedef int32_t (*KtOnCommandFn)(PluginCommand*);
    typedef void (*KtQuitFn)();
    typedef bool (*DllInitFn)(const wxString&, int32_t, HostCallback, wxAppConsole*);
    typedef int32_t (*DllOnNotifyFn)(int32_t, double);
    typedef void (*DllOnDrawDisplayFn)();
    typedef bool (*DllOnPostBeginFn)(intptr_t, bool);
    typedef void (*DllOnPostEndFn)(const char16_t*, bool);

    PluginLibrary();
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // Unloads the library as the host does when it lets go of it; true when
    // it really left the process.
    bool Unload();
    static std::string Path();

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
