#include "controller/process_list.h"

#include <windows.h>

#include <tlhelp32.h>
#include <wchar.h>

namespace {
// The wide-character process entry of the 32-bit API; the snapshot calls
// refuse an entry whose size field says otherwise.
constexpr DWORD kProcessEntrySize = 556;
#if !defined(_WIN64)
static_assert(sizeof(PROCESSENTRY32W) == kProcessEntrySize, "PROCESSENTRY32W is 556 bytes");
#endif

class WindowsProcessList : public ProcessWatch {
public:
    // Both processes present. The two found last time are looked at first;
    // the whole list is read only when one of them has gone.
    bool IsControllerRunning() override { return StillRunning() || Walk(); }

private:
    bool StillRunning() const;
    bool Walk();

    // The user-interface and the server process last found; 0 for none.
    DWORD userInterfaceId = 0;
    DWORD serverId = 0;
};

// Looks at one process by id: still running, and under which file name. A
// process runs while its handle is not signalled; its exit code would not
// tell, since a process may end with the code that stands for running.
void SeeProcess(ControllerMarks& marks, DWORD id)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, id);
    if (!process)
        return;
    wchar_t path[MAX_PATH];
    DWORD length = MAX_PATH;
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    const bool named = QueryFullProcessImageNameW(process, 0, path, &length) != 0;
    CloseHandle(process);
    if (!running || !named)
        return;
    const wchar_t* fileName = wcsrchr(path, L'\\');
    marks.See(fileName ? fileName + 1 : path);
}

bool WindowsProcessList::StillRunning() const
{
    if (userInterfaceId == 0 || serverId == 0)
        return false;
    ControllerMarks marks;
    SeeProcess(marks, userInterfaceId);
    SeeProcess(marks, serverId);
    return marks.Both();
}

bool WindowsProcessList::Walk()
{
    userInterfaceId = 0;
    serverId = 0;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return false;
    ControllerMarks marks;
    PROCESSENTRY32W entry;
    entry.dwSize = kProcessEntrySize;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        const ControllerProcess process = ControllerProcessNamed(entry.szExeFile);
        if (!marks.Lacks(process))
            continue;
        marks.Set(process);
        if (process == ControllerProcess::UserInterface)
            userInterfaceId = entry.th32ProcessID;
        else
            serverId = entry.th32ProcessID;
        // The answer is known; the rest of a long list is left unread.
        if (marks.Both())
            break;
    }
    CloseHandle(snapshot);
    return marks.Both();
}
}  // namespace

ProcessWatch& SystemProcesses()
{
    static WindowsProcessList processes;
    return processes;
}
