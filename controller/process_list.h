// Whether the controller runs: its user-interface process ("korvex.exe" or
// "cnc.exe") and its server process ("CncServer.exe") both in the process
// list, names compared whole and without regard to case.
#pragma once

class ProcessWatch {
public:
    virtual ~ProcessWatch() = default;
    virtual bool IsControllerRunning() = 0;
};

// Which of the controller's two processes an executable file name stands for.
enum class ControllerProcess { None, UserInterface, Server };

ControllerProcess ControllerProcessNamed(const char* fileName);
ControllerProcess ControllerProcessNamed(const wchar_t* fileName);

// The marks a walk of the process list keeps; both set means running.
struct ControllerMarks {
    bool userInterface = false;
    bool server = false;

    // Whether `process` is one of the two and not yet marked.
    bool Lacks(ControllerProcess process) const;
    void Set(ControllerProcess process);
    // Marks the process a file name stands for; true once both are set.
    template <typename Char>
    bool See(const Char* fileName)
    {
        Set(ControllerProcessNamed(fileName));
        return Both();
    }
    bool Both() const { return userInterface && server; }
};

// The operating system's process list.
ProcessWatch& SystemProcesses();
