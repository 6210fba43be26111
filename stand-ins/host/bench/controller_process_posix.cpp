#include "stand-ins/host/bench/controller_process.h"
#include "stand-ins/host/bench/file_text.h"

#include <signal.h>


long LiveControllerPid(const wxString& pidFile, const wxString& name)
{
    long pid = 0;
    if (!FileText(pidFile).Strip(wxString::both).ToLong(&pid) || pid <= 0)
        return 0;
    const wxString comm = FileText(wxString::Format("/proc/%ld/comm", pid)).Strip(wxString::both);
    return comm == name ? pid : 0;
}

bool KillControllerProcess(long pid) { return kill(static_cast<pid_t>(pid), SIGKILL) == 0; }
