// The simulated controller's processes as the bench sees them: by the pid
// its control script leaves in the instance folder, in the platform's own
// process list.
#pragma once

#include <wx/string.h>

// The pid in `pidFile` while that process still runs as `name`, else 0: a
// pid the system has since given to another program does not count.
long LiveControllerPid(const wxString& pidFile, const wxString& name);
// Ends the process at once, as a crash would.
bool KillControllerProcess(long pid);
