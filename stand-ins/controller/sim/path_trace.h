// The controller's record of how the machine went since a trace was begun:
// one point at every corner of the path and at every change of state, line,
// outputs or tool. Between two neighbouring points the machine went straight
// with nothing else changing, so a check read off the points tells in which
// order things happened, where a reading taken at some moment tells only
// where the machine stood then.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "wire_format.h"

struct TracePoint {
    int32_t state = 0;
    int32_t exec = 0;
    Axes machine = {};
    Axes work = {};
    std::array<int32_t, 3> outputs = {};  // the spindle, mist and flood
    int32_t tool = 0;
};

class PathTrace {
public:
    // Enough for the few moves a session watches; a reply of the trace has
    // to fit one line of the channel.
    static constexpr size_t kMaxPoints = 2000;

    // A new trace that begins with the machine as it stands.
    void Start(const TracePoint& now);
    // The machine as it stands after a tick or a request. A point that goes
    // on along the last straight stretch replaces that stretch's end.
    void Note(const TracePoint& now);

    const std::vector<TracePoint>& Points() const { return points; }
    // Points were left out once the trace was full: it no longer tells.
    bool Full() const { return full; }

private:
    bool active = false;
    bool full = false;
    std::vector<TracePoint> points;
};

// "state N exec N machine 6×x work 6×x outputs o3 o4 o5 tool N": the keys of
// the machine view, so that one check reads both.
std::string TracePointView(const TracePoint& point);
