#include "controller/process_list_linux.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// A process that has ended keeps its entry until its parent reaps it, with
// the state Z (or X) in its stat line after the name in parentheses. It no
// longer runs; the stat is read only for entries whose name counts.
bool LinuxProcessList::HasEnded(pid_t pid) const
{
    char path[4096];
    const int written = std::snprintf(path, sizeof path, "%s/%d/stat", root.c_str(), static_cast<int>(pid));
    if (written < 0 || static_cast<size_t>(written) >= sizeof path)
        return false;
    const int file = open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    char line[512];
    const ssize_t length = read(file, line, sizeof line - 1);
    close(file);
    if (length <= 0)
        return false;
    line[length] = '\0';
    const char* nameEnd = std::strrchr(line, ')');
    if (!nameEnd || nameEnd[1] != ' ')
        return false;
    return nameEnd[2] == 'Z' || nameEnd[2] == 'X';
}

bool LinuxProcessList::StillRunning() const
{
    if (userInterfacePid == 0 || serverPid == 0)
        return false;
    ControllerMarks marks;
    char name[kNameCapacity];
    for (pid_t pid : {userInterfacePid, serverPid}) {
        if (ReadName(pid, name, sizeof name) && !HasEnded(pid))
            marks.See(name);
    }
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
        ControllerMarks seen = marks;
        seen.See(name);
        const bool newUserInterface = seen.userInterface && !marks.userInterface;
        const bool newServer = seen.server && !marks.server;
        if ((!newUserInterface && !newServer) || HasEnded(pid))
            continue;
        marks = seen;
        if (newUserInterface)
            userInterfacePid = pid;
        if (newServer)
            serverPid = pid;
        if (marks.Both())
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
