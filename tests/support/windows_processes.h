// Real Win32 child processes for tests that need programs in the process list.
#pragma once

#include <cstdint>
#include <string>

namespace windows_processes {

// Starts the program at `path` (UTF-8) and returns its process id, 0 when it
// could not be started.
uint32_t Start(const std::string& path);
// Ends the process with `exitCode` and waits until it has left the process list.
void End(uint32_t id, uint32_t exitCode = 1);

// A handle on a process, held as a host or a debugger may hold one: after the
// process has ended, its id and its exit code stay readable until the
// handle is closed.
class HeldProcess {
public:
    explicit HeldProcess(uint32_t id);
    ~HeldProcess();
    HeldProcess(const HeldProcess&) = delete;
    HeldProcess& operator=(const HeldProcess&) = delete;

    bool Held() const { return handle != nullptr; }

private:
    void* handle;
};

}  // namespace windows_processes
