#include "controller/process_list.h"

ProcessWatch& SystemProcesses()
{
    struct None : ProcessWatch {
        bool IsControllerRunning() override { return false; }
    };
    static None none;
    return none;
}
