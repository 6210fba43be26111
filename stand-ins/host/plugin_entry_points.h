// The machine plug-in's eight entry points as a host finds them: by name,
// in a library it has opened.
#pragma once

#include <cstdint>
#include <string>

#include "host/host_call.h"
#include "host/host_request.h"
#include "host/plugin_command.h"

class wxAppConsole;
class wxString;

struct PluginEntryPoints {
    typedef bool(HOST_CALL* KtInitFn)(int32_t, HostCallback, bool*, wxAppConsole*);
    typedef int32_t(HOST_CALL* KtOnCommandFn)(PluginCommand*);
    typedef void(HOST_CALL* KtQuitFn)();
    typedef bool(HOST_CALL* DllInitFn)(const wxString&, int32_t, HostCallback, wxAppConsole*);
    typedef int32_t(HOST_CALL* DllOnNotifyFn)(int32_t, double);
    typedef void(HOST_CALL* DllOnDrawDisplayFn)();
    typedef bool(HOST_CALL* DllOnPostBeginFn)(intptr_t, bool);
    typedef void(HOST_CALL* DllOnPostEndFn)(const char16_t*, bool);

    KtInitFn ktInit = nullptr;
    KtOnCommandFn ktOnCommand = nullptr;
    KtQuitFn ktQuit = nullptr;
    DllInitFn DllInit = nullptr;
    DllOnNotifyFn DllOnNotify = nullptr;
    DllOnDrawDisplayFn DllOnDrawDisplay = nullptr;
    DllOnPostBeginFn DllOnPostBegin = nullptr;
    DllOnPostEndFn DllOnPostEnd = nullptr;

    // Looks up every entry point with `symbol` (a name in, an address or
    // null out); returns the first name it could not find, else empty.
    template <typename Lookup>
    std::string Resolve(Lookup symbol)
    {
        std::string missing;
        Find(symbol, "ktInit", ktInit, missing);
        Find(symbol, "ktOnCommand", ktOnCommand, missing);
        Find(symbol, "ktQuit", ktQuit, missing);
        Find(symbol, "DllInit", DllInit, missing);
        Find(symbol, "DllOnNotify", DllOnNotify, missing);
        Find(symbol, "DllOnDrawDisplay", DllOnDrawDisplay, missing);
        Find(symbol, "DllOnPostBegin", DllOnPostBegin, missing);
        Find(symbol, "DllOnPostEnd", DllOnPostEnd, missing);
        return missing;
    }

private:
    template <typename Lookup, typename Fn>
    static void Find(Lookup& symbol, const char* name, Fn& entry, std::string& missing)
    {
        entry = reinterpret_cast<Fn>(symbol(name));
        if (!entry && missing.empty())
            missing = name;
    }
};
