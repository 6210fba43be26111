// simctl.exe: the control script's commands for Windows, where there is no
// shell to run it:
//   simctl.exe start DIR | stop DIR | status DIR | cmd DIR WORDS...
// with the same files in DIR, the same exit statuses and the same texts; cmd
// passes the fault controls ("die-at-call N", "stall-at-call N MS",
// "slow-calls MS", "hang MS") and counts ("calls", "commands", "links") on
// like any other request. The built files come from %KORVEX_SIM_BIN%,
// else from this program's folder. The programs end through TerminateProcess:
// Windows has no termination request a windowless console-less program
// receives, so stop removes the server's port file itself, as it does the
// one a server ordered to die at a call leaves behind.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "sim_client.h"
#include "sim_socket.h"
#include "wide_text_windows.h"

namespace {

const wchar_t* const kPrograms[] = {L"CncServer.exe", L"cnc.exe"};

std::wstring ModulePath(HMODULE module)
{
    std::vector<wchar_t> path(MAX_PATH);
    DWORD length;
    while ((length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()))) == path.size())
        path.resize(path.size() * 2);
    return std::wstring(path.data(), length);
}

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L"\\/")); }

std::wstring Artifacts()
{
    wchar_t value[32768];
    DWORD length = GetEnvironmentVariableW(L"KORVEX_SIM_BIN", value, 32768);
    if (length > 0 && length < 32768)
        return value;
    return FolderOf(ModulePath(nullptr));
}

std::wstring FullPath(const std::wstring& path)
{
    std::vector<wchar_t> full(MAX_PATH);
    DWORD length;
    while ((length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr)) >=
           full.size())
        full.resize(length + 1);
    return std::wstring(full.data(), length);
}

bool EndsWithName(const std::wstring& path, const std::wstring& name)
{
    return path.size() > name.size() && (path[path.size() - name.size() - 1] == L'\\' ||
                                         path[path.size() - name.size() - 1] == L'/') &&
           CompareStringOrdinal(path.c_str() + path.size() - name.size(), -1, name.c_str(), -1, TRUE) == CSTR_EQUAL;
}

std::wstring PidFile(const std::wstring& dir, const std::wstring& name) { return dir + L"\\" + name + L".pid"; }

// An open handle of NAME in DIR while it still runs as that program, else
// null: a pid the system has given to another program does not count.
HANDLE Running(const std::wstring& dir, const std::wstring& name)
{
    std::ifstream file(Narrow(PidFile(dir, name)));
    DWORD pid = 0;
    if (!(file >> pid) || pid == 0)
        return nullptr;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
    if (!process)
        return nullptr;
    wchar_t image[MAX_PATH * 4];
    DWORD size = MAX_PATH * 4;
    if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT && QueryFullProcessImageNameW(process, 0, image, &size) &&
        EndsWithName(std::wstring(image, size), name))
        return process;
    CloseHandle(process);
    return nullptr;
}

bool IsRunning(const std::wstring& dir, const std::wstring& name, DWORD* pid = nullptr)
{
    HANDLE process = Running(dir, name);
    if (!process)
        return false;
    if (pid)
        *pid = GetProcessId(process);
    CloseHandle(process);
    return true;
}

bool WaitUntil(const std::function<bool()>& condition, int milliseconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Starts DIR\NAME DIR without a window, its output into DIR\NAME.log.
bool Launch(const std::wstring& dir, const std::wstring& name)
{
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    // Deletable while open: a program just ended may hold its log a moment
    // longer, and that must not keep its folder from being removed.
    HANDLE log = CreateFileW((dir + L"\\" + name + L".log").c_str(), GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             &inherited, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING,
                               0, nullptr);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = log;
    startup.hStdError = log;
    const std::wstring program = dir + L"\\" + name;
    std::wstring commandLine = L"\"" + program + L"\" \"" + dir + L"\"";
    PROCESS_INFORMATION started = {};
    bool ok = log != INVALID_HANDLE_VALUE && input != INVALID_HANDLE_VALUE &&
              CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE,
                             CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP, nullptr, dir.c_str(), &startup, &started);
    if (log != INVALID_HANDLE_VALUE)
        CloseHandle(log);
    if (input != INVALID_HANDLE_VALUE)
        CloseHandle(input);
    if (!ok) {
        std::fprintf(stderr, "simctl: %s did not start (error %lu)\n", Narrow(name).c_str(), GetLastError());
        return false;
    }
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    std::ofstream(Narrow(PidFile(dir, name)), std::ios::trunc) << started.dwProcessId << "\n";
    return true;
}

std::wstring PortFile(const std::wstring& dir) { return Wide(PortFilePath(Narrow(dir))); }

bool HasPort(const std::wstring& dir)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    return GetFileAttributesExW(PortFile(dir).c_str(), GetFileExInfoStandard, &data) &&
           (data.nFileSizeLow > 0 || data.nFileSizeHigh > 0);
}

int Stop(const std::wstring& dir)
{
    for (const wchar_t* name : {L"cnc.exe", L"CncServer.exe"}) {
        if (HANDLE process = Running(dir, name)) {
            TerminateProcess(process, 1);
            WaitForSingleObject(process, 3000);
            CloseHandle(process);
        }
        DeleteFileW(PidFile(dir, name).c_str());
    }
    DeleteFileW(PortFile(dir).c_str());
    return 0;
}

int Start(std::wstring dir)
{
    // The programs outlive this one: they must not hold its output open, or
    // a caller that reads that output to its end would wait for them.
    for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE})
        SetHandleInformation(GetStdHandle(which), HANDLE_FLAG_INHERIT, 0);
    const std::wstring bin = Artifacts();
    CreateDirectoryW(dir.c_str(), nullptr);
    dir = FullPath(dir);
    for (const wchar_t* name : kPrograms) {
        if (IsRunning(dir, name)) {
            std::fprintf(stderr, "simctl: %s already runs in %s\n", Narrow(name).c_str(), Narrow(dir).c_str());
            return 1;
        }
    }
    for (const wchar_t* name : {L"cncapi.dll", L"CncServer.exe", L"cnc.exe"}) {
        if (!CopyFileW((bin + L"\\" + name).c_str(), (dir + L"\\" + name).c_str(), FALSE)) {
            std::fprintf(stderr, "simctl: cannot copy %s\\%s; build first\n", Narrow(bin).c_str(),
                         Narrow(name).c_str());
            return 1;
        }
    }
    DeleteFileW(PortFile(dir).c_str());
    if (!Launch(dir, L"CncServer.exe") || !WaitUntil([&] { return HasPort(dir); }, 5000)) {
        std::fprintf(stderr, "simctl: the server did not come up; see %s\\CncServer.exe.log\n", Narrow(dir).c_str());
        Stop(dir);
        return 1;
    }
    if (!Launch(dir, L"cnc.exe")) {
        Stop(dir);
        return 1;
    }
    std::ifstream portFile(Narrow(PortFile(dir)));
    unsigned port = 0;
    portFile >> port;
    std::printf("simctl: started in %s (port %u)\n", Narrow(dir).c_str(), port);
    return 0;
}

int Status(const std::wstring& dir)
{
    int running = 0;
    for (const wchar_t* name : kPrograms) {
        DWORD pid = 0;
        if (IsRunning(dir, name, &pid)) {
            std::printf("%s running (pid %lu)\n", Narrow(name).c_str(), pid);
            ++running;
        } else {
            std::printf("%s stopped\n", Narrow(name).c_str());
        }
    }
    return running == 2 ? 0 : 1;
}

int Command(const std::wstring& dir, const std::string& words)
{
    std::ifstream portFile(Narrow(PortFile(dir)));
    long port = 0;
    if (!(portFile >> port) || port <= 0 || port > 65535) {
        std::fprintf(stderr, "simctl: no server in %s\n", Narrow(dir).c_str());
        return 1;
    }
    SimSocket::PreparePlatform();
    SimSocket server = SimSocket::Connect(static_cast<uint16_t>(port), 3000);
    std::string reply;
    if (!server.SendAll(words + "\n", 3000) || !server.ReceiveLine(reply, 3000)) {
        std::fprintf(stderr, "simctl: no reply\n");
        return 1;
    }
    std::printf("%s\n", reply.c_str());
    return reply.compare(0, 2, "ok") == 0 ? 0 : 1;
}

int Usage()
{
    std::fprintf(stderr, "usage: simctl start|stop|status DIR | simctl cmd DIR WORDS...\n");
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3)
        return Usage();
    const std::wstring action = argv[1], dir = argv[2];
    if (action == L"cmd" && argc >= 4) {
        std::string words;
        for (int i = 3; i < argc; ++i)
            words += (i > 3 ? " " : "") + Narrow(argv[i]);
        return Command(dir, words);
    }
    if (argc != 3)
        return Usage();
    if (action == L"start")
        return Start(dir);
    if (action == L"stop")
        return Stop(dir);
    if (action == L"status")
        return Status(dir);
    return Usage();
}
