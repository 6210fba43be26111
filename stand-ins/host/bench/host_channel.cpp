#include "stand-ins/host/bench/host_channel.h"

#include <algorithm>

#include "host/host_text.h"

namespace {
HostChannel* liveChannel = nullptr;

// Names are short; a name without its NUL within this bound is not a name.
constexpr size_t kMaxNameUnits = 256;

wxString Name(const HostRequest& request)
{
    return request.name ? FromHostText(HostTextUpTo(request.name, kMaxNameUnits)) : wxString();
}
}  // namespace

HostChannel::HostChannel(SettingsStore& settings, PanelSink& sink) : store(settings), panel(&sink)
{
    liveChannel = this;
}

HostChannel::~HostChannel()
{
    if (liveChannel == this)
        liveChannel = nullptr;
}

int32_t HOST_CALL HostChannel::Callback(int32_t context, HostRequest* request)
{
    if (context != kContext || !request || !liveChannel)
        return 0;
    return liveChannel->Answer(*request);
}

int32_t HostChannel::Answer(HostRequest& request)
{
    switch (request.op) {
    case GetBoolOp: {
        bool value = request.intValue != 0;
        if (!store.GetBool(Name(request), value))
            return 0;
        request.intValue = value ? 1 : 0;
        return 1;
    }
    case GetDoubleOp:
        return request.doubleValue && store.GetDouble(Name(request), *request.doubleValue) ? 1 : 0;
    case GetStringOp:
        return AnswerGetString(Name(request), request.text, request.intValue);
    case SetDoubleOp:
        return request.doubleValue && store.SetDouble(Name(request), *request.doubleValue) ? 1 : 0;
    case SetStringOp: {
        if (!request.text)
            return 0;
        // Control texts are as long as the plug-in makes them; the bound only
        // stops a runaway read.
        const wxString text = FromHostText(HostTextUpTo(request.text, 1 << 16));
        const wxString name = Name(request);
        if (name == "stringData") {
            stringData = text;
            return 1;
        }
        return store.SetString(name, text) ? 1 : 0;
    }
    case NotifyOp:
        return panel && request.doubleValue ? AnswerNotify(request.intValue, *request.doubleValue) : 0;
    case RedrawOp:
        if (!panel)
            return 0;
        panel->OnRedraw();
        return 1;
    default:
        return 0;
    }
}

int32_t HostChannel::AnswerNotify(int32_t subCode, double value)
{
    const int slot = static_cast<int>(value);
    switch (subCode) {
    case NotifyConnection:
        panel->OnLinkState(value == 2.0);
        return 1;
    case NotifyLine:
        panel->OnCurrentLine(static_cast<int>(value));
        return 1;
    case NotifyText:
        panel->OnControlText(slot, stringData);
        return 1;
    case NotifyEnable:
    case NotifyDisable:
        panel->OnControlEnabled(slot, subCode == NotifyEnable);
        return 1;
    default:
        if (subCode >= NotifyValueBase && subCode < NotifyValueBase + 100) {
            panel->OnControlValue(subCode - NotifyValueBase, value);
            return 1;
        }
        return 0;
    }
}

int32_t HostChannel::AnswerGetString(const wxString& name, char16_t* buffer, int32_t capacity)
{
    if (!buffer || capacity < 1)
        return 0;
    wxString value;
    if (name == "MDIText" && panel)
        value = panel->MdiText();
    else if (!store.GetString(name, value))
        return 0;
    const std::u16string units = ToHostText(value);
    const size_t length = std::min(units.size(), static_cast<size_t>(capacity) - 1);
    std::copy(units.begin(), units.begin() + length, buffer);
    buffer[length] = u'\0';
    return 1;
}
