#include "sim_processes.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

std::string ProcFile(ProcessId pid, const char* name)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/" + name);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The state letter of /proc/PID/stat; '\0' when there is no such process.
char StateOf(ProcessId pid)
{
    std::string stat = ProcFile(pid, "stat");
    size_t end = stat.rfind(") ");
    return end == std::string::npos || end + 2 >= stat.size() ? '\0' : stat[end + 2];
}

}  // namespace

std::string MakeInstanceFolder()
{
    char pattern[] = "/tmp/cncsim-XXXXXX";
    return mkdtemp(pattern) ? std::string(pattern) : std::string();
}

int RunSimctl(const std::string& action, const std::string& dir, const std::string& words)
{
    std::string command = std::string(SIMCTL) + " " + action + " " + dir + " " + words + " >/dev/null 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ProgramName(ProcessId pid)
{
    std::string name = ProcFile(pid, "comm");
    if (!name.empty() && name.back() == '\n')
        name.pop_back();
    return Gone(pid) ? std::string() : name;
}

bool Gone(ProcessId pid)
{
    char state = StateOf(pid);
    return state == '\0' || state == 'Z' || state == 'X';
}

bool Kill(ProcessId pid) { return kill(static_cast<pid_t>(pid), SIGKILL) == 0; }

bool Freeze(ProcessId pid)
{
    if (kill(static_cast<pid_t>(pid), SIGSTOP) != 0)
        return false;
    for (int attempt = 0; attempt < 500; ++attempt) {
        if (StateOf(pid) == 'T')
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

bool Thaw(ProcessId pid) { return kill(static_cast<pid_t>(pid), SIGCONT) == 0; }
