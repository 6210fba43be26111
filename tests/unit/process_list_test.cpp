// Whether the controller runs, from the Linux process list: a made-up proc
// tree for the rules, real processes for the system's own list.
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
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
    // The entry's stat line with the given state letter.
    void SetState(const std::string& entry, const std::string& name, char state)
    {
        std::ofstream(path / entry / "stat") << entry << " (" << name << ") " << state << " 1 1 1";
    }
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

// The Windows walk reads wide names: the same names and the same rule. Only
// ASCII letters fold, so a look-alike beyond ASCII (the Kelvin sign, which
// some case mappings take for a K) names nothing.
TEST(ProcessList, WideNamesFollowTheSameRule)
{
    const struct {
        const wchar_t* name;
        ControllerProcess process;
    } cases[] = {
        {L"cnc.exe", ControllerProcess::UserInterface},
        {L"KORVEX.EXE", ControllerProcess::UserInterface},
        {L"cncserver.exe", ControllerProcess::Server},
        {L"CncServer.exe2", ControllerProcess::None},
        {L"xcnc.exe", ControllerProcess::None},
        {L"\u212Aorvex.exe", ControllerProcess::None},
        {L"", ControllerProcess::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.process, ControllerProcessNamed(c.name)) << c.name;
    EXPECT_EQ(ControllerProcess::None, ControllerProcessNamed("cnc.ex\xC3\xA9"));
}

TEST(ProcessList, EndedProcessesAwaitingTheirParentDoNotCount)
{
    FakeProcTree tree;
    tree.Set("20", "cnc.exe\n");
    tree.SetState("20", "cnc.exe", 'Z');
    tree.Set("30", "CncServer.exe\n");
    tree.SetState("30", "CncServer.exe", 'S');
    LinuxProcessList list(tree.path.string());
    EXPECT_FALSE(list.IsControllerRunning()) << "an ended user interface";

    tree.Set("40", "korvex.exe\n");
    tree.SetState("40", "korvex.exe (old)", 'R');
    EXPECT_TRUE(list.IsControllerRunning()) << "a live one elsewhere in the list";

    tree.SetState("30", "CncServer.exe", 'X');
    EXPECT_FALSE(list.IsControllerRunning()) << "the remembered server has ended";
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

namespace {
// Runs `scenario` as the first process of a new PID namespace with a /proc
// of its own, so that controller processes elsewhere on the machine (other
// tests start real ones) do not count. The scenario returns what went wrong,
// empty when nothing did.
struct PrivateProcessList {
    bool available = true;
    std::string failures;
};

PrivateProcessList RunWithPrivateProcessList(const std::function<std::string()>& scenario)
{
    PrivateProcessList result;
    int report[2];
    if (pipe(report) != 0)
        return {true, "no pipe"};
    const pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        if (unshare(CLONE_NEWPID | CLONE_NEWNS) != 0)
            _exit(77);
        const pid_t first = fork();
        if (first == 0) {
            if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount("proc", "/proc", "proc", 0, nullptr) != 0)
                _exit(77);
            const std::string failures = scenario();
            if (write(report[1], failures.data(), failures.size()) < 0)
                _exit(1);
            _exit(0);
        }
        int status = 0;
        waitpid(first, &status, 0);
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
    }
    close(report[1]);
    char chunk[512];
    for (ssize_t got; (got = read(report[0], chunk, sizeof chunk)) > 0;)
        result.failures.append(chunk, got);
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    result.available = !(WIFEXITED(status) && WEXITSTATUS(status) == 77);
    if (result.available && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        result.failures += "the scenario did not end normally";
    return result;
}
}  // namespace

TEST(ProcessList, SystemListSeesRealControllerProcesses)
{
    TempDir programs;
    const PrivateProcessList run = RunWithPrivateProcessList([&] {
        std::string failures;
        auto expect = [&](bool running, const char* when) {
            if (SystemProcesses().IsControllerRunning() != running)
                failures += std::string(when) + (running ? ": not seen running; " : ": seen running; ");
        };
        expect(false, "at the start");
        NamedProcess userInterface(programs.path, "cnc.exe");
        NamedProcess server(programs.path, "CncServer.exe");
        if (userInterface.pid == 0 || server.pid == 0)
            return std::string("cannot start the stand-in processes");
        expect(true, "both started");
        expect(true, "both still there");

        server.End();
        expect(false, "server ended");

        NamedProcess otherUserInterface(programs.path, "KORVEX.EXE");
        NamedProcess newServer(programs.path, "CncServer.exe");
        userInterface.End();
        expect(true, "other user interface and a new server");

        otherUserInterface.End();
        expect(false, "user interface ended");
        return failures;
    });
    if (!run.available)
        GTEST_SKIP() << "no private PID namespace on this machine";
    EXPECT_EQ("", run.failures);
}
