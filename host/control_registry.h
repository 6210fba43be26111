// The host controls registered with the plug-in.
#pragma once

#include <cstdint>

#include "common/control_codes.h"

struct ControlSlot {
    int32_t code;
    double lastValue;
    bool enabled;
    EnablingKind kind;
};

constexpr int kControlSlotCount = 100;
// A control's last value before anything was pushed, and a position not yet read.
constexpr double kUnknownValue = 1e17;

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
    // The same for a code of the plug-in's own table, which needs no range test.
    int32_t FirstOfKnown(int32_t code) const { return firstByCode[code]; }
    // The next slot with the same code after `slot`, or -1.
    int32_t Next(int32_t slot) const { return next[slot]; }

private:
    // Every code the plug-in knows is looked up directly; any other code a
    // host registers goes to a short list that the poll never has to search.
    static constexpr int32_t kDirectCodes = kControlCodeEnd;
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

// Commands and kinds go by the code modulo this span: a control that the host
// registers as 10000 + 1001 acts and is enabled as 1001 is, while the poll's
// value pushes match the exact code only.
constexpr int32_t kControlCodeSpan = 10000;
