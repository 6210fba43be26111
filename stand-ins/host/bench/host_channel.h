// The host's answer to every request of the plug-in: the settings store,
// the MDI line, texts and values for the registered controls, enabling, the
// link state, the current line and redraws of the 3-D view.
#pragma once

#include <cstdint>

#include <wx/string.h>

#include "host/host_request.h"
#include "stand-ins/host/bench/settings_store.h"

// Where the panel's side of the requests lands; slots are registration order.
class PanelSink {
public:
    virtual ~PanelSink() = default;
    virtual void OnControlValue(int slot, double value) = 0;
    virtual void OnControlText(int slot, const wxString& text) = 0;
    virtual void OnControlEnabled(int slot, bool enabled) = 0;
    virtual void OnLinkState(bool linked) = 0;
    virtual void OnCurrentLine(int line) = 0;
    virtual void OnRedraw() = 0;
    // The text of the MDI line as the user typed it.
    virtual wxString MdiText() const = 0;
};

class HostChannel {
public:
    static constexpr int32_t kContext = 0x4B56;

    HostChannel(SettingsStore& store, PanelSink& panel);
    ~HostChannel();
    HostChannel(const HostChannel&) = delete;
    HostChannel& operator=(const HostChannel&) = delete;

    // Requests for the panel are answered with failure once the panel has
    // gone; the settings store stays, for the plug-in's write at unload.
    void DetachPanel() { panel = nullptr; }

    // The function handed to the plug-in; answers for the one live channel.
    static int32_t HOST_CALL Callback(int32_t context, HostRequest* request);

private:
    int32_t Answer(HostRequest& request);
    int32_t AnswerNotify(int32_t subCode, double value);
    int32_t AnswerGetString(const wxString& name, char16_t* buffer, int32_t capacity);

    SettingsStore& store;
    PanelSink* panel;
    // The text that the next text notification delivers to its control.
    wxString stringData;
};
