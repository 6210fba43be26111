#include "tests/support/windows_processes.h"

#include <windows.h>

#include <vector>

namespace windows_processes {

uint32_t Start(const std::string& path)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
    std::vector<wchar_t> program(length > 0 ? length : 1);
    MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, program.data(), length);
    // CreateProcessW may write into its command line.
    std::vector<wchar_t> commandLine(program);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    // Detached, so that no console is made for it that would share the
    // test program's output.
    if (!CreateProcessW(program.data(), commandLine.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                        nullptr, &startup, &started))
        return 0;
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return started.dwProcessId;
}

void End(uint32_t id, uint32_t exitCode)
{
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
    if (!process)
        return;
    TerminateProcess(process, exitCode);
    WaitForSingleObject(process, INFINITE);
    CloseHandle(process);
}

HeldProcess::HeldProcess(uint32_t id)
    : handle(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, id))
{
}

HeldProcess::~HeldProcess()
{
    if (handle)
        CloseHandle(handle);
}

}  // namespace windows_processes
