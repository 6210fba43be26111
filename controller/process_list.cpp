#include "controller/process_list.h"

#include <strings.h>

bool ControllerMarks::See(const char* fileName)
{
    if (strcasecmp(fileName, "korvex.exe") == 0 || strcasecmp(fileName, "cnc.exe") == 0)
        userInterface = true;
    else if (strcasecmp(fileName, "CncServer.exe") == 0)
        server = true;
    return Both();
}

bool IsControllerRunning()
{
    return SystemProcesses().IsControllerRunning();
}
