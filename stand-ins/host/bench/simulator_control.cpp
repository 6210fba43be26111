#include "stand-ins/host/bench/simulator_control.h"

#include <wx/filename.h>
#include <wx/utils.h>

#include "control/sim_control.h"
#include "stand-ins/host/bench/file_text.h"

namespace {

std::string FileName(const wxString& path) { return std::string(path.mb_str(*wxConvFileName)); }

wxString Quoted(const wxString& word)
{
    wxString escaped = word;
    // A Windows command line keeps backslashes that no quote follows.
#if !defined(_WIN32)
    escaped.Replace("\\", "\\\\");
#endif
    escaped.Replace("\"", "\\\"");
    return "\"" + escaped + "\"";
}

}  // namespace

SimulatorControl::SimulatorControl(const wxString& controlScript, const wxString& instanceFolder)
    : script(controlScript), folder(wxFileName::DirName(instanceFolder).GetAbsolutePath())
{
    // The plug-in appends the file name to the folder itself.
    if (folder.length() > 1 && wxFileName::IsPathSeparator(folder.Last()))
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
    for (const char* name : {sim_control::kServer, sim_control::kConsole}) {
        const sim_control::ProcessId pid = sim_control::LivePid(FileName(folder), name);
        if (pid > 0 && sim_control::Kill(pid))
            ++killed;
    }
    return killed > 0 ? wxString() : wxString("no controller process to kill in " + folder);
}

bool SimulatorControl::Running()
{
    return sim_control::LivePid(FileName(folder), sim_control::kServer) > 0 &&
           sim_control::LivePid(FileName(folder), sim_control::kConsole) > 0;
}

wxString SimulatorControl::Command(const wxString& command, wxString& answer)
{
    // Straight to the server's port, as the control program would: checks
    // run inside the plug-in's yields, where no child process is waited for.
    const int port = sim_control::ServerPort(FileName(folder));
    if (port == 0)
        return "no controller server in " + folder;
    std::string reply;
    if (!sim_control::Request(port, std::string(command.utf8_str()), reply))
        return "the controller server did not answer";
    answer = wxString::FromUTF8(reply.c_str());
    return answer.StartsWith("ok") ? wxString() : "the controller refused: " + answer;
}

wxString SimulatorControl::ConsoleTail(size_t lines) const
{
    const wxArrayString all = wxSplit(FileText(folder + "/cnc.exe.log"), '\n', '\0');
    wxString tail;
    for (size_t i = all.size() > lines ? all.size() - lines : 0; i < all.size(); ++i)
        tail += all[i] + (i + 1 < all.size() ? "\n" : "");
    return tail;
}
