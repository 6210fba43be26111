#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "fault_plan.h"

void EndAbruptly()
{
    kill(getpid(), SIGKILL);
    std::_Exit(137);
}
