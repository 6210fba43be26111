// The controller's processes as the Linux process list shows them: one
// directory per process under the proc root, its executable's file name in
// the entry's "comm".
#pragma once

#include <dirent.h>
#include <sys/types.h>

#include <string>

#include "controller/process_list.h"

class LinuxProcessList : public ProcessWatch {
public:
    explicit LinuxProcessList(std::string procRoot);
    ~LinuxProcessList() override;
    LinuxProcessList(const LinuxProcessList&) = delete;
    LinuxProcessList& operator=(const LinuxProcessList&) = delete;

    // Both processes present. The two found last time are looked at first;
    // the whole list is read only when one of them has gone.
    bool IsControllerRunning() override;

private:
    bool StillRunning();
    bool Walk();
    // Reads one process's file name into `name`; false when it is gone.
    bool ReadName(pid_t pid, char* name, size_t capacity);
    bool HasEnded(pid_t pid);
    size_t ReadEntryFile(pid_t pid, const char* file, char* text, size_t capacity);
    DIR* RootDirectory();

    std::string root;
    // The user-interface and the server process last found; 0 for none.
    pid_t userInterfacePid = 0;
    pid_t serverPid = 0;
    DIR* rootDirectory = nullptr;
};
