#include "controller/process_list_linux.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {
// A comm holds at most 15 characters and its line feed.
constexpr size_t kNameCapacity = 64;

// The entries of the proc root that are processes have a name of digits only.
pid_t PidOfEntry(const char* entry)
{
    if (*entry < '1' || *entry > '9')
        return 0;
    char* end = nullptr;
    const long pid = std::strtol(entry, &end, 10);
    return *end == '\0' && pid <= INT_MAX ? static_cast<pid_t>(pid) : 0;
}
}  // namespace

LinuxProcessList::LinuxProcessList(std::string procRoot) : root(std::move(procRoot)) {}

bool LinuxProcessList::IsControllerRunning()
{
    return StillRunning() || Walk();
}

bool LinuxProcessList::ReadName(pid_t pid, char* name, size_t capacity) const
{
    char path[4096];
    const int written = std::snprintf(path, sizeof path, "%s/%d/comm", root.c_str(), static_cast<int>(pid));
    if (written < 0 || static_cast<size_t>(written) >= sizeof path)
        return false;
    const int file = open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    const ssize_t length = read(file, name, capacity - 1);
    close(file);
    if (length <= 0)
        return false;
    size_t end = static_cast<size_t>(length);
    if (name[end - 1] == '\n')
        --end;
    name[end] = '\0';
    return true;
}

bool LinuxProcessList::StillRunning() const
{
    if (userInterfacePid == 0 || serverPid == 0)
        return false;
    ControllerMarks marks;
    char name[kNameCapacity];
    if (ReadName(userInterfacePid, name, sizeof name))
        marks.See(name);
    if (ReadName(serverPid, name, sizeof name))
        marks.See(name);
    return marks.Both();
}

bool LinuxProcessList::Walk()
{
    userInterfacePid = 0;
    serverPid = 0;
    DIR* directory = opendir(root.c_str());
    if (!directory)
        return false;
    ControllerMarks marks;
    char name[kNameCapacity];
    while (const dirent* entry = readdir(directory)) {
        const pid_t pid = PidOfEntry(entry->d_name);
        if (pid == 0 || !ReadName(pid, name, sizeof name))
            continue;
        const ControllerMarks before = marks;
        const bool both = marks.See(name);
        if (marks.userInterface && !before.userInterface)
            userInterfacePid = pid;
        if (marks.server && !before.server)
            serverPid = pid;
        if (both)
            break;
    }
    closedir(directory);
    return marks.Both();
}

ProcessWatch& SystemProcesses()
{
    static LinuxProcessList processes("/proc");
    return processes;
}
