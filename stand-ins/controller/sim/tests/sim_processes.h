// What the simulator's tests do to its processes, in the platform's own
// terms: the control program run to its end, and the server and console
// looked at, killed or frozen by process id.
#pragma once

#include <string>

using ProcessId = long;

// A fresh empty folder for one instance.
std::string MakeInstanceFolder();
// Runs the control program with ACTION and DIR, then WORDS (for cmd); its
// exit status, -1 when it did not run or end normally.
int RunSimctl(const std::string& action, const std::string& dir, const std::string& words = std::string());

// The file name the process runs as ("cnc.exe"); empty when none runs.
std::string ProgramName(ProcessId pid);
// Ended, whether or not its parent has collected it yet.
bool Gone(ProcessId pid);
// Ends it at once, without a chance to clean up.
bool Kill(ProcessId pid);
// Stops every thread of it; returns once none runs any more.
bool Freeze(ProcessId pid);
bool Thaw(ProcessId pid);
