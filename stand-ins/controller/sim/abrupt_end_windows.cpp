#include <windows.h>

#include <cstdlib>

#include "fault_plan.h"

void EndAbruptly()
{
    TerminateProcess(GetCurrentProcess(), 1);
    std::_Exit(1);
}
