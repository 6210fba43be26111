// Whether the controller runs: its user-interface process ("korvex.exe" or
// "cnc.exe") and its server process ("CncServer.exe") both in the process
// list, names compared whole and without regard to case.
#pragma once

#include <string>

class ProcessWatch {
public:
    virtual ~ProcessWatch() = default;
    virtual bool IsControllerRunning() = 0;
};

// The marks a walk of the process list keeps; both set means running.
struct ControllerMarks {
    bool userInterface = false;
    bool server = false;

    // Looks at one executable file name; true once both marks are set.
    bool See(const char* fileName);
    bool Both() const { return userInterface && server; }
};

// The operating system's process list.
ProcessWatch& SystemProcesses();

bool IsControllerRunning();
