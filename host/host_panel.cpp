#include "host/host_panel.h"

#include <wx/intl.h>

#include "common/safe_number.h"
#include "host/host_text.h"
#include "host/plugin_base.h"

namespace {
const char16_t kStringDataKey[] = u"stringData";
const wxChar kNotHomed[] = wxS("Not homed.");

// Whether the status text is the lamp's own untranslated "Not homed." or ends
// with the translated one, as the drive reset's does in any language: the
// machine is homed now, and the text would say otherwise.
bool SaysNotHomed(const wxString& status)
{
    return status == kNotHomed || status.EndsWith(wxGetTranslation(kNotHomed));
}
}  // namespace

int32_t HostPanel::Register(double value)
{
    if (controlCount >= kControlSlotCount)
        return -1;
    ControlSlot& slot = controls[controlCount++];
    slot.enabled = true;
    slot.lastValue = kUnknownValue;
    slot.code = TruncateToInt32(value);
    slot.kind = RowOfCode(slot.code % kControlCodeSpan).kind;
    controlIndex.Add(slot.code, controlCount - 1);
    return 0;
}

bool HostPanel::ReadString(const char16_t* key, char16_t* buffer, int32_t capacity) const
{
    KTPluginBase* host = pluginBase;
    return host && host->GetString(key, buffer, capacity);
}

void HostPanel::Switch(double value)
{
    enabled = TruncateToInt32(value) != 0;
    if (!enabled)
        ++switchOffs;
}

void HostPanel::PushValue(int32_t index, double value)
{
    KTPluginBase* host = pluginBase;
    if (!host)
        return;
    ControlSlot& slot = controls[index];
    // Recorded before the host hears of it: a poll the host runs inside the
    // notification then pushes only what is newer, and its value is the one
    // that stays recorded.
    slot.lastValue = value;
    host->Notify(NotifyValueBase + index, value);
    if (slot.code != CodeHomeAll)
        return;
    if (value == 0.0)
        ShowUnasked(StatusRank::NotHomed, kNotHomed);
    else if (value == 1.0 && SaysNotHomed(statusText))
        ShowMessage(wxEmptyString);
}

void HostPanel::SetText(int32_t code, const wxString& text)
{
    if (code == CodeStatusText)
        ShowStatus(StatusRank::None, text);
    else
        SendText(code, text);
}

void HostPanel::ShowStatus(StatusRank rank, const wxString& text)
{
    // Noted before the host hears of it: a text shown inside the host's
    // request ranks against this one.
    statusText = text;
    statusRank = rank;
    SendText(CodeStatusText, text);
}

void HostPanel::SendText(int32_t code, const wxString& text)
{
    const std::u16string units = ToHostText(text);
    for (int32_t index = controlIndex.First(code); index >= 0; index = controlIndex.Next(index)) {
        if (KTPluginBase* host = pluginBase)
            host->SetString(kStringDataKey, units.c_str());
        if (KTPluginBase* host = pluginBase)
            host->Notify(NotifyText, index);
    }
}

void HostPanel::ShowMessage(const wxString& text)
{
    ShowStatus(StatusRank::None, text);
}

bool HostPanel::ShowUnasked(StatusRank rank, const wxString& text)
{
    if (rank > statusRank)
        return false;
    ShowStatus(rank, text);
    return true;
}

void HostPanel::ClearOwn(const wxString& text)
{
    if (statusText == text)
        ShowMessage(wxEmptyString);
}

void HostPanel::ForgetPushes(int32_t code)
{
    for (int32_t index = controlIndex.First(code); index >= 0; index = controlIndex.Next(index))
        controls[index].lastValue = kUnknownValue;
}

void HostPanel::EnableFor(StateCategory category)
{
    // A pass that the host runs inside one of this pass's notices (a poll in
    // the safety move's box applying a newer state) leaves every control as
    // its own category has it: this older pass ends there.
    const uint32_t pass = ++enablingPasses;
    for (int32_t index = 0; index < controlCount; ++index) {
        ControlSlot& slot = controls[index];
        const bool enable = IsEnabledIn(slot.kind, category);
        if (enable == slot.enabled)
            continue;
        slot.enabled = enable;
        if (KTPluginBase* host = pluginBase)
            host->Notify(enable ? NotifyEnable : NotifyDisable, index);
        if (enablingPasses != pass)
            return;
    }
}

void HostPanel::ShowLine(int32_t line)
{
    if (KTPluginBase* host = pluginBase)
        host->Notify(NotifyLine, line);
}

void HostPanel::Redraw()
{
    if (KTPluginBase* host = pluginBase)
        host->Redraw();
}
