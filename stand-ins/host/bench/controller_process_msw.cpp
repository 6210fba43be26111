#include "stand-ins/host/bench/controller_process.h"

#include <windows.h>

#include <wx/filename.h>

#include "stand-ins/host/bench/file_text.h"

long LiveControllerPid(const wxString& pidFile, const wxString& name)
{
    // Read quietly: the control program removes the file when it stops the
    // controller, and a missing file only means no such process.
    long pid = 0;
    if (!FileText(pidFile).Strip(wxString::both).ToLong(&pid) || pid <= 0)
        return 0;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (!process)
        return 0;
    wchar_t image[MAX_PATH * 4];
    DWORD size = MAX_PATH * 4;
    const bool live = WaitForSingleObject(process, 0) == WAIT_TIMEOUT &&
                      QueryFullProcessImageNameW(process, 0, image, &size) &&
                      wxFileName(wxString(image, size)).GetFullName().IsSameAs(name, false);
    CloseHandle(process);
    return live ? pid : 0;
}

bool KillControllerProcess(long pid)
{
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid));
    if (!process)
        return false;
    const bool killed = TerminateProcess(process, 1);
    CloseHandle(process);
    return killed;
}
