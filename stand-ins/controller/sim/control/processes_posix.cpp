#include "sim_control.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace sim_control {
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
    const std::string stat = ProcFile(pid, "stat");
    const size_t end = stat.rfind(") ");
    return end == std::string::npos || end + 2 >= stat.size() ? '\0' : stat[end + 2];
}

std::vector<char*> ArgumentVector(std::vector<std::string>& words)
{
    std::vector<char*> vector;
    for (std::string& word : words)
        vector.push_back(&word[0]);
    vector.push_back(nullptr);
    return vector;
}

// Forks a child that takes `output` as its standard output and error (and
// `input`, when given, as its input), leaves this session when `detach`
// says so, moves into `folder` when given and runs `words`. Only calls that
// are safe between fork and exec happen in the child. Both descriptors are
// closed here; -1 when there is no child.
pid_t Spawn(std::vector<std::string> words, int input, int output, bool detach, const char* folder)
{
    std::vector<char*> argv = ArgumentVector(words);
    const pid_t pid = output >= 0 ? fork() : -1;
    if (pid == 0) {
        if (detach)
            setsid();
        if ((folder && chdir(folder) != 0) || (input >= 0 && dup2(input, 0) < 0) || dup2(output, 1) < 0 ||
            dup2(output, 2) < 0)
            _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (input >= 0)
        close(input);
    if (output >= 0)
        close(output);
    return pid;
}

}  // namespace

std::string ProgramName(ProcessId pid)
{
    std::string name = ProcFile(pid, "comm");
    if (!name.empty() && name.back() == '\n')
        name.pop_back();
    return Gone(pid) ? std::string() : name;
}

bool RunsAs(ProcessId pid, const std::string& program) { return ProgramName(pid) == program; }

bool Gone(ProcessId pid)
{
    const char state = StateOf(pid);
    return state == '\0' || state == 'Z' || state == 'X';
}

void End(ProcessId pid) { kill(static_cast<pid_t>(pid), SIGTERM); }

bool Kill(ProcessId pid) { return kill(static_cast<pid_t>(pid), SIGKILL) == 0; }

bool Freeze(ProcessId pid)
{
    return kill(static_cast<pid_t>(pid), SIGSTOP) == 0 && WaitUntil([pid] { return StateOf(pid) == 'T'; }, 5000);
}

bool Thaw(ProcessId pid) { return kill(static_cast<pid_t>(pid), SIGCONT) == 0; }

int Run(const std::string& program, const std::vector<std::string>& arguments, const std::string& log)
{
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    const int output = log.empty() ? open("/dev/null", O_WRONLY | O_CLOEXEC)
                                   : open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    const pid_t pid = Spawn(words, -1, output, false, nullptr);
    int status = 0;
    while (pid > 0 && waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return pid > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ProcessId Launch(const std::string& dir, const std::string& program)
{
    const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int output = open(PathIn(dir, program + ".log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    const pid_t pid = Spawn({"./" + program, dir}, input, output, true, dir.c_str());
    if (pid <= 0)
        return 0;
    std::ofstream(PathIn(dir, program + ".pid"), std::ios::trunc) << pid << "\n";
    return pid;
}

std::string PathIn(const std::string& dir, const std::string& name) { return dir + "/" + name; }

std::string MakeFolder(const std::string& dir)
{
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (!std::filesystem::is_directory(dir, error))
        return std::string();
    std::string full = std::filesystem::absolute(dir, error).lexically_normal().string();
    if (full.size() > 1 && full.back() == '/')
        full.pop_back();
    return full;
}

std::string NewInstanceFolder()
{
    char pattern[] = "/tmp/cncsim-XXXXXX";
    return mkdtemp(pattern) ? std::string(pattern) : std::string();
}

bool CopyFresh(const std::string& from, const std::string& to)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(from, error))
        return false;
    std::filesystem::remove(to, error);
    return std::filesystem::copy_file(from, to, error);
}

void RemoveFile(const std::string& path) { unlink(path.c_str()); }

std::string ProgramFolder()
{
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).parent_path().string();
}

std::vector<std::string> Arguments(int argc, char** argv) { return std::vector<std::string>(argv + 1, argv + argc); }

}  // namespace sim_control
