// The highest Z that a posted G-code job commands, read once from its file
// when it is loaded, so that the safety move's lift clears the job's own
// clearance height even where no poll saw the tool up there.
#pragma once

#include <string_view>

#include <wx/string.h>

#include "commands/safety_path_plan.h"

// The heights a job's text commands. A job whose heights its text alone
// does not tell (it sets work offsets, works in inches or relative Z, calls
// subprograms, computes a Z, holds a code that job/job_codes.h does not
// list, ...) gives none: `known` is false.
struct JobHeights {
    bool known = false;
    double workZ = kNoHeight;     // the highest Z in work coordinates, a canned cycle's R among them
    double machineZ = kNoHeight;  // the highest Z given in machine coordinates (G53)

    // The highest machine Z the job goes to with the offsets `zOffset`
    // (machine Z minus work Z); kNoHeight when there is none to tell.
    double MachineZ(double zOffset) const;
};

// Scans a job's whole text: lines ended by LF or CR LF, or all by a lone CR,
// none longer than 4 KB.
JobHeights ScanJobText(std::string_view text);
// Scans the job file at `path`; a file that cannot be read gives no heights.
JobHeights ScanJobFile(const wxString& path);
