#include "sim_control.h"

#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <filesystem>
#include <fstream>

#include "wide_text_windows.h"

namespace sim_control {
namespace {

// An open handle of the process while it runs, else null.
HANDLE OpenRunning(ProcessId pid, DWORD access)
{
    HANDLE process = OpenProcess(access | SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (process && WaitForSingleObject(process, 0) != WAIT_TIMEOUT) {
        CloseHandle(process);
        return nullptr;
    }
    return process;
}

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

HANDLE InheritedFile(const std::wstring& path, DWORD access, DWORD disposition)
{
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    // Deletable while open: a program just ended may hold its log a moment
    // longer, and that must not keep its folder from being removed.
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherited,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Starts the program without a window, `input` and `output` (when valid)
// as its standard handles; both are closed here.
bool Create(const std::wstring& program, std::wstring commandLine, HANDLE input, HANDLE output, DWORD flags,
            const wchar_t* folder, PROCESS_INFORMATION& started)
{
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    const bool redirected = input != INVALID_HANDLE_VALUE && output != INVALID_HANDLE_VALUE;
    if (redirected) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = input;
        startup.hStdOutput = output;
        startup.hStdError = output;
    }
    const bool ok = CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, redirected,
                                   CREATE_NO_WINDOW | flags, nullptr, folder, &startup, &started);
    for (HANDLE handle : {input, output}) {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
    if (ok)
        CloseHandle(started.hThread);
    return ok;
}

std::wstring Quoted(const std::string& word) { return L"\"" + Wide(word) + L"\""; }

}  // namespace

std::string ProgramName(ProcessId pid)
{
    HANDLE process = OpenRunning(pid, PROCESS_QUERY_LIMITED_INFORMATION);
    if (!process)
        return std::string();
    wchar_t image[MAX_PATH * 4];
    DWORD size = MAX_PATH * 4;
    std::wstring path;
    if (QueryFullProcessImageNameW(process, 0, image, &size))
        path.assign(image, size);
    CloseHandle(process);
    return Narrow(path.substr(path.find_last_of(L"\\/") + 1));
}

bool RunsAs(ProcessId pid, const std::string& program)
{
    const std::string name = ProgramName(pid);
    return !name.empty() && CompareStringOrdinal(Wide(name).c_str(), -1, Wide(program).c_str(), -1, TRUE) == CSTR_EQUAL;
}

bool Gone(ProcessId pid)
{
    HANDLE process = OpenRunning(pid, 0);
    if (process)
        CloseHandle(process);
    return !process;
}

// Windows has no termination request that a windowless program without a
// console receives. The wait is on the process's own handle: only once that
// is signalled has it let go of its files, and the folder may be removed.
void End(ProcessId pid) { Kill(pid); }

bool Kill(ProcessId pid)
{
    HANDLE process = OpenRunning(pid, PROCESS_TERMINATE);
    if (!process)
        return false;
    const bool killed = TerminateProcess(process, 1) && WaitForSingleObject(process, 5000) == WAIT_OBJECT_0;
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

int Run(const std::string& program, const std::vector<std::string>& arguments, const std::string& log)
{
    std::wstring commandLine = Quoted(program);
    for (const std::string& argument : arguments)
        commandLine += L" " + Quoted(argument);
    HANDLE input = INVALID_HANDLE_VALUE, output = INVALID_HANDLE_VALUE;
    if (!log.empty()) {
        input = InheritedFile(L"NUL", GENERIC_READ, OPEN_EXISTING);
        output = InheritedFile(Wide(log), FILE_APPEND_DATA, OPEN_ALWAYS);
    }
    PROCESS_INFORMATION started = {};
    if (!Create(Wide(program), commandLine, input, output, 0, nullptr, started))
        return -1;
    DWORD status = static_cast<DWORD>(-1);
    if (WaitForSingleObject(started.hProcess, 30000) != WAIT_OBJECT_0 || !GetExitCodeProcess(started.hProcess, &status))
        status = static_cast<DWORD>(-1);
    CloseHandle(started.hProcess);
    return static_cast<int>(status);
}

ProcessId Launch(const std::string& dir, const std::string& program)
{
    // The programs outlive this one: they must not hold its output open, or
    // a caller that reads that output to its end would wait for them.
    for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE})
        SetHandleInformation(GetStdHandle(which), HANDLE_FLAG_INHERIT, 0);
    const std::string path = PathIn(dir, program);
    HANDLE input = InheritedFile(L"NUL", GENERIC_READ, OPEN_EXISTING);
    HANDLE output = InheritedFile(Wide(path + ".log"), GENERIC_WRITE, CREATE_ALWAYS);
    PROCESS_INFORMATION started = {};
    if (input == INVALID_HANDLE_VALUE || output == INVALID_HANDLE_VALUE ||
        !Create(Wide(path), Quoted(path) + L" " + Quoted(dir), input, output, CREATE_NEW_PROCESS_GROUP,
                Wide(dir).c_str(), started))
        return 0;
    CloseHandle(started.hProcess);
    std::ofstream(path + ".pid", std::ios::trunc) << started.dwProcessId << "\n";
    return static_cast<ProcessId>(started.dwProcessId);
}

std::string PathIn(const std::string& dir, const std::string& name) { return dir + "\\" + name; }

std::string MakeFolder(const std::string& dir)
{
    const std::wstring wide = Wide(dir);
    std::error_code error;
    std::filesystem::create_directories(wide, error);
    if (!std::filesystem::is_directory(wide, error))
        return std::string();
    std::wstring full = std::filesystem::absolute(wide, error).lexically_normal().wstring();
    if (full.size() > 3 && full.back() == L'\\')
        full.pop_back();
    return Narrow(full);
}

std::string NewInstanceFolder()
{
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    if (length == 0)
        return std::string();
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::wstring dir = std::wstring(temp, length) + L"cncsim-" + std::to_wstring(GetCurrentProcessId()) +
                                 L"-" + std::to_wstring(GetTickCount() + attempt);
        if (CreateDirectoryW(dir.c_str(), nullptr))
            return Narrow(dir);
    }
    return std::string();
}

bool CopyFresh(const std::string& from, const std::string& to)
{
    const std::wstring target = Wide(to);
    if (CopyFileW(Wide(from).c_str(), target.c_str(), FALSE))
        return true;
    // A library that a host still has loaded cannot be overwritten, but it
    // can be moved aside: the host keeps its mapping, and a copy it still
    // holds stays in the folder until the folder goes.
    const std::wstring aside = target + L".replaced-" + std::to_wstring(GetTickCount());
    if (!MoveFileExW(target.c_str(), aside.c_str(), MOVEFILE_REPLACE_EXISTING))
        return false;
    DeleteFileW(aside.c_str());
    return CopyFileW(Wide(from).c_str(), target.c_str(), FALSE);
}

void RemoveFile(const std::string& path) { DeleteFileW(Wide(path).c_str()); }

std::string ProgramFolder()
{
    std::vector<wchar_t> path(MAX_PATH);
    DWORD length;
    while ((length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) == path.size())
        path.resize(path.size() * 2);
    const std::wstring program(path.data(), length);
    return Narrow(program.substr(0, program.find_last_of(L"\\/")));
}

std::vector<std::string> Arguments(int, char**)
{
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; words && i < count; ++i)
        arguments.push_back(Narrow(words[i]));
    LocalFree(words);
    return arguments;
}

}  // namespace sim_control
