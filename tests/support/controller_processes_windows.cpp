#include "tests/support/controller_processes.h"

#include "stand-ins/host/native_library.h"
#include "tests/support/windows_processes.h"

// The two programs are built under the controller's file names into a
// folder beside the test programs.
ControllerProcesses::ControllerProcesses() : folder(native_library::BesideProgram("..\\controller-processes"))
{
    for (const char* name : {"cnc.exe", "CncServer.exe"}) {
        const uint32_t id = windows_processes::Start(folder + "\\" + name);
        if (id == 0)
            return;
        pids.push_back(static_cast<pid_t>(id));
    }
}

ControllerProcesses::~ControllerProcesses()
{
    Stop();
}

void ControllerProcesses::Stop()
{
    for (pid_t id : pids)
        windows_processes::End(static_cast<uint32_t>(id));
    pids.clear();
}

// A Wine process list holds the programs of one prefix, and every test
// program of the suite shares it; the test script runs the tests that start
// or expect the controller's processes one at a time instead.
bool InPrivateProcessList()
{
    return false;
}

int RerunInPrivateProcessList()
{
    return -1;
}
