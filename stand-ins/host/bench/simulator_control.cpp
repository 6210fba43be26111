#include "stand-ins/host/bench/simulator_control.h"

#include <signal.h>

#include <fstream>
#include <sstream>

#include <wx/filename.h>
#include <wx/utils.h>

namespace {
wxString Quoted(const wxString& word)
{
    wxString escaped = word;
    escaped.Replace("\\", "\\\\");
    escaped.Replace("\"", "\\\"");
    return "\"" + escaped + "\"";
}

// Read as a stream: the files under /proc report no length.
wxString FileText(const wxString& path)
{
    std::ifstream file(path.fn_str());
    std::ostringstream text;
    text << file.rdbuf();
    return wxString::FromUTF8(text.str().c_str());
}

// The pid in `pidFile`, when that process still runs under `name`.
long LivePid(const wxString& pidFile, const wxString& name)
{
    long pid = 0;
    if (!FileText(pidFile).Strip(wxString::both).ToLong(&pid) || pid <= 0)
        return 0;
    const wxString comm = FileText(wxString::Format("/proc/%ld/comm", pid)).Strip(wxString::both);
    return comm == name ? pid : 0;
}
}  // namespace

SimulatorControl::SimulatorControl(const wxString& controlScript, const wxString& instanceFolder)
    : script(controlScript), folder(wxFileName::DirName(instanceFolder).GetAbsolutePath())
{
    // The plug-in appends the file name to the folder itself.
    if (folder.EndsWith("/") && folder.length() > 1)
        folder.RemoveLast();
}

wxString SimulatorControl::Run(const std::vector<wxString>& arguments, wxString& output)
{
    wxString command = Quoted(script);
    for (const wxString& argument : arguments)
        command += " " + Quoted(argument);
    wxArrayString out, errors;
    // No events while the script runs: the panel must not poll a controller
    // that is half started.
    const long status = wxExecute(command, out, errors, wxEXEC_SYNC | wxEXEC_NOEVENTS);
    output = wxJoin(out, '\n', '\0');
    if (status == 0)
        return wxString();
    const wxString said = wxJoin(errors, ' ', '\0') + (errors.empty() ? output : wxString());
    return wxString::Format("%s %s failed (%ld): ", wxFileName(script).GetFullName(),
                            arguments.empty() ? wxString() : arguments[0], status) + said;
}

wxString SimulatorControl::Start()
{
    wxString output;
    return Run({"start", folder}, output);
}

wxString SimulatorControl::Stop()
{
    wxString output;
    return Run({"stop", folder}, output);
}

wxString SimulatorControl::Kill()
{
    int killed = 0;
    for (const char* name : {"CncServer.exe", "cnc.exe"}) {
        const long pid = LivePid(folder + "/" + name + ".pid", name);
        if (pid > 0 && kill(static_cast<pid_t>(pid), SIGKILL) == 0)
            ++killed;
    }
    return killed > 0 ? wxString() : wxString("no controller process to kill in " + folder);
}

bool SimulatorControl::Running()
{
    return LivePid(folder + "/CncServer.exe.pid", "CncServer.exe") > 0 &&
           LivePid(folder + "/cnc.exe.pid", "cnc.exe") > 0;
}

wxString SimulatorControl::Command(const wxString& command, wxString& answer)
{
    std::vector<wxString> arguments = {"cmd", folder};
    for (const wxString& word : wxSplit(command, ' ', '\0'))
        if (!word.empty())
            arguments.push_back(word);
    return Run(arguments, answer);
}

wxString SimulatorControl::ConsoleTail(size_t lines) const
{
    const wxArrayString all = wxSplit(FileText(folder + "/cnc.exe.log"), '\n', '\0');
    wxString tail;
    for (size_t i = all.size() > lines ? all.size() - lines : 0; i < all.size(); ++i)
        tail += all[i] + (i + 1 < all.size() ? "\n" : "");
    return tail;
}
