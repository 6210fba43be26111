// The plug-in's handle on the host: the request channel and the dispatch of
// the host's generic plug-in commands to its own operations and its modes.
// The host's plug-in interface fixes the 19 command operations of the base
// and its modes and the mode list: this plug-in needs none of them, so they
// stay empty, but they stay, each in its table slot.
#pragma once

#include <cstdint>

#include <hostcore/grow_array.h>

#include "host/host_request.h"
#include "host/plugin_command.h"

class KTPluginModeBase {
public:
    virtual ~KTPluginModeBase() = default;
    virtual void ModeCommand4() {}
    virtual void ModeCommand5() {}
    virtual void ModeCommand6(int32_t) {}
    virtual void ModeCommand7(int32_t) {}
    virtual void ModeCommand8(ModeValue16) {}
    virtual void ModeCommand9(bool) {}
    virtual bool ModeCommand10() { return false; }
    virtual void ModeCommand11(int32_t) {}

    int32_t modeId = 0;
};

template <>
const char* GrowArrayIndexFunction<KTPluginModeBase>();

class KTPluginBase {
public:
    KTPluginBase(int32_t hostContext, HostCallback callback);
    virtual ~KTPluginBase();

    // The generic command operations, in the order of their table slots.
    virtual void Command1() {}
    virtual bool Command0(void*, bool) { return false; }
    virtual int32_t Command2(int32_t, double) { return 0; }
    virtual double Command18(int32_t, double) { return 0.0; }
    virtual bool Command13(void*, bool) { return false; }
    virtual void Command14(void*, bool) {}
    virtual void Command15(int32_t) {}
    virtual void Command16(bool) {}
    virtual void Command17(int32_t, bool) {}
    virtual void Command3(void*) {}
    virtual void Command19(int32_t) {}

    // Host requests; each fills one record and calls the host once.
    bool GetBool(const char16_t* name, bool& value);
    bool GetString(const char16_t* name, char16_t* buffer, int32_t capacity);
    bool GetDouble(const char16_t* name, double& value);
    int32_t Notify(int32_t subCode, double value);
    int32_t Redraw();
    bool SetString(const char16_t* name, const char16_t* text);
    bool SetDouble(const char16_t* name, double value);

    // ktOnCommand's dispatch of one generic command.
    int32_t Dispatch(const PluginCommand& command);
    KTPluginModeBase* FindMode(int32_t id) const;

    HostCallback callback;
    int32_t hostContext;
    GrowArrayNoNew<KTPluginModeBase> modeList;

private:
    int32_t Send(HostRequest& request) { return callback ? callback(hostContext, &request) : 0; }
};

// The current plug-in base; every request to the host goes through it.
extern KTPluginBase* pluginBase;
