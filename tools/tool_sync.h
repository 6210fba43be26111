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

    // The table is read afresh for every link: the opening reads what fits in
    // its budget, the polls after it the rest, ahead of their other reads.
    // Until it is whole, nothing is compared with it or sent against it.
    //
    // A new link, or one that has gone before its table was whole: nothing
    // read so far counts.
    void ForgetTable() { tableRead = 0; }
    bool TableWhole() const { return tableRead == kCncToolCount; }
    // Reads the table's next records until it is whole or `spent()`, asked
    // before each read, says the budget is spent.
    template <typename Spent>
    void ReadTable(const CncApi& cnc, Spent spent)
    {
        while (!TableWhole() && !spent())
            ReadNextTool(cnc);
    }
    // Reads the table's next record; the table must not be whole.
    void ReadNextTool(const CncApi& cnc)
    {
        toolCache[tableRead] = cnc.CncGetToolData(tableRead);
        ++tableRead;
    }
    // [host] Sends the host's tools that differ from the cache and marks the
    // numbers the host does not use; while a link's tool table is still being
    // read, sends nothing and says so.
    void SyncTools();

    // The tool monitor in three parts, so that the poll reads the controller
    // within its budget and writes into the host only once the link has stood
    // after the read: which tool it looks at next, the read, and what it
    // carries into the host's tool and the cache.
    //
    // The poll's cycle has reached the monitor: with `monitoring`, takes the
    // next position of the host's tool list to look at; true when a tool
    // there is to be read from the controller. Before the table is whole
    // the monitor has nothing to compare with and looks at nothing. Inline:
    // with the monitor off, the idle poll pays for one store.
    bool LookAtNextTool(bool monitoring)
    {
        monitorRead.looked = false;
        return monitoring && TableWhole() && LookAtNextPosition();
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
    int32_t tableRead = 0;         // the table's records read over this link, from tool 0 on
    int32_t toolMonitorIndex = 0;  // the position in the host's tool list the monitor looked at last
    MonitorRead monitorRead;
};
static_assert(alignof(ToolSync) >= alignof(int32_t), "the tool cache's 32-bit words stay aligned");
