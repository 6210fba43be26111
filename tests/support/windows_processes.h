// Real Win32 child processes for tests that need programs in the process list.
#pragma once

#include <cstdint>
#include <string>

namespace windows_processes {

// Starts the program at `path` (UTF-8) and returns its process id, 0 when it
// could not be started.
uint32_t Start(const std::string& path);
// Ends the process and waits until it has left the process list.
void End(uint32_t id);

}  // namespace windows_processes
