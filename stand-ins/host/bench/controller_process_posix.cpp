#include "stand-ins/host/bench/controller_process.h"

#include <signal.h>

#include <fstream>
#include <sstream>

namespace {
// Read as a stream: the files under /proc report no length.
wxString FileText(const wxString& path)
{
    std::ifstream file(path.fn_str());
    std::ostringstream text;
    text << file.rdbuf();
    return wxString::FromUTF8(text.str().c_str());
}
}  // namespace

long LiveControllerPid(const wxString& pidFile, const wxString& name)
{
    long pid = 0;
    if (!FileText(pidFile).Strip(wxString::both).ToLong(&pid) || pid <= 0)
        return 0;
    const wxString comm = FileText(wxString::Format("/proc/%ld/comm", pid)).Strip(wxString::both);
    return comm == name ? pid : 0;
}

bool KillControllerProcess(long pid) { return kill(static_cast<pid_t>(pid), SIGKILL) == 0; }
