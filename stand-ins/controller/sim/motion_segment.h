// A straight move of all six axes from one point to another that takes a
// planned time; each tick advances it and yields the position on the way.
#pragma once

#include "wire_format.h"

struct MotionSegment {
    bool active = false;
    Axes from = {};
    Axes to = {};
    double duration = 0.0;
    double elapsed = 0.0;
    // Feed moves run at the feed override; rapid moves at full speed.
    bool feedMove = false;
    double feedPerMinute = 0.0;
    double speedFactor = 1.0;
    // Axes (bit 0 X ... bit 5 C) that count as homed when the move ends.
    unsigned homeAxes = 0;
    // The move stops half-way with a fault, as a drive would trip.
    bool faultHalfway = false;

    // Plans the move at the joints' velocities times `speedFactor`, and no
    // faster than `feedPerMinute` along the path when that is positive.
    void Plan(const Axes& start, const Axes& target, const Axes& maxVelocity, double speedFactor,
              double feedPerMinute);
    // The same move again from wherever the machine stands now.
    void Replan(const Axes& start, const Axes& maxVelocity);
    // Advances by `seconds` scaled by `rate`; writes the position reached and
    // returns true when the move has come to its end (or to its fault).
    bool Advance(double seconds, double rate, Axes& position);
    double Fraction() const;
};
