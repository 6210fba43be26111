// The return a safety move has planned, as a plain record: the move fills it
// and the 3-D view draws it.
#pragma once

// A height not yet seen.
constexpr double kNoHeight = -1e17;

// The return in the work coordinates and with the offsets of the figures the
// safety move's box shows. Shown in the host's 3-D view from just before the
// box opens until the sequence ends.
struct SafetyPath {
    bool shown = false;
    bool lifts = false;        // X or Y differs: up to the safe height, across, down; else one vertical leg
    double from[3] = {};       // work X, Y, Z where the tool stands
    double resume[3] = {};     // work X, Y, Z where the job resumes
    double zOffset = 0.0;      // machine Z minus work Z: the lift is drawn at its height minus this
    double jobZ = kNoHeight;   // the highest machine Z of the loaded job, with the box's offsets

    // The lift's machine Z with the safe height at `safeZ`: the job's own
    // height where it lies above every Z seen.
    double LiftZ(double safeZ) const { return jobZ > safeZ ? jobZ : safeZ; }
};
