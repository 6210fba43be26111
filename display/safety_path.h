// The safety move's planned return in the host's 3-D view.
#pragma once

#include "common/safety_path_plan.h"

// Draws the path on the host's current context, in work coordinates: up from
// where the tool stands to the safe height, across, down to where the job
// resumes, with a mark there. The lift is drawn where it will go: the safe
// height as it is now (machine Z), which a poll may have raised since the
// plan was made, or the job's own height where that is higher.
void DrawSafetyPath(const SafetyPath& path, double safeZ);
