// The bench host: a machine-control panel that loads the plug-in and drives
// it as the CAM host does, beside a simulated controller. Without a script it
// is an interactive window; with one it plays the session and exits with 0
// when every step held.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include <wx/app.h>
#include <wx/cmdline.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/stdpaths.h>
#include <wx/textfile.h>
#include <wx/translation.h>

#include "stand-ins/host/bench/bench_frame.h"
#include "stand-ins/host/bench/host_channel.h"
#include "stand-ins/host/bench/panel_log.h"
#include "stand-ins/host/bench/panel_log_target.h"
#include "stand-ins/host/bench/script_runner.h"
#include "stand-ins/host/bench/settings_store.h"
#include "stand-ins/host/bench/simulator_control.h"
#include "stand-ins/host/bench/tool_pane.h"
#include "stand-ins/host/plugin_module.h"

namespace {
const wxCmdLineEntryDesc kOptions[] = {
    {wxCMD_LINE_OPTION, nullptr, "plugin", "the plug-in library", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_OPTION, nullptr, "simctl", "the simulated controller's control program", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_OPTION, nullptr, "instance", "the simulated controller's folder", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_OPTION, nullptr, "api-dir", "the folder handed to DllInit instead of the controller's",
     wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_OPTION, nullptr, "settings", "the host's settings file", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_OPTION, nullptr, "jobs", "where posted jobs are written", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_OPTION, nullptr, "log", "a copy of the panel log", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_OPTION, nullptr, "script", "a session to play; - reads standard input", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_OPTION, nullptr, "lang", "the host's language, such as de", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_SWITCH, nullptr, "start-controller", "start the controller before the plug-in, stop it at exit",
     wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, "h", "help", "this help", wxCMD_LINE_VAL_NONE, wxCMD_LINE_OPTION_HELP},
    {wxCMD_LINE_NONE, nullptr, nullptr, nullptr, wxCMD_LINE_VAL_NONE, 0}};

wxString Option(const wxCmdLineParser& parser, const char* name, const wxString& fallback)
{
    wxString value;
    return parser.Found(name, &value) ? value : fallback;
}
}  // namespace

class BenchApp : public wxApp {
public:
    void OnInitCmdLine(wxCmdLineParser& parser) override
    {
        parser.SetDesc(kOptions);
        parser.SetSwitchChars("-");
    }

    bool OnCmdLineParsed(wxCmdLineParser& parser) override
    {
        const wxString temp = wxFileName::GetTempDir();
        pluginPath = Option(parser, "plugin", KORVEX_PLUGIN_PATH);
        simctl = Option(parser, "simctl", KORVEX_SIMCTL_PATH);
        instance = Option(parser, "instance", temp + "/korvex-bench/controller");
        apiDirectory = Option(parser, "api-dir", wxString());
        settingsPath = Option(parser, "settings",
                              wxStandardPaths::Get().GetUserConfigDir() + "/.korvex-bench/settings");
        // The controller, which runs in a folder of its own, reads the posted
        // job by this path.
        wxFileName jobFolder(Option(parser, "jobs", temp + "/korvex-bench/jobs"));
        jobFolder.MakeAbsolute();
        jobs = jobFolder.GetFullPath();
        logPath = Option(parser, "log", wxString());
        scriptPath = Option(parser, "script", wxString());
        language = Option(parser, "lang", wxString());
        startController = parser.Found("start-controller");
        return true;
    }

    bool OnInit() override
    {
        if (!wxApp::OnInit())
            return false;
#if wxUSE_LIBPNG
        wxImage::AddHandler(new wxPNGHandler);
#endif
        log = std::make_unique<PanelLog>(logPath);
        previousLog = wxLog::SetActiveTarget(new PanelLogTarget(*log));
        if (!language.empty())
            SetLanguage();
        store = std::make_unique<SettingsStore>(settingsPath);
        controller = std::make_unique<SimulatorControl>(simctl, instance);
        if (startController)
            StartController();
        ToolPane::AddStandardTools();

        frame = new BenchFrame(*log, *controller, jobs);
        frame->onClosed = [this](int code) {
            exitCode = code;
            runner.reset();
        };
        frame->Show();
        channel = std::make_unique<HostChannel>(*store, *frame);
        try {
            plugin = std::make_unique<PluginModule>(std::string(pluginPath.utf8_str()));
        } catch (const std::exception& error) {
            return Abandon(wxString("host: cannot load the plug-in: ") + error.what());
        }
        log->Line("host: plug-in loaded from " + pluginPath);
        frame->Connect(*plugin, *channel, apiDirectory.empty() ? controller->Folder() : apiDirectory);
        return StartScript();
    }

    int OnRun() override
    {
        wxApp::OnRun();
        return exitCode;
    }

    int OnExit() override
    {
        // Unloading the plug-in writes its settings through the channel.
        plugin.reset();
        channel.reset();
        if (startedController) {
            const wxString why = controller->Stop();
            log->Line(why.empty() ? wxString("host: controller stopped") : "host: controller: " + why);
        }
        delete wxLog::SetActiveTarget(previousLog);
        log->Line(wxString::Format("host: exit %d", exitCode));
        return wxApp::OnExit();
    }

private:
    // A run that cannot begin fails as a failed check does: exit code 1, by
    // way of the ordinary exit, which stops the controller it started.
    bool Abandon(const wxString& why)
    {
        log->Line(why);
        frame->Quit(1);
        return true;
    }

    void StartController()
    {
        const wxString why = controller->Start();
        startedController = why.empty();
        log->Line(startedController ? "host: controller started in " + instance : "host: controller: " + why);
    }

    // The host's translations in that language, set up before any plug-in
    // is loaded, as a host does. They hold no catalogue of the bench's own,
    // so that the plug-in's texts come from its catalogue alone; the numbers
    // keep the C locale's format.
    void SetLanguage()
    {
        wxTranslations::Set(new wxTranslations);
        wxTranslations::Get()->SetLanguage(language);
        log->Line("host: language " + language);
    }

    bool StartScript()
    {
        if (scriptPath.empty())
            return true;
        runner = std::make_unique<ScriptRunner>(*frame);
        if (scriptPath == "-") {
            // Lines arrive as they are typed or piped, without blocking the panel.
            std::thread([this] {
                std::string line;
                while (std::getline(std::cin, line))
                    CallAfter([this, text = wxString::FromUTF8(line)] {
                        if (runner)
                            runner->Add(text);
                    });
                CallAfter([this] {
                    if (runner)
                        runner->EndOfInput();
                });
            }).detach();
            return true;
        }
        wxTextFile file;
        if (!file.Open(scriptPath))
            return Abandon("host: cannot read the script " + scriptPath);
        const wxString folder = wxFileName(scriptPath).GetPath();
        for (size_t i = 0; i < file.GetLineCount(); ++i)
            runner->Add(file[i], folder);
        runner->EndOfInput();
        return true;
    }

    wxString pluginPath, simctl, instance, apiDirectory, settingsPath, jobs, logPath, scriptPath, language;
    bool startController = false;
    bool startedController = false;
    std::unique_ptr<PanelLog> log;
    wxLog* previousLog = nullptr;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<SimulatorControl> controller;
    std::unique_ptr<HostChannel> channel;
    std::unique_ptr<PluginModule> plugin;
    std::unique_ptr<ScriptRunner> runner;
    BenchFrame* frame = nullptr;
    int exitCode = 0;
};

wxIMPLEMENT_APP(BenchApp);
