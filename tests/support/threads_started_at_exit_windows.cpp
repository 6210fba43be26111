// A Win32 test program ends only once every thread it has has begun to run.
//
// GoogleTest, built for Windows, starts a thread of its own the first time a
// test program's thread uses one of its per-thread values (a SCOPED_TRACE, a
// failed assertion, an EXPECT_CALL), often a few milliseconds before the
// program ends. Wine, ending a process while one of its threads is still
// being started, has been seen to crash the process with a segmentation
// fault after every test had passed. Each thread shows here that it has
// started, before its start routine runs; at exit the program waits for the
// threads that have not yet.
#include <windows.h>
#include <tlhelp32.h>

namespace {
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

// Destroyed at exit, after main has returned and before the process ends its
// threads. A thread that has ended was counted as started and is no longer
// listed; one that never starts holds the exit for 10 s at most.
struct WaitForStartingThreads {
    ~WaitForStartingThreads()
    {
        for (int tries = 0; tries < 10000 && threadsStarted < OtherThreadsOfThisProcess(); ++tries)
            Sleep(1);
    }
} waitForStartingThreads;
}  // namespace
