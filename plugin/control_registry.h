// The host controls registered with the plug-in, their codes and kinds, and
// the DllOnNotify notification types.
#pragma once

#include <cstdint>

#include "plugin/control_enabling.h"

struct ControlSlot {
    int32_t code;
    double lastValue;
    bool enabled;
    EnablingKind kind;
};

constexpr int kControlSlotCount = 100;
// A control's last value before anything was pushed, and a position not yet read.
constexpr double kUnknownValue = 1e17;
// A height not yet seen.
constexpr double kNoHeight = -1e17;

struct ControlKindRow {
    int32_t code;
    EnablingKind kind;
};

// The registered slots by code: for each code its first slot, and for each
// slot the next one registered under the same code. The status poll pushes
// some ninety values per cycle; this keeps each push to the slots that carry
// its code instead of a scan of the whole registry.
class ControlIndex {
public:
    ControlIndex();
    // Appends a slot to its code's chain; slots come in registration order.
    void Add(int32_t code, int32_t slot);
    // The first slot registered under exactly this code, or -1.
    int32_t First(int32_t code) const
    {
        if (code >= 0 && code < kDirectCodes)
            return firstByCode[code];
        const int16_t* first = Find(code);
        return first ? *first : -1;
    }
    // The next slot with the same code after `slot`, or -1.
    int32_t Next(int32_t slot) const { return next[slot]; }

private:
    // Every code the plug-in knows lies below 3005 and is looked up
    // directly; any other code a host registers goes to a short list that
    // the poll never has to search.
    static constexpr int32_t kDirectCodes = 3005;
    const int16_t* Find(int32_t code) const;

    int16_t firstByCode[kDirectCodes];
    struct Other {
        int32_t code;
        int16_t first;
    };
    Other others[kControlSlotCount];
    int32_t otherCount = 0;
    int16_t lastOfChain[kControlSlotCount];
    int16_t next[kControlSlotCount];
};

// 64 rows in ascending code order, closed by the row {-1, 0}.
extern const ControlKindRow ControlKindTable[65];

// Commands and kinds go by the code modulo this span: a control that the host
// registers as 10000 + 1001 acts and is enabled as 1001 is, while the poll's
// value pushes match the exact code only.
constexpr int32_t kControlCodeSpan = 10000;

EnablingKind KindOfCode(int32_t key);

enum NotifyType : int32_t {
    EventEnable = 0,
    EventRegister = 1,
    EventPoll = 2,
    EventMdi = 4,
    EventCommandBase = 100,
};

// Control codes by meaning. Axis ranges run X, Y, Z, A, B, C.
enum ControlCode : int32_t {
    CodeLastOutput = 51,
    CodeResetDrives = 1000,
    CodeHomeAll = 1001,
    CodeStart = 1002,
    CodePause = 1003,
    CodeStop = 1004,
    CodeRewind = 1005,
    CodeToggleOutput5 = 1006,
    CodeToggleOutput4 = 1007,
    CodeSpindle = 1008,
    CodeJogFirst = 1009,
    CodeJogLast = 1020,
    CodeZeroAxisFirst = 1021,
    CodeZeroAxisLast = 1026,
    CodeStepJog = 1027,
    CodeHomeAxisFirst = 1028,
    CodeHomeAxisLast = 1033,
    CodeBlockDelete = 1034,
    CodeSingleStep = 1035,
    CodeFullJogSpeed = 1036,
    CodePushTools = 1037,
    CodeAutoSync = 1038,
    CodeAutoMonitor = 1039,
    CodeSimulation = 1040,
    CodeWorkPosFirst = 2000,
    CodeWorkPosLast = 2005,
    CodeFeed = 2006,
    CodeFeedOverride = 2007,
    CodeActualFeed = 2008,
    CodeSpindleSpeed = 2009,
    CodeMachinePosFirst = 2010,
    CodeMachinePosLast = 2015,
    CodeStepSize = 2016,
    CodeJogVel = 2017,
    CodeCodesText = 3003,
    CodeStatusText = 3004,
};
