// The heights a posted job's text commands, as a plain record: the job scan
// fills it when the job is loaded, the safety move's lift reads it.
#pragma once

#include <algorithm>

#include "common/safety_path_plan.h"

// A job whose heights its text alone does not tell (it sets work offsets,
// works in inches or relative Z, calls subprograms, computes a Z, holds a
// code that job/job_codes.h does not list, ...) gives none: `known` is false.
struct JobHeights {
    bool known = false;
    double workZ = kNoHeight;     // the highest Z in work coordinates, a canned cycle's R among them
    double machineZ = kNoHeight;  // the highest Z given in machine coordinates (G53)

    // The highest machine Z the job goes to with the offsets `zOffset`
    // (machine Z minus work Z); kNoHeight when there is none to tell.
    double MachineZ(double zOffset) const
    {
        if (!known)
            return kNoHeight;
        const double work = workZ > kNoHeight ? workZ + zOffset : kNoHeight;
        // A NaN offset gives no height rather than one of NaN.
        return std::max(machineZ, work > kNoHeight ? work : kNoHeight);
    }
};
