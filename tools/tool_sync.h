// Keeps the host's tool list and the controller's tool table in step: the
// host's tools pushed into the table, and sizes edited in the controller
// carried back into the host's tools, both against one cache of the table.
#pragma once

#include <cstdint>

#include "controller/cnc_abi.h"
#include "controller/cnc_api.h"
#include "controller/controller_link.h"
#include "host/host_panel.h"

class ToolSync {
public:
    ToolSync(const ControllerLink& controllerLink, HostPanel& hostPanel);
    ToolSync(const ToolSync&) = delete;
    ToolSync& operator=(const ToolSync&) = delete;

    // The whole table, read afresh whenever a link opens.
    void FillToolCache(const CncApi& cnc);
    // [host] Sends the host's tools that differ from the cache and marks the
    // numbers the host does not use; while a link's tool table is still being
    // read, only says so.
    void SyncTools();

    // The tool monitor in three parts, so that the poll reads the controller
    // within its budget and writes into the host only once the link has stood
    // after the read: which tool it looks at next, the read, and what it
    // carries into the host's tool and the cache.
    //
    // The poll's cycle has reached the monitor: with `monitoring`, takes the
    // next position of the host's tool list to look at; true when a tool
    // there is to be read from the controller. Inline: with the monitor off,
    // the idle poll pays for one store. Until the link's opening has read the
    // table, a poll run inside it (in the safety move's box) compares nothing.
    bool LookAtNextTool(bool monitoring)
    {
        monitorRead.looked = false;
        return monitoring && tableReadIn == link.Session() && LookAtNextPosition();
    }
    void ReadMonitoredTool(const CncApi& cnc);
    // Counts the position as looked at and carries the sizes read into the host's tool.
    void ApplyMonitoredTool();

    // The record last read from or sent to the controller for `number`, 0 to 98.
    const CncToolRecord& CachedTool(int32_t number) const { return toolCache[number]; }

    // For tests: a cache entry, or a monitor position, that no controller
    // read or host list would leave there as cheaply.
    void PlaceCachedTool(int32_t number, const CncToolRecord& record) { toolCache[number] = record; }
    void PlaceMonitorIndex(int32_t index) { toolMonitorIndex = index; }

private:
    bool LookAtNextPosition();

    // The tool monitor's read in the poll under way: the position it looks
    // at next, the tool number there (-1: nothing to read), the record read
    // and the cache entry it is compared with.
    struct MonitorRead {
        bool looked = false;  // the monitor ran: the position counts as looked at when the poll shows it
        int32_t position = 0;
        int32_t number = -1;
        CncToolRecord fresh = {};
        CncToolRecord known = {};
    };

    const ControllerLink& link;
    HostPanel& panel;
    // The records are byte-packed; aligned to four bytes, their 32-bit words
    // (which the tool push and monitor compare) stay aligned wherever the
    // tool sync lies in its owner.
    alignas(4) CncToolRecord toolCache[kCncToolCount] = {};
    int32_t toolMonitorIndex = 0;  // the position in the host's tool list the monitor looked at last
    uint32_t tableReadIn = 0;      // FillToolCache: the link session whose table the cache holds
    MonitorRead monitorRead;
};
static_assert(alignof(ToolSync) >= alignof(int32_t), "the tool cache's 32-bit words stay aligned");
