// The bench's main window: the machine-control panel, the 3-D view with the
// job's program, the host's tools, the simulated controller and the log. It
// is the host side of every call into the plug-in.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <wx/arrstr.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include "stand-ins/host/bench/host_channel.h"
#include "stand-ins/host/bench/machine_panel.h"

class DialogAnswerer;
class PanelLog;
class PathView;
class PluginModule;
class SimulatorControl;
class ToolPane;
class wxCheckBox;
class wxListBox;
class wxStaticText;
class wxTextCtrl;

class BenchFrame : public wxFrame, public PanelSink, public PanelActions {
public:
    BenchFrame(PanelLog& log, SimulatorControl& controller, const wxString& jobFolder);
    ~BenchFrame() override;

    // Starts the plug-in's life in this host: both initialisers (DllInit
    // with apiDirectory, normally the controller's folder), the panel's
    // registrations, and the 20 Hz poll. False when the controller library
    // could not be bound (the panel still runs; the plug-in retries).
    bool Connect(PluginModule& plugin, HostChannel& channel, const wxString& apiDirectory);

    // The machine plug-in switched on or off, as by its check box.
    void SwitchPlugin(bool on);

    MachinePanel& Panel() { return *panel; }
    ToolPane& Tools() { return *tools; }
    SimulatorControl& Controller() { return controller; }
    DialogAnswerer& Dialogs() { return *dialogs; }
    PanelLog& Log() { return log; }
    bool Linked() const { return linked; }
    int CurrentLine() const { return currentLine; }
    long Polls() const { return polls; }
    // Inside a call into the plug-in (nested calls included).
    bool InPlugin() const { return pluginDepth > 0; }

    // Saves a picture of "window", "panel", "view" or "screen".
    wxString Screenshot(const wxString& what, const wxString& path);
    // Closes the bench once no call into the plug-in is running.
    void Quit(int exitCode);
    // Told the exit code when the window closes.
    std::function<void(int)> onClosed;
    // Told of each link notification (up or down) while the plug-in is
    // still inside it, before the notification returns.
    std::function<void(bool linked)> onLinkNotice;

    // PanelSink
    void OnControlValue(int slot, double value) override;
    void OnControlText(int slot, const wxString& text) override;
    void OnControlEnabled(int slot, bool enabled) override;
    void OnLinkState(bool linked) override;
    void OnCurrentLine(int line) override;
    void OnRedraw() override;
    wxString MdiText() const override;

    // PanelActions
    void Press(int32_t code) override;
    void Release(int32_t code) override;
    void Edit(int32_t code, double value) override;
    void RunMdi() override;
    void Post() override;

private:
    // Counts the nesting of calls into the plug-in; the outermost one's end
    // writes the gathered enable changes and carries out a pending quit.
    class PluginCall {
    public:
        explicit PluginCall(BenchFrame& frame);
        ~PluginCall();

    private:
        BenchFrame& frame;
    };

    wxWindow* BuildControllerPane(wxWindow* parent);
    void OnPollTimer(wxTimerEvent&);
    void OnClose(wxCloseEvent& event);
    void FlushEnableChanges();
    void ShowStatus();
    wxString Label(int32_t code) const;

    PanelLog& log;
    SimulatorControl& controller;
    wxString jobFolder;
    PluginModule* plugin = nullptr;
    HostChannel* channel = nullptr;

    MachinePanel* panel = nullptr;
    PathView* view = nullptr;
    ToolPane* tools = nullptr;
    wxListBox* programList = nullptr;
    wxTextCtrl* logView = nullptr;
    wxTextCtrl* consoleView = nullptr;
    wxStaticText* controllerState = nullptr;
    wxCheckBox* pluginSwitch = nullptr;
    std::unique_ptr<DialogAnswerer> dialogs;
    wxTimer pollTimer;

    wxArrayString program;
    bool linked = false;
    int currentLine = -1;
    long polls = 0;
    int pluginDepth = 0;
    bool quitting = false;
    int exitCode = 0;
    std::vector<wxString> enabledNow, disabledNow;
};
