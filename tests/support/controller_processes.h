// The controller as the process list shows it: two sleeping programs under
// the names of its user-interface and server processes.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <string>
#include <vector>

class ControllerProcesses {
public:
    // Starts "cnc.exe" and "CncServer.exe", copies of sleep from a private folder.
    ControllerProcesses();
    ~ControllerProcesses();
    ControllerProcesses(const ControllerProcesses&) = delete;
    ControllerProcesses& operator=(const ControllerProcesses&) = delete;

    bool Started() const { return pids.size() == 2; }
    // Kills both and waits until they are gone from the process list.
    void Stop();

private:
    std::string folder;
    std::vector<pid_t> pids;
};

// The plug-in reads the whole system's process list, so tests that start or
// expect the controller's processes run in a PID namespace with a /proc of
// their own: they see no one else's stand-ins and no one sees theirs.
bool InPrivateProcessList();
// Runs the current test again in such a namespace and returns its exit
// status, 0 when it passed; -1 when no namespace can be made here.
int RerunInPrivateProcessList();
// For a test's SetUp: outside a process list of its own, runs the test again
// inside one and checks that it passed there. True when it did, so that this
// run of the test does nothing more.
inline bool RanInPrivateProcessList()
{
    if (InPrivateProcessList())
        return false;
    const int status = RerunInPrivateProcessList();
    if (status == -1)
        return false;
    EXPECT_EQ(0, status) << "in a process list of its own";
    return true;
}
