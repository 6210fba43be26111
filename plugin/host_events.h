// What the host tells the plug-in through DllOnNotify: the notification
// types. What the plug-in tells the host goes the other way, as the
// PluginNotice sub-codes of its requests.
#pragma once

#include <cstdint>

enum HostEvent : int32_t {
    EventEnable = 0,
    EventRegister = 1,
    EventPoll = 2,
    EventMdi = 4,
    EventCommandBase = 100,
};
