// One handle on simulated controller instances, shared by simctl, the bench,
// the fault session and the simulator's tests. An instance folder holds the
// pid file of each program and the server's port file; the processes are
// looked at, ended and started by pid in the platform's own process list,
// and the server takes control requests on its port.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace sim_control {

using ProcessId = long;

constexpr const char* kServer = "CncServer.exe";
constexpr const char* kConsole = "cnc.exe";

// The pid that DIR/PROGRAM.pid holds, whether or not it still runs; 0
// without one.
ProcessId RecordedPid(const std::string& dir, const std::string& program);
// That pid while it still runs as PROGRAM, else 0: a pid the system has
// since given to another program does not count.
ProcessId LivePid(const std::string& dir, const std::string& program);
// The server's port from DIR's port file; 0 without one.
int ServerPort(const std::string& dir);
// One request line to the server on `port` and its reply line, each within
// `limitMs`; false when no reply came.
bool Request(int port, const std::string& line, std::string& reply, int limitMs = 3000);
// Polls `condition` every 10 ms until it holds or `limitMs` pass.
bool WaitUntil(const std::function<bool()>& condition, int limitMs);

// What differs by platform (processes_posix.cpp, processes_windows.cpp).

// The file name the process runs as ("cnc.exe"); empty once it has ended.
std::string ProgramName(ProcessId pid);
bool RunsAs(ProcessId pid, const std::string& program);
// Ended, whether or not its parent has collected it yet.
bool Gone(ProcessId pid);
// Asks it to end: a termination request where the platform has one that a
// windowless program receives, else at once.
void End(ProcessId pid);
// Ends it at once, as a crash would.
bool Kill(ProcessId pid);
// Stops every thread of it and returns once none runs any more; Thaw lets
// them go on.
bool Freeze(ProcessId pid);
bool Thaw(ProcessId pid);

// Runs PROGRAM with ARGUMENTS to its end, its output appended to LOG
// (dropped when LOG is empty); its exit status, -1 when it did not run or
// end normally.
int Run(const std::string& program, const std::vector<std::string>& arguments, const std::string& log = "");
// Starts DIR/PROGRAM DIR detached from this process, in DIR, its output into
// DIR/PROGRAM.log, and writes its pid file; 0 when it could not be started.
ProcessId Launch(const std::string& dir, const std::string& program);

// DIR/NAME in the platform's spelling.
std::string PathIn(const std::string& dir, const std::string& name);
// The folder, created when missing (with its parents), as a full path.
std::string MakeFolder(const std::string& dir);
// A fresh empty folder for one instance under the system's temporary folder.
std::string NewInstanceFolder();
// Replaces TO by a copy of FROM; a program that still maps the old file
// keeps it.
bool CopyFresh(const std::string& from, const std::string& to);
void RemoveFile(const std::string& path);
// The folder of the running program.
std::string ProgramFolder();
// The command line's words after the program's name.
std::vector<std::string> Arguments(int argc, char** argv);

}  // namespace sim_control
