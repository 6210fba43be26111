#include "host/control_registry.h"

ControlIndex::ControlIndex()
{
    for (int16_t& slot : firstByCode)
        slot = -1;
    for (int16_t& slot : next)
        slot = -1;
}

const int16_t* ControlIndex::Find(int32_t code) const
{
    if (code >= 0 && code < kDirectCodes)
        return &firstByCode[code];
    for (int32_t i = 0; i < otherCount; ++i) {
        if (others[i].code == code)
            return &others[i].first;
    }
    return nullptr;
}

void ControlIndex::Add(int32_t code, int32_t slot)
{
    int16_t* first = const_cast<int16_t*>(Find(code));
    if (!first) {
        others[otherCount] = {code, -1};
        first = &others[otherCount++].first;
    }
    if (*first < 0)
        *first = static_cast<int16_t>(slot);
    else
        next[lastOfChain[*first]] = static_cast<int16_t>(slot);
    lastOfChain[*first] = static_cast<int16_t>(slot);
}
