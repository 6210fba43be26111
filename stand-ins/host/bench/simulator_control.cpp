#include "stand-ins/host/bench/simulator_control.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include <wx/filename.h>
#include <wx/utils.h>

namespace {
constexpr int kReplyTimeoutMs = 3000;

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
    // Straight to the server's port, as the control script would: checks
    // run inside the plug-in's yields, where no child process is waited for.
    long port = 0;
    if (!FileText(folder + "/CncServer.port").Strip(wxString::both).ToLong(&port) || port <= 0 || port > 65535)
        return "no controller server in " + folder;
    const int channel = socket(AF_INET, SOCK_STREAM, 0);
    if (channel < 0)
        return "no socket";
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const std::string request = std::string(command.utf8_str()) + "\n";
    std::string reply;
    if (connect(channel, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        send(channel, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        pollfd readable = {channel, POLLIN, 0};
        char chunk[4096];
        while (reply.find('\n') == std::string::npos && poll(&readable, 1, kReplyTimeoutMs) > 0) {
            const ssize_t got = recv(channel, chunk, sizeof chunk, 0);
            if (got <= 0)
                break;
            reply.append(chunk, static_cast<size_t>(got));
        }
    }
    close(channel);
    if (reply.find('\n') == std::string::npos)
        return "the controller server did not answer";
    answer = wxString::FromUTF8(reply.substr(0, reply.find('\n')).c_str());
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
