// Whether the controller runs, from the Linux process list: a made-up proc
// tree for the rules, real processes for the system's own list.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "controller/process_list_linux.h"

namespace fs = std::filesystem;

namespace {
struct TempDir {
    TempDir()
    {
        char pattern[] = "/tmp/korvex-proc-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempDir() { fs::remove_all(path); }
    fs::path path;
};

// A proc root with one directory per entry and its comm.
struct FakeProcTree : TempDir {
    void Set(const std::string& entry, const std::string& comm)
    {
        fs::create_directories(path / entry);
        std::ofstream(path / entry / "comm") << comm;
    }
    void Remove(const std::string& entry) { fs::remove_all(path / entry); }
};

// A copy of a small program started under a controller process's name;
// ended and reaped when it goes out of scope.
struct NamedProcess {
    NamedProcess(const fs::path& directory, const std::string& fileName)
    {
        const fs::path program = directory / fileName;
        if (!fs::exists(program))
            fs::copy_file("/bin/sleep", program);
        std::string programText = program.string();
        char seconds[] = "60";
        char* argv[] = {programText.data(), seconds, nullptr};
        if (posix_spawn(&pid, programText.c_str(), nullptr, nullptr, argv, environ) != 0)
            pid = 0;
    }
    ~NamedProcess() { End(); }
    void End()
    {
        if (pid == 0)
            return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = 0;
    }
    pid_t pid = 0;
};
}  // namespace

TEST(ProcessList, BothNamesMustBePresentAsWholeNames)
{
    const struct {
        const char* what;
        std::map<std::string, std::string> entries;
        bool running;
    } cases[] = {
        {"empty list", {}, false},
        {"user interface only", {{"1", "bash\n"}, {"20", "cnc.exe\n"}}, false},
        {"server only", {{"30", "CncServer.exe\n"}}, false},
        {"both", {{"1", "init\n"}, {"20", "cnc.exe\n"}, {"30", "CncServer.exe\n"}}, true},
        {"other user interface, any case", {{"20", "KORVEX.EXE\n"}, {"30", "cncserver.exe\n"}}, true},
        {"mixed case", {{"20", "Cnc.Exe\n"}, {"30", "CNCSERVER.EXE\n"}}, true},
        {"no line feed", {{"20", "korvex.exe"}, {"30", "CncServer.exe"}}, true},
        {"two servers", {{"20", "CncServer.exe\n"}, {"30", "CncServer.exe\n"}}, false},
        {"longer names", {{"20", "korvex.exe.bak\n"}, {"30", "CncServer.exe2\n"}}, false},
        {"names without extension", {{"20", "cnc\n"}, {"30", "CncServer\n"}}, false},
        {"prefixed name", {{"20", "xcnc.exe\n"}, {"30", "CncServer.exe\n"}}, false},
        {"entries that are no processes", {{"self", "cnc.exe\n"}, {"20x", "cnc.exe\n"}, {"30", "CncServer.exe\n"}}, false},
    };
    for (const auto& c : cases) {
        FakeProcTree tree;
        for (const auto& [entry, comm] : c.entries)
            tree.Set(entry, comm);
        fs::create_directories(tree.path / "25");  // a process that ended during the walk
        LinuxProcessList list(tree.path.string());
        EXPECT_EQ(c.running, list.IsControllerRunning()) << c.what;
    }
    EXPECT_FALSE(LinuxProcessList("/nonexistent/proc").IsControllerRunning());
}

TEST(ProcessList, FollowsTheProcessesFoundAcrossCalls)
{
    FakeProcTree tree;
    tree.Set("20", "cnc.exe\n");
    tree.Set("30", "CncServer.exe\n");
    tree.Set("40", "korvex.exe\n");
    LinuxProcessList list(tree.path.string());
    const struct {
        const char* what;
        std::function<void()> change;
        bool running;
    } steps[] = {
        {"both present", [] {}, true},
        {"an unrelated entry appears", [&] { tree.Set("50", "bash\n"); }, true},
        {"the user interface found ends, another runs", [&] { tree.Remove("20"); }, true},
        {"the server's pid now runs something else", [&] { tree.Set("30", "bash\n"); }, false},
        {"a new server", [&] { tree.Set("60", "CncServer.exe\n"); }, true},
        {"the two found swap names", [&] { tree.Set("40", "CncServer.exe\n"); tree.Set("60", "cnc.exe\n"); }, true},
        {"both end", [&] { tree.Remove("40"); tree.Remove("60"); }, false},
    };
    for (const auto& step : steps) {
        step.change();
        EXPECT_EQ(step.running, list.IsControllerRunning()) << step.what;
    }
}

TEST(ProcessList, SystemListSeesRealControllerProcesses)
{
    TempDir programs;
    ASSERT_FALSE(SystemProcesses().IsControllerRunning()) << "controller processes left over on this machine";

    NamedProcess userInterface(programs.path, "cnc.exe");
    NamedProcess server(programs.path, "CncServer.exe");
    ASSERT_NE(0, userInterface.pid);
    ASSERT_NE(0, server.pid);
    EXPECT_TRUE(SystemProcesses().IsControllerRunning());
    EXPECT_TRUE(SystemProcesses().IsControllerRunning());

    server.End();
    EXPECT_FALSE(SystemProcesses().IsControllerRunning());

    NamedProcess otherUserInterface(programs.path, "KORVEX.EXE");
    NamedProcess newServer(programs.path, "CncServer.exe");
    userInterface.End();
    EXPECT_TRUE(SystemProcesses().IsControllerRunning());

    otherUserInterface.End();
    EXPECT_FALSE(SystemProcesses().IsControllerRunning());
}
