// The three push operations through which every part of the plug-in
// updates the host's controls.
#include <wx/intl.h>

#include "plugin/host_text.h"
#include "plugin/korvex.h"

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
    if (slot.code != CodeHomeAll)
        return;
    if (value == 0.0)
        ShowMessage(kNotHomed);
    else if (value == 1.0 && SaysNotHomed(registry.statusText))
        ShowMessage(wxEmptyString);
}

void Korvex::SetText(int32_t code, const wxString& text)
{
    if (code == CodeStatusText)
        registry.statusText = text;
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
