#include "tests/support/controller_processes.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>

extern char** environ;

namespace {
const char kPrivateMark[] = "KORVEX_PRIVATE_PROCESS_LIST";

int WaitFor(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int Run(const std::vector<std::string>& arguments, bool markPrivate)
{
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        if (markPrivate)
            setenv(kPrivateMark, "1", 1);
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return WaitFor(pid);
}

std::vector<std::string> InNamespace(std::vector<std::string> command)
{
    command.insert(command.begin(), {"unshare", "--pid", "--fork", "--mount-proc"});
    return command;
}
}  // namespace

ControllerProcesses::ControllerProcesses()
{
    char pattern[] = "/tmp/korvex-controller-XXXXXX";
    if (!mkdtemp(pattern))
        return;
    folder = pattern;
    for (const char* name : {"cnc.exe", "CncServer.exe"}) {
        const std::string program = folder + "/" + name;
        std::error_code failed;
        std::filesystem::copy_file("/bin/sleep", program, failed);
        if (failed)
            return;
        char* argv[] = {const_cast<char*>(name), const_cast<char*>("600"), nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0)
            return;
        pids.push_back(pid);
    }
}

ControllerProcesses::~ControllerProcesses()
{
    Stop();
    if (!folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
}

void ControllerProcesses::Stop()
{
    for (pid_t pid : pids) {
        kill(pid, SIGKILL);
        WaitFor(pid);
    }
    pids.clear();
}

bool InPrivateProcessList()
{
    return std::getenv(kPrivateMark) != nullptr;
}

int RerunInPrivateProcessList()
{
    static const bool possible = Run(InNamespace({"true"}), false) == 0;
    if (!possible)
        return -1;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    return Run(InNamespace({self, filter}), true);
}
