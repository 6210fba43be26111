// The cross-hair at the machine's work position in the host's 3-D view, with
// the safety move's path while one runs.
#pragma once

struct SafetyPath;

// Draws on whatever context and model-view matrix the host has current;
// nothing before the settings are initialised or a position has been read.
// `workPos` is work X, Y and Z; the path is drawn while it is shown, its lift
// at the safe height `safeZ`.
void DrawPositionMarker(bool initialised, const double* workPos, const SafetyPath& path, double safeZ);
