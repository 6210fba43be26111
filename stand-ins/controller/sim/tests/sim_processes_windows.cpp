#include "sim_processes.h"

#include <windows.h>
#include <tlhelp32.h>

#include <functional>

#include "stand-ins/host/native_library.h"
#include "wide_text_windows.h"

namespace {

// Applies `action` to every thread of the process; false when it has none
// or the action failed for one.
bool ForEachThread(ProcessId pid, const std::function<bool(HANDLE)>& action)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return false;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    bool any = false, ok = true;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != static_cast<DWORD>(pid))
            continue;
        HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, entry.th32ThreadID);
        if (!thread) {
            ok = false;
            continue;
        }
        any = true;
        ok = action(thread) && ok;
        CloseHandle(thread);
    }
    CloseHandle(snapshot);
    return any && ok;
}

}  // namespace

std::string MakeInstanceFolder()
{
    wchar_t temp[MAX_PATH + 1];
    DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    if (length == 0)
        return std::string();
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        std::wstring dir = std::wstring(temp, length) + L"cncsim-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                           std::to_wstring(GetTickCount() + attempt);
        if (CreateDirectoryW(dir.c_str(), nullptr))
            return Narrow(dir);
    }
    return std::string();
}

int RunSimctl(const std::string& action, const std::string& dir, const std::string& words)
{
    std::wstring program = Wide(native_library::BesideProgram(SIMCTL));
    std::wstring commandLine =
        L"\"" + program + L"\" " + Wide(action) + L" \"" + Wide(dir) + L"\" " + Wide(words);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &started))
        return -1;
    DWORD status = static_cast<DWORD>(-1);
    if (WaitForSingleObject(started.hProcess, 30000) != WAIT_OBJECT_0 || !GetExitCodeProcess(started.hProcess, &status))
        status = static_cast<DWORD>(-1);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return static_cast<int>(status);
}

std::string ProgramName(ProcessId pid)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (!process)
        return std::string();
    wchar_t image[MAX_PATH * 4];
    DWORD size = MAX_PATH * 4;
    std::wstring path;
    if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT && QueryFullProcessImageNameW(process, 0, image, &size))
        path.assign(image, size);
    CloseHandle(process);
    return Narrow(path.substr(path.find_last_of(L"\\/") + 1));
}

bool Gone(ProcessId pid)
{
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (!process)
        return true;
    bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

bool Kill(ProcessId pid)
{
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (!process)
        return false;
    bool killed = TerminateProcess(process, 1) && WaitForSingleObject(process, 5000) == WAIT_OBJECT_0;
    CloseHandle(process);
    return killed;
}

// SuspendThread only asks; reading the thread's context waits until it has
// stopped.
bool Freeze(ProcessId pid)
{
    return ForEachThread(pid, [](HANDLE thread) {
        CONTEXT context = {};
        context.ContextFlags = CONTEXT_CONTROL;
        return SuspendThread(thread) != static_cast<DWORD>(-1) && GetThreadContext(thread, &context);
    });
}

bool Thaw(ProcessId pid)
{
    return ForEachThread(pid, [](HANDLE thread) { return ResumeThread(thread) != static_cast<DWORD>(-1); });
}
