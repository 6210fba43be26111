// The status poll's cycle of reads. A controller that answers slowly would
// hold the host's thread for the whole cycle, so a poll reads within a time
// budget and the next one goes on from the read after its last: the cycle
// then spreads over several polls. What a poll has read is shown only once
// the link has stood after it; a pair of reads that one poll split (the codes
// texts, the program line) waits here for its second half.
#pragma once

#include <cstdint>

#include "controller/cnc_abi.h"
#include "controller/cnc_vocabulary.h"
#include "monitor/raw_codes_text.h"

// The reads of one cycle after the state's, by position, in the order they
// are made and shown.
namespace CycleAt {
constexpr int32_t GCodes = 0;
constexpr int32_t MCodes = GCodes + 1;
constexpr int32_t FirstIo = MCodes + 1;
constexpr int32_t MachinePosition = FirstIo + kCncIoPointCount;
constexpr int32_t WorkPosition = MachinePosition + 1;
// Feed, spindle speed, override, block delete, single step, all homed, simulation.
constexpr int32_t FirstValue = WorkPosition + 1;
constexpr int32_t kValueCount = 7;
constexpr int32_t FirstJoint = FirstValue + kValueCount;
constexpr int32_t ExecLine = FirstJoint + kCncAxisCount;
// Read only when the executing line gives no line.
constexpr int32_t InterpreterLine = ExecLine + 1;
// Read only with the tool monitor on and a tool at its next position.
constexpr int32_t ToolData = InterpreterLine + 1;
constexpr int32_t End = ToolData + 1;
}  // namespace CycleAt

// What the cycle's reads returned, kept until the poll that made them shows them.
struct CycleReads {
    char gcodes[kCodesBufferSize] = {};
    char mcodes[kCodesBufferSize] = {};
    double io[kCncIoPointCount] = {};
    CncAxisValues machine = {};
    CncAxisValues work = {};
    double values[CycleAt::kValueCount] = {};
    int32_t homed[kCncAxisCount] = {};
    int32_t line = -1;  // the program line, counted from 0
    // The positions whose values differ from what the host's controls show:
    // an idle poll compares as it reads and then has nothing to push.
    uint64_t changed[2] = {};
    void Changed(int32_t at) { changed[at / 64] |= uint64_t(1) << (at % 64); }
};
static_assert(CycleAt::End <= 2 * 64, "one bit per position");
