// A process table laid out like /proc in a temporary folder: one numbered
// folder per process holding its comm file.
#pragma once

#include <string>

class FakeProcTree {
public:
    // `others` processes named "worker", plus the controller's two when asked.
    FakeProcTree(int others, bool withController);
    ~FakeProcTree();
    const std::string& Root() const { return root; }
    // The numbered entries under a proc root.
    static int CountProcesses(const std::string& procRoot);

private:
    void AddProcess(int pid, const char* name);
    std::string root;
    int count = 0;
};
