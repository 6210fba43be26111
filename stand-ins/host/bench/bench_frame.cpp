#include "stand-ins/host/bench/bench_frame.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filename.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/textfile.h>

#include <hostcore/parts.h>

#include "common/control_codes.h"
#include "plugin/host_events.h"
#include "host/host_text.h"
#include "stand-ins/host/bench/dialog_answerer.h"
#include "stand-ins/host/bench/job_program.h"
#include "stand-ins/host/bench/panel_log.h"
#include "stand-ins/host/bench/path_view.h"
#include "stand-ins/host/bench/screenshot.h"
#include "stand-ins/host/bench/simulator_control.h"
#include "stand-ins/host/bench/tool_pane.h"
#include "stand-ins/host/plugin_module.h"

namespace {
constexpr int kPollMs = 50;
// Positions are gathered over this many polls into one log line.
constexpr long kMotionLogPolls = 10;
constexpr int kLogViewLines = 400;

wxString ValueText(const PanelControl& row, double value)
{
    switch (row.widget) {
    case Widget::Toggle:
        return value != 0.0 ? "on" : "off";
    case Widget::Lamp:
        return value != 0.0 ? "lit" : "dark";
    default:
        return wxString::Format("%.3f", value);
    }
}

wxString Joined(const std::vector<wxString>& labels)
{
    wxString text;
    for (const wxString& label : labels)
        text += (text.empty() ? "" : ", ") + label;
    return text;
}
}  // namespace

BenchFrame::PluginCall::PluginCall(BenchFrame& owner) : frame(owner)
{
    ++frame.pluginDepth;
}

BenchFrame::PluginCall::~PluginCall()
{
    if (--frame.pluginDepth > 0)
        return;
    frame.FlushEnableChanges();
    if (frame.quitting)
        frame.CallAfter([target = &frame] { target->Close(true); });
}

BenchFrame::BenchFrame(PanelLog& panelLog, SimulatorControl& simulator, const wxString& jobs)
    : wxFrame(nullptr, wxID_ANY, "Korvex bench - machine control", wxPoint(0, 0), wxSize(1580, 980)),
      log(panelLog),
      controller(simulator),
      jobFolder(jobs),
      dialogs(std::make_unique<DialogAnswerer>()),
      pollTimer(this)
{
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    panel = new MachinePanel(this, *this);
    panel->SetMinSize(wxSize(640, -1));
    columns->Add(panel, 0, wxEXPAND);

    auto* middle = new wxBoxSizer(wxVERTICAL);
    middle->Add(BuildControllerPane(this), 0, wxEXPAND | wxALL, 2);
    tools = new ToolPane(this, log);
    middle->Add(tools, 0, wxEXPAND | wxALL, 2);
    logView = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(380, -1),
                             wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP);
    middle->Add(new wxStaticText(this, wxID_ANY, "Panel log"), 0, wxLEFT, 2);
    middle->Add(logView, 1, wxEXPAND | wxALL, 2);
    columns->Add(middle, 0, wxEXPAND);

    // The 3-D view on the right: the plug-in's boxes open at the screen's
    // centre, and the safety move's box must leave the path it draws in the
    // view to be seen.
    auto* right = new wxBoxSizer(wxVERTICAL);
    pluginSwitch = new wxCheckBox(this, wxID_ANY, "Machine plug-in on");
    pluginSwitch->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& event) { SwitchPlugin(event.IsChecked()); });
    right->Add(pluginSwitch, 0, wxALL, 4);
    view = new PathView(this, [this] {
        if (plugin)
            plugin->DllOnDrawDisplay();
    });
    right->Add(view, 3, wxEXPAND | wxALL, 2);
    programList = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxSize(-1, 150));
    right->Add(programList, 1, wxEXPAND | wxALL, 2);
    columns->Add(right, 1, wxEXPAND);
    SetSizer(columns);
    CreateStatusBar(3);
    ShowStatus();

    panel->AttachRegion(CodeEnabledWhenIdleLast, tools);
    log.onLine = [this](const wxString& line) {
        if (logView->GetNumberOfLines() > kLogViewLines)
            logView->Remove(0, logView->XYToPosition(0, kLogViewLines / 4));
        logView->AppendText(line + "\n");
    };
    dialogs->onAnswered = [this](const SeenDialog& dialog, const wxString& answer) {
        wxString text = dialog.text;
        text.Replace("\n", " | ");
        log.Line("dialog \"" + dialog.title + "\": " + text + " -> " + answer);
    };
    Bind(wxEVT_TIMER, &BenchFrame::OnPollTimer, this, pollTimer.GetId());
    Bind(wxEVT_CLOSE_WINDOW, &BenchFrame::OnClose, this);
}

BenchFrame::~BenchFrame()
{
    log.onLine = nullptr;
}

wxWindow* BenchFrame::BuildControllerPane(wxWindow* parent)
{
    auto* pane = new wxPanel(parent);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(pane, wxID_ANY, "Simulated controller"));
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* start = new wxButton(pane, wxID_ANY, "Start");
    auto* stop = new wxButton(pane, wxID_ANY, "Stop");
    controllerState = new wxStaticText(pane, wxID_ANY, "");
    start->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        const wxString why = controller.Start();
        log.Line(why.empty() ? wxString("user: controller started") : "controller: " + why);
    });
    stop->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        const wxString why = controller.Stop();
        log.Line(why.empty() ? wxString("user: controller stopped") : "controller: " + why);
    });
    buttons->Add(start);
    buttons->Add(stop, 0, wxLEFT, 4);
    buttons->Add(controllerState, 1, wxLEFT | wxALIGN_CENTER_VERTICAL, 8);
    sizer->Add(buttons, 0, wxTOP, 2);
    consoleView = new wxTextCtrl(pane, wxID_ANY, "", wxDefaultPosition, wxSize(380, 110),
                                 wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP);
    sizer->Add(consoleView, 0, wxEXPAND | wxTOP, 2);
    pane->SetSizer(sizer);
    return pane;
}

bool BenchFrame::Connect(PluginModule& module, HostChannel& hostChannel, const wxString& apiDirectory)
{
    plugin = &module;
    channel = &hostChannel;
    bool flag = false;
    bool bound = false;
    {
        PluginCall call(*this);
        plugin->ktInit(HostChannel::kContext, HostChannel::Callback, &flag, wxTheApp);
        bound = plugin->DllInit(apiDirectory, HostChannel::kContext, HostChannel::Callback, wxTheApp);
        log.Line(wxString("host: controller library ") + (bound ? "bound" : "not bound") + " from " + apiDirectory);
        panel->RegisterAll([this](int32_t code) {
            const int32_t result = plugin->DllOnNotify(EventRegister, code);
            if (result != 0)
                log.Line(wxString::Format("host: no slot left for control %d", code));
            return result;
        });
    }
    log.Line(wxString::Format("host: %zu controls registered", PanelControls().size()));
    pollTimer.StartOnce(kPollMs);
    return bound;
}

void BenchFrame::SwitchPlugin(bool on)
{
    pluginSwitch->SetValue(on);
    log.Line(wxString("user: machine plug-in ") + (on ? "on" : "off"));
    PluginCall call(*this);
    plugin->DllOnNotify(EventEnable, on ? 1.0 : 0.0);
}

void BenchFrame::OnPollTimer(wxTimerEvent&)
{
    if (!plugin)
        return;
    {
        PluginCall call(*this);
        plugin->DllOnNotify(EventPoll, 0.0);
    }
    ++polls;
    tools->Sync();
    if (polls % kMotionLogPolls == 0) {
        log.FlushMotion();
        consoleView->ChangeValue(controller.ConsoleTail(8));
        consoleView->ShowPosition(consoleView->GetLastPosition());
        controllerState->SetLabel(controller.Running() ? "running" : "stopped");
        ShowStatus();
    }
    // The next poll comes a whole period after this one ends. On Windows a
    // yield handles messages until none is pending: a poll slower than its
    // period would be due again at once and keep a plug-in call that yields
    // from ever getting back.
    pollTimer.StartOnce(kPollMs);
}

void BenchFrame::ShowStatus()
{
    SetStatusText(linked ? "Link: up" : "Link: down", 0);
    SetStatusText(wxString::Format("Line: %d", currentLine), 1);
    SetStatusText(wxString::Format("Polls: %ld", polls), 2);
}

wxString BenchFrame::Label(int32_t code) const
{
    const PanelControl* row = FindPanelControl(code);
    return row ? row->label : wxString::Format("control %d", code);
}

void BenchFrame::OnControlValue(int slot, double value)
{
    const PanelControl* row = panel->ApplyValue(slot, value);
    if (!row)
        log.Line(wxString::Format("panel: value %g for unknown slot %d", value, slot));
    else if (IsMotionReadout(row->code))
        log.Motion(row->label, value);
    else
        log.Line(row->label + " = " + ValueText(*row, value));
}

void BenchFrame::OnControlText(int slot, const wxString& text)
{
    const PanelControl* row = panel->ApplyText(slot, text);
    wxString shown = text;
    shown.Replace("\n", " | ");
    log.Line((row ? row->label : wxString::Format("slot %d", slot)) + ": \"" + shown + "\"");
}

void BenchFrame::OnControlEnabled(int slot, bool enabled)
{
    const PanelControl* row = panel->ApplyEnabled(slot, enabled);
    const wxString label = row ? row->label : wxString::Format("slot %d", slot);
    (enabled ? enabledNow : disabledNow).push_back(label);
    if (!InPlugin())
        FlushEnableChanges();
}

void BenchFrame::FlushEnableChanges()
{
    if (!enabledNow.empty())
        log.Line("enabled: " + Joined(enabledNow));
    if (!disabledNow.empty())
        log.Line("disabled: " + Joined(disabledNow));
    enabledNow.clear();
    disabledNow.clear();
}

void BenchFrame::OnLinkState(bool isLinked)
{
    linked = isLinked;
    log.Line(linked ? "link: up" : "link: dropped");
    ShowStatus();
    if (onLinkNotice)
        onLinkNotice(linked);
}

void BenchFrame::OnCurrentLine(int line)
{
    currentLine = line;
    const bool inProgram = line >= 0 && line < static_cast<int>(program.size());
    log.Line(wxString::Format("current line %d", line) + (inProgram ? ": " + program[line] : wxString()));
    if (inProgram)
        programList->SetSelection(line);
    view->SetCurrentLine(line);
    ShowStatus();
}

void BenchFrame::OnRedraw()
{
    view->Refresh(false);
}

wxString BenchFrame::MdiText() const
{
    return panel->MdiText();
}

void BenchFrame::Press(int32_t code)
{
    log.Line("user: press " + Label(code));
    PluginCall call(*this);
    plugin->DllOnNotify(EventCommandBase + code, 1.0);
}

void BenchFrame::Release(int32_t code)
{
    log.Line("user: release " + Label(code));
    PluginCall call(*this);
    plugin->DllOnNotify(EventCommandBase + code, 0.0);
}

void BenchFrame::Edit(int32_t code, double value)
{
    log.Line(wxString::Format("user: %s := %g", Label(code), value));
    PluginCall call(*this);
    plugin->DllOnNotify(EventCommandBase + code, value);
}

void BenchFrame::RunMdi()
{
    log.Line("user: MDI \"" + panel->MdiText() + "\"");
    PluginCall call(*this);
    plugin->DllOnNotify(EventMdi, 0.0);
}

void BenchFrame::Post()
{
    const wxString path = wxFileName(jobFolder, "bench-job.nc").GetFullPath();
    wxFileName::Mkdir(jobFolder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    program = JobProgram(Parts::Get().GetTools());
    log.Line("user: post job to " + path);
    PluginCall call(*this);
    plugin->DllOnPostBegin(0, false);
    wxTextFile file;
    if (!(wxFileName::FileExists(path) ? file.Open(path) : file.Create(path))) {
        log.Line("host: cannot write " + path);
        return;
    }
    file.Clear();
    for (const wxString& line : program)
        file.AddLine(line);
    file.Write(wxTextFileType_Unix);
    file.Close();
    programList->Set(program);
    view->SetPath(ReadToolPath(program));
    const std::u16string name = ToHostText(path);
    plugin->DllOnPostEnd(name.c_str(), false);
}

wxString BenchFrame::Screenshot(const wxString& what, const wxString& path)
{
    Update();
    view->Render();
    wxWindow* target = what == "panel" ? static_cast<wxWindow*>(panel)
                       : what == "view" ? static_cast<wxWindow*>(view)
                       : what == "screen" ? nullptr
                                          : static_cast<wxWindow*>(this);
    const wxString why =
        SaveScreenArea(ScreenAreaOf(target), path, {view, [this] { return view->RenderAndRead(); }});
    log.Line(why.empty() ? "screenshot " + path : "screenshot failed: " + why);
    return why;
}

void BenchFrame::Quit(int code)
{
    exitCode = code;
    quitting = true;
    if (!InPlugin())
        CallAfter([this] { Close(true); });
}

void BenchFrame::OnClose(wxCloseEvent& event)
{
    pollTimer.Stop();
    if (channel)
        channel->DetachPanel();
    log.FlushMotion();
    if (onClosed)
        onClosed(exitCode);
    event.Skip();
}
