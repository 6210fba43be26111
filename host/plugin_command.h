// The generic plug-in command record the host sends through ktOnCommand; it
// has the layout of HostRequest, 32 bytes on the 32-bit host.
#pragma once

#include <cstddef>
#include <cstdint>

struct PluginCommand {
    int32_t type;
    int32_t intValue;
    int32_t intValue2;
    int32_t unused12;
    void* target;
    void* unused20;
    void* payload;
    int32_t unused28;
};

static_assert(offsetof(PluginCommand, intValue) == 4 && offsetof(PluginCommand, intValue2) == 8 &&
                  offsetof(PluginCommand, target) == 16,
              "PluginCommand head");
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(offsetof(PluginCommand, payload) == 24, "payload at 24");
static_assert(sizeof(PluginCommand) == 32, "PluginCommand is 32 bytes");
#endif

// The 16 bytes that command type 8 hands to its mode by value.
struct ModeValue16 {
    uint8_t bytes[16];
};
