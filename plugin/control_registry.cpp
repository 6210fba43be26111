#include "plugin/control_registry.h"

#include "plugin/host_text.h"
#include "plugin/korvex.h"
#include "plugin/safe_number.h"

const ControlKindRow ControlKindTable[65] = {
    {1000, 6}, {1001, 1}, {1002, 4}, {1003, 5}, {1004, 6}, {1005, 1}, {1006, 6}, {1007, 6},
    {1008, 2}, {1009, 4}, {1010, 4}, {1011, 4}, {1012, 4}, {1013, 4}, {1014, 4}, {1015, 4},
    {1016, 4}, {1017, 4}, {1018, 4}, {1019, 4}, {1020, 4}, {1021, 2}, {1022, 2}, {1023, 2},
    {1024, 2}, {1025, 2}, {1026, 2}, {1027, 4}, {1028, 1}, {1029, 1}, {1030, 1}, {1031, 1},
    {1032, 1}, {1033, 1}, {1034, 4}, {1035, 4}, {1036, 4}, {1037, 1}, {1038, 1}, {1039, 1},
    {1040, 1}, {2000, 2}, {2001, 2}, {2002, 2}, {2003, 2}, {2004, 2}, {2005, 2}, {2006, 0},
    {2007, 6}, {2008, 0}, {2009, 5}, {2010, 0}, {2011, 0}, {2012, 0}, {2013, 0}, {2014, 0},
    {2015, 0}, {2016, 6}, {2017, 6}, {3000, 4}, {3001, 2}, {3002, 2}, {3003, 0}, {3004, 0},
    {-1, 0},
};

int32_t KindOfCode(int32_t key)
{
    for (const ControlKindRow* row = ControlKindTable; row->code > 0; ++row) {
        if (row->code == key)
            return row->kind;
    }
    return kDefaultKind;
}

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

namespace {
const char16_t kStringDataKey[] = u"stringData";
}

int32_t Korvex::OnNotify(int32_t type, double value)
{
    if (type >= EventCommandBase) {
        OnCommand((type - EventCommandBase) % kControlCodeSpan, value);
        return 0;
    }
    switch (type) {
    case EventEnable:
        registry.enabled = TruncateToInt32(value) != 0;
        return 0;
    case EventRegister: {
        if (registry.controlCount >= kControlSlotCount)
            return -1;
        ControlSlot& slot = registry.controls[registry.controlCount++];
        slot.enabled = true;
        slot.lastValue = kUnknownValue;
        slot.code = TruncateToInt32(value);
        slot.kind = KindOfCode(slot.code % kControlCodeSpan);
        registry.controlIndex.Add(slot.code, registry.controlCount - 1);
        return 0;
    }
    case EventPoll:
        Poll();
        return 0;
    case EventMdi:
        RunMdiLine();
        return 0;
    default:
        return 0;
    }
}

void Korvex::PushValue(int32_t index, double value)
{
    KTPluginBase* host = Host();
    if (!host)
        return;
    ControlSlot& slot = registry.controls[index];
    // Recorded before the host hears of it: a poll the host runs inside the
    // notification then pushes only what is newer, and its value is the one
    // that stays recorded.
    slot.lastValue = value;
    host->Notify(NotifyValueBase + index, value);
    if (slot.code == CodeHomeAll && value == 0.0)
        ShowMessage(wxS("Not homed."));
}

void Korvex::SetText(int32_t code, const wxString& text)
{
    const std::u16string units = ToHostText(text);
    // Each request goes through the plug-in base current at that moment: the
    // host may quit or replace it inside the one before.
    for (int32_t index = registry.controlIndex.First(code); index >= 0; index = registry.controlIndex.Next(index)) {
        if (KTPluginBase* host = Host())
            host->SetString(kStringDataKey, units.c_str());
        if (KTPluginBase* host = Host())
            host->Notify(NotifyText, index);
    }
}

void Korvex::ShowMessage(const wxString& text)
{
    SetText(CodeStatusText, text);
}
