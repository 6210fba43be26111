#include "motion_segment.h"

#include <algorithm>
#include <cmath>

void MotionSegment::Plan(const Axes& start, const Axes& target, const Axes& maxVelocity, double factor,
                         double feed)
{
    active = true;
    from = start;
    to = target;
    elapsed = 0.0;
    speedFactor = factor;
    feedPerMinute = feed;
    feedMove = feed > 0.0;
    double time = 0.0, pathSquared = 0.0;
    for (size_t axis = 0; axis < kCncAxisCount; ++axis) {
        double distance = std::fabs(to[axis] - from[axis]);
        pathSquared += distance * distance;
        if (maxVelocity[axis] > 0.0)
            time = std::max(time, distance / (maxVelocity[axis] * speedFactor));
    }
    if (feedMove)
        time = std::max(time, std::sqrt(pathSquared) / (feedPerMinute / 60.0));
    duration = time;
}

void MotionSegment::Replan(const Axes& start, const Axes& maxVelocity)
{
    unsigned homing = homeAxes;
    bool fault = faultHalfway;
    Plan(start, to, maxVelocity, speedFactor, feedPerMinute);
    homeAxes = homing;
    faultHalfway = fault;
}

double MotionSegment::Fraction() const { return duration > 0.0 ? std::min(1.0, elapsed / duration) : 1.0; }

bool MotionSegment::Advance(double seconds, double rate, Axes& position)
{
    elapsed += seconds * rate;
    double fraction = Fraction();
    bool fault = faultHalfway && fraction >= 0.5;
    if (fault)
        fraction = 0.5;
    for (size_t axis = 0; axis < kCncAxisCount; ++axis)
        position[axis] = fraction >= 1.0 ? to[axis] : from[axis] + (to[axis] - from[axis]) * fraction;
    return fault || fraction >= 1.0;
}
