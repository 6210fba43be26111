#include <gtest/gtest.h>

#include <wx/init.h>
#include <wx/log.h>

#if defined(_WIN32)
#include <windows.h>
#include <tlhelp32.h>

namespace {
// GoogleTest, built for Windows, starts a thread of its own the first time a
// test program's thread uses one of its per-thread values (a SCOPED_TRACE, a
// failed assertion, an EXPECT_CALL), often a few milliseconds before the
// program ends. Wine, ending a process while one of its threads is still
// being started, has been seen to crash the process after every test had
// passed. So the program ends only once every thread it has has begun to run
// its own code, which each one shows here before its start routine runs.
volatile LONG threadsStarted = 0;

void NTAPI OnThreadEvent(PVOID, DWORD reason, PVOID)
{
    if (reason == DLL_THREAD_ATTACH)
        InterlockedIncrement(&threadsStarted);
}

extern "C" __attribute__((section(".CRT$XLF"), used)) const PIMAGE_TLS_CALLBACK korvexThreadStarted = OnThreadEvent;

LONG OtherThreadsOfThisProcess()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    LONG count = 0;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId() && entry.th32ThreadID != GetCurrentThreadId())
            ++count;
    CloseHandle(snapshot);
    return count;
}

// A thread that ended has been counted as started and is no longer listed.
void WaitUntilEveryThreadHasStarted()
{
    for (int tries = 0; tries < 10000 && threadsStarted < OtherThreadsOfThisProcess(); ++tries)
        Sleep(1);
}
}  // namespace
#else
namespace {
void WaitUntilEveryThreadHasStarted() {}
}  // namespace
#endif

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    int result = 1;
    {
        wxInitializer initializer;
        if (initializer.IsOk())
            result = RUN_ALL_TESTS();
    }
    WaitUntilEveryThreadHasStarted();
    return result;
}
