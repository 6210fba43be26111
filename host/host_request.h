// The record the plug-in hands the host for every request, the opcodes and
// the notification sub-codes. On the 32-bit host the record is 32 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/host_call.h"

struct HostRequest {
    int32_t op;
    int32_t intValue;
    int32_t intValue2;
    int32_t unused12;
    const char16_t* name;
    char16_t* text;
    double* doubleValue;
    uint8_t flag;
    uint8_t unused29[3];
};

#if defined(__i386__) || defined(_M_IX86)
static_assert(sizeof(void*) == 4, "32-bit target");
#endif
static_assert(offsetof(HostRequest, intValue) == 4 && offsetof(HostRequest, intValue2) == 8 &&
                  offsetof(HostRequest, name) == 16,
              "HostRequest head");
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(offsetof(HostRequest, text) == 20, "text at 20");
static_assert(offsetof(HostRequest, doubleValue) == 24, "doubleValue at 24");
static_assert(offsetof(HostRequest, flag) == 28, "flag at 28");
static_assert(sizeof(HostRequest) == 32, "HostRequest is 32 bytes");
#endif

typedef int32_t(HOST_CALL* HostCallback)(int32_t hostContext, HostRequest* request);

enum HostOp : int32_t {
    GetBoolOp = 12,
    GetStringOp = 13,
    GetDoubleOp = 14,
    NotifyOp = 27,
    RedrawOp = 34,
    SetStringOp = 41,
    SetDoubleOp = 42,
};

// What the plug-in tells the host: the sub-codes of its Notify requests.
enum PluginNotice : int32_t {
    NotifyConnection = 0,
    NotifyLine = 3,
    NotifyText = 5,
    NotifyEnable = 6,
    NotifyDisable = 7,
    NotifyValueBase = 100,
};
