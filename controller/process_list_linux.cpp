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

LinuxProcessList::~LinuxProcessList()
{
    if (rootDirectory)
        closedir(rootDirectory);
}

// The proc root stays open between polls: each process's files are then
// opened relative to it, without a lookup of the whole path every time.
DIR* LinuxProcessList::RootDirectory()
{
    if (!rootDirectory)
        rootDirectory = opendir(root.c_str());
    return rootDirectory;
}

bool LinuxProcessList::IsControllerRunning()
{
    return StillRunning() || Walk();
}

// Reads one of a process's small files into `text`, NUL-terminated; the
// number of bytes read, 0 when the process or the file is gone.
size_t LinuxProcessList::ReadEntryFile(pid_t pid, const char* file, char* text, size_t capacity)
{
    DIR* directory = RootDirectory();
    if (!directory)
        return 0;
    char path[64];
    const int written = std::snprintf(path, sizeof path, "%d/%s", static_cast<int>(pid), file);
    if (written < 0 || static_cast<size_t>(written) >= sizeof path)
        return 0;
    const int descriptor = openat(dirfd(directory), path, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return 0;
    const ssize_t length = read(descriptor, text, capacity - 1);
    close(descriptor);
    if (length <= 0)
        return 0;
    text[length] = '\0';
    return static_cast<size_t>(length);
}

bool LinuxProcessList::ReadName(pid_t pid, char* name, size_t capacity)
{
    const size_t length = ReadEntryFile(pid, "comm", name, capacity);
    if (length == 0)
        return false;
    if (name[length - 1] == '\n')
        name[length - 1] = '\0';
    return true;
}

// A process that has ended keeps its entry until its parent reaps it, with
// the state Z (or X) in its stat line after the name in parentheses. It no
// longer runs; the stat is read only for entries whose name counts.
bool LinuxProcessList::HasEnded(pid_t pid)
{
    char line[512];
    if (ReadEntryFile(pid, "stat", line, sizeof line) == 0)
        return false;
    const char* nameEnd = std::strrchr(line, ')');
    if (!nameEnd || nameEnd[1] != ' ')
        return false;
    return nameEnd[2] == 'Z' || nameEnd[2] == 'X';
}

bool LinuxProcessList::StillRunning()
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
    DIR* directory = RootDirectory();
    if (!directory)
        return false;
    rewinddir(directory);
    ControllerMarks marks;
    char name[kNameCapacity];
    while (const dirent* entry = readdir(directory)) {
        const pid_t pid = PidOfEntry(entry->d_name);
        if (pid == 0 || !ReadName(pid, name, sizeof name))
            continue;
        const ControllerProcess process = ControllerProcessNamed(name);
        if (!marks.Lacks(process) || HasEnded(pid))
            continue;
        marks.Set(process);
        if (process == ControllerProcess::UserInterface)
            userInterfacePid = pid;
        else
            serverPid = pid;
        if (marks.Both())
            break;
    }
    return marks.Both();
}

ProcessWatch& SystemProcesses()
{
    static LinuxProcessList processes("/proc");
    return processes;
}
