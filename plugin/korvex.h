// The bridge between the CAM host and the controller: one object for the
// whole loaded library, holding the control registry, the settings, the
// controller binding and every piece of link, jog and tool state. Its
// operations are implemented by subsystem, each in its own folder.
#pragma once

#include <cstdint>

#include <wx/string.h>

#include "controller/cnc_api.h"
#include "controller/cnc_vocabulary.h"
#include "controller/process_list.h"
#include "controller/raw_codes_text.h"
#include "plugin/control_registry.h"
#include "plugin/plugin_base.h"

class KTPluginBase;

// The persisted settings, one bit each in Korvex::settingsKnown.
enum SettingBit : uint8_t {
    SettingJogVel = 1 << 0,
    SettingStepSize = 1 << 1,
    SettingAutoSync = 1 << 2,
    SettingAutoMonitor = 1 << 3,
    SettingsAll = SettingJogVel | SettingStepSize | SettingAutoSync | SettingAutoMonitor,
};

// The current plug-in base; every request to the host goes through it.
extern KTPluginBase* pluginBase;
// The directory that holds cncapi.dll, as DllInit received it.
extern wxString apiDirectory;

class Korvex {
public:
    Korvex();
    ~Korvex();
    Korvex(const Korvex&) = delete;
    Korvex& operator=(const Korvex&) = delete;

    // Lifetime and settings.
    void LoadSettings();
    void WriteSettings();

    // Control registry and notifications.
    int32_t OnNotify(int32_t type, double value);
    // Inline: the poll pushes some ninety values a cycle and nearly all of
    // them are unchanged, so the test for a change must cost next to nothing.
    void SetValue(int32_t code, double value)
    {
        for (int32_t index = controlIndex.First(code); index >= 0; index = controlIndex.Next(index)) {
            if (!(value == controls[index].lastValue))
                PushValue(index, value);
        }
    }
    void SetText(int32_t code, const wxString& text);
    void ShowMessage(const wxString& text);

    // Controller binding. Cnc() is the one check before every controller
    // call: null while the library is not bound. LoadApi leaves a failed
    // bind to the loader's own report, once per episode.
    bool LoadApi();
    const CncApi* Cnc() const { return binding.Bound(); }

    // Controller link.
    void CheckConnection();
    void Poll();
    void UpdateState();

    // Machine commands.
    void OnCommand(int32_t code, double value);
    // Starts or stops the jog of one axis (0..5 for X..C), direction +1 or -1.
    void JogAxis(int32_t axis, int32_t direction, bool press);
    // Forgets every held axis: the controller that ran them is gone.
    void ForgetJogs();
    // Stops each held axis the way it was started, then forgets them.
    void StopJogsAtUnload();
    bool SafetyMove();
    bool WaitForMove();
    // Ends a running safety move at its next step: no output, move or resume.
    void HaltSafetyMove();
    void ResetAndEnable();

    // Tool table synchronisation.
    void SyncTools();
    void MonitorTools();

    // Job transfer.
    bool OnPostBegin(intptr_t unused, bool flag);
    void OnPostEnd(const char16_t* fileName, bool flag);
    void RunMdiLine();

    // Display overlay.
    void DrawDisplay();

    // --- Shell: registry, settings, lifetime.
    bool enabled = false;
    ControlSlot controls[kControlSlotCount] = {};
    int32_t controlCount = 0;
    ControlIndex controlIndex;
    bool initialised = false;
    double jogVel = 0.25;
    double stepSize = 1.0;
    bool autoSync = false;
    bool autoMonitor = false;
    // The settings this session knows: read from the host's store by a
    // successful DllInit, or set by a command. Only these are written back
    // at unload, so a session that never had the user's values (a failed
    // DllInit, a host that only called ktInit) leaves the store as it was.
    uint8_t settingsKnown = 0;

    // --- Controller link: binding, supervisor, poll, state monitor.
    CncBinding binding;
    // A failed bind has been reported by the loader in this episode, which
    // ends when the controller goes away or a bind succeeds. The attempts
    // that follow on every poll stay quiet, so that a GUI host shows one
    // error box and not one per poll.
    bool bindFailureReported = false;
    ProcessWatch* processes = &SystemProcesses();
    bool connected = false;
    // From the host's notification of a new link until the tool cache has
    // been filled: what the host runs inside that notification finds the
    // link still opening and reads no cache that is not whole yet.
    bool linkOpening = false;
    int32_t connectDelay = 0;
    // The records are byte-packed; aligned to four bytes, their 32-bit words
    // (which the tool push and monitor compare) stay aligned whatever field
    // comes before the array.
    alignas(4) CncToolRecord toolCache[kCncToolCount] = {};
    wxString codesText;
    RawCodesText rawCodes;
    double workPos[3] = {kUnknownValue, kUnknownValue, kUnknownValue};
    int32_t lastLine = -1;
    double safeZ = kNoHeight;
    int32_t lastState = CncState::AssumedAtStart;
    int32_t stateCategory = 0;
    // Counts the states recorded, so that a run of the state monitor can tell
    // that a poll nested in one of its host requests has recorded a newer one.
    uint32_t stateRecords = 0;

    // --- Machine commands: jogging and the safety move.
    bool stepJog = false;
    bool fullJogSpeed = false;
    double jogVelocity[kCncAxisCount] = {};
    // How each held axis was started, so its release stops that same motion.
    enum class JogWay : uint8_t { None, Tracking, Command };
    JogWay jogWay[kCncAxisCount] = {};
    // While the safety move runs, nested commands that would move the machine
    // or change its coordinates are held back: starts, jog presses, homing,
    // axis settings, the tool push, the MDI line and the post's job loads.
    bool safetyMoveRunning = false;
    // Set by a stop, pause, reset or rewind pressed while the safety move
    // runs: the sequence then sends nothing more and withholds the resume.
    bool safetyMoveHalted = false;

    // --- Tool table synchronisation.
    int32_t toolMonitorIndex = 0;

private:
    // Tells the host the new value of one slot; NaN always counts as new.
    void PushValue(int32_t index, double value);
    KTPluginBase* Host() const { return pluginBase; }
};
