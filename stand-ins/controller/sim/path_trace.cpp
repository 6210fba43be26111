#include "path_trace.h"

#include <cmath>

namespace {

// Far below what a check tells apart, far above the rounding of a move's
// interpolation.
constexpr double kSameMillimetre = 1e-9;

using Offsets = std::array<double, 2 * kCncAxisCount>;

// Machine and work position side by side: an offset that changes moves the
// work position and not the machine, and is a corner too.
Offsets Between(const TracePoint& from, const TracePoint& to)
{
    Offsets step = {};
    for (size_t axis = 0; axis < kCncAxisCount; ++axis) {
        step[axis] = to.machine[axis] - from.machine[axis];
        step[kCncAxisCount + axis] = to.work[axis] - from.work[axis];
    }
    return step;
}

double Dot(const Offsets& a, const Offsets& b)
{
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += a[i] * b[i];
    return sum;
}

bool SameOtherwise(const TracePoint& a, const TracePoint& b)
{
    return a.state == b.state && a.exec == b.exec && a.outputs == b.outputs && a.tool == b.tool;
}

// `next` goes on from `step`'s end in `step`'s direction.
bool GoesOn(const Offsets& step, const Offsets& next)
{
    const double along = Dot(step, next);
    const double stepSquared = Dot(step, step);
    if (along <= 0.0 || stepSquared == 0.0)
        return false;
    Offsets across = next;
    for (size_t i = 0; i < across.size(); ++i)
        across[i] -= step[i] * along / stepSquared;
    return std::sqrt(Dot(across, across)) <= kSameMillimetre;
}

}  // namespace

void PathTrace::Start(const TracePoint& now)
{
    active = true;
    full = false;
    points.assign(1, now);
}

void PathTrace::Note(const TracePoint& now)
{
    if (!active || full)
        return;
    const TracePoint& last = points.back();
    const Offsets next = Between(last, now);
    if (SameOtherwise(last, now)) {
        if (std::sqrt(Dot(next, next)) <= kSameMillimetre)
            return;
        if (points.size() >= 2 && SameOtherwise(points[points.size() - 2], last) &&
            GoesOn(Between(points[points.size() - 2], last), next)) {
            points.back() = now;
            return;
        }
    }
    if (points.size() == kMaxPoints) {
        full = true;
        return;
    }
    points.push_back(now);
}

std::string TracePointView(const TracePoint& point)
{
    WireWriter view;
    view.Word("state").Int(point.state).Word("exec").Int(point.exec);
    view.Word("machine").Reals(point.machine).Word("work").Reals(point.work);
    view.Word("outputs");
    for (int32_t output : point.outputs)
        view.Int(output);
    view.Word("tool").Int(point.tool);
    return view.Line();
}
