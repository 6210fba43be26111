// simctl: starts, stops and talks to one simulated controller instance in a
// folder of its own:
//   simctl start DIR    copy cncapi.dll, CncServer.exe and cnc.exe into DIR
//                       and start the server and the console detached
//   simctl stop DIR     end both processes of that instance
//   simctl status DIR   report both processes; exit 0 only when both run
//   simctl cmd DIR WORDS...  send one request to the server, print the reply;
//                       among them the fault controls "die-at-call N",
//                       "stall-at-call N MS", "slow-calls MS", "hang MS" and
//                       the counts "calls", "commands" and "links"
// The built files are taken from $KORVEX_SIM_BIN, else from this program's
// own folder.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "control/sim_control.h"
#include "sim_client.h"

namespace {

using namespace sim_control;

const char* const kPrograms[] = {kServer, kConsole};

std::string Artifacts()
{
    const char* given = std::getenv("KORVEX_SIM_BIN");
    return given && *given ? given : ProgramFolder();
}

int Stop(const std::string& dir)
{
    for (const char* name : {kConsole, kServer}) {
        if (const ProcessId pid = LivePid(dir, name)) {
            End(pid);
            if (!WaitUntil([&] { return LivePid(dir, name) == 0; }, 3000) && LivePid(dir, name))
                Kill(pid);
        }
        RemoveFile(PathIn(dir, std::string(name) + ".pid"));
    }
    RemoveFile(PortFilePath(dir));
    return 0;
}

// Starts NAME detached and returns once it runs under its own name.
bool StartProgram(const std::string& dir, const char* name)
{
    if (Launch(dir, name) && WaitUntil([&] { return LivePid(dir, name) != 0; }, 2000))
        return true;
    std::fprintf(stderr, "simctl: %s did not start; see %s\n", name, PathIn(dir, std::string(name) + ".log").c_str());
    return false;
}

int Start(const std::string& given)
{
    const std::string bin = Artifacts(), dir = MakeFolder(given);
    if (dir.empty()) {
        std::fprintf(stderr, "simctl: cannot make the folder %s\n", given.c_str());
        return 1;
    }
    for (const char* name : kPrograms) {
        if (LivePid(dir, name)) {
            std::fprintf(stderr, "simctl: %s already runs in %s\n", name, dir.c_str());
            return 1;
        }
    }
    for (const char* name : {"cncapi.dll", kServer, kConsole}) {
        if (!CopyFresh(PathIn(bin, name), PathIn(dir, name))) {
            std::fprintf(stderr, "simctl: cannot copy %s; build first\n", PathIn(bin, name).c_str());
            return 1;
        }
    }
    RemoveFile(PortFilePath(dir));
    bool up = StartProgram(dir, kServer);
    if (up && !WaitUntil([&] { return ServerPort(dir) != 0; }, 5000)) {
        std::fprintf(stderr, "simctl: the server did not come up; see %s\n",
                     PathIn(dir, std::string(kServer) + ".log").c_str());
        up = false;
    }
    if (!up || !StartProgram(dir, kConsole)) {
        Stop(dir);
        return 1;
    }
    std::printf("simctl: started in %s (port %d)\n", dir.c_str(), ServerPort(dir));
    return 0;
}

int Status(const std::string& dir)
{
    int running = 0;
    for (const char* name : kPrograms) {
        if (const ProcessId pid = LivePid(dir, name)) {
            std::printf("%s running (pid %ld)\n", name, pid);
            ++running;
        } else {
            std::printf("%s stopped\n", name);
        }
    }
    return running == 2 ? 0 : 1;
}

int Command(const std::string& dir, const std::string& words)
{
    const int port = ServerPort(dir);
    if (port == 0) {
        std::fprintf(stderr, "simctl: no server in %s\n", dir.c_str());
        return 1;
    }
    std::string reply;
    if (!Request(port, words, reply)) {
        std::fprintf(stderr, "simctl: no reply\n");
        return 1;
    }
    std::printf("%s\n", reply.c_str());
    return reply.compare(0, 2, "ok") == 0 ? 0 : 1;
}

int Usage()
{
    std::fprintf(stderr, "usage: simctl start|stop|status DIR | simctl cmd DIR WORDS...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> words = Arguments(argc, argv);
    if (words.size() < 2)
        return Usage();
    const std::string& action = words[0];
    const std::string& dir = words[1];
    if (action == "cmd" && words.size() > 2) {
        std::string line = words[2];
        for (size_t i = 3; i < words.size(); ++i)
            line += " " + words[i];
        return Command(dir, line);
    }
    if (words.size() != 2)
        return Usage();
    if (action == "start")
        return Start(dir);
    if (action == "stop")
        return Stop(dir);
    if (action == "status")
        return Status(dir);
    return Usage();
}
