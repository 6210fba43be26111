#include "plugin/control_registry.h"

#include "plugin/host_text.h"
#include "plugin/korvex.h"
#include "plugin/safe_number.h"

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
        slot.kind = RowOfCode(slot.code % kControlCodeSpan).kind;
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
