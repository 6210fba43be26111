#include "benchmarks/fake_proc_tree.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

FakeProcTree::FakeProcTree(int others, bool withController)
{
    char pattern[] = "/tmp/korvex-proc-XXXXXX";
    root = mkdtemp(pattern);
    int pid = 100;
    for (int i = 0; i < others / 2; ++i)
        AddProcess(pid++, "worker");
    if (withController)
        AddProcess(pid++, "cnc.exe");
    for (int i = others / 2; i < others; ++i)
        AddProcess(pid++, "worker");
    if (withController)
        AddProcess(pid++, "CncServer.exe");
}

FakeProcTree::~FakeProcTree()
{
    const std::string command = "rm -rf '" + root + "'";
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "could not remove %s\n", root.c_str());
}

void FakeProcTree::AddProcess(int pid, const char* name)
{
    const std::string folder = root + "/" + std::to_string(pid);
    mkdir(folder.c_str(), 0755);
    FILE* comm = std::fopen((folder + "/comm").c_str(), "w");
    std::fprintf(comm, "%s\n", name);
    std::fclose(comm);
    ++count;
}

int FakeProcTree::CountProcesses(const std::string& procRoot)
{
    int processes = 0;
    if (DIR* directory = opendir(procRoot.c_str())) {
        while (const dirent* entry = readdir(directory))
            processes += entry->d_name[0] >= '1' && entry->d_name[0] <= '9';
        closedir(directory);
    }
    return processes;
}
