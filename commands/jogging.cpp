#include <wx/log.h>

#include "plugin/korvex.h"

namespace {
using JogWay = Korvex::JogWay;

// Every axis takes part in the tracking velocities.
const CncAxisFlags kAllAxes = {{1, 1, 1, 1, 1, 1}};

bool AnyMoving(const double (&velocity)[6])
{
    for (double entry : velocity) {
        if (entry != 0.0)
            return true;
    }
    return false;
}

// A held axis jogging the other way: the two ways cannot share the one
// velocity array, since a step jog would read the tracking velocities as
// steps and tracking would run the step values as velocities.
bool OtherWayHeld(const JogWay (&ways)[6], JogWay way)
{
    for (JogWay held : ways) {
        if (held != JogWay::None && held != way)
            return true;
    }
    return false;
}

CncAxisValues AsAxisValues(const double (&velocity)[6])
{
    return {velocity[0], velocity[1], velocity[2], velocity[3], velocity[4], velocity[5]};
}

void LogRemainingVelocities(const double (&velocity)[6])
{
    if (wxLog::IsLevelEnabled(wxLOG_Message, wxLOG_COMPONENT))
        wxLogger(wxLOG_Message, __FILE__, __LINE__, "Korvex::JogAxis", wxLOG_COMPONENT)
            .Log("x %f y %f", velocity[0], velocity[1]);
}
}  // namespace

void Korvex::JogAxis(int32_t code, bool press)
{
    const int32_t offset = code - CodeJogFirst;
    if (offset < 0 || offset / 2 > 5)
        return;
    const int32_t axis = offset / 2;
    const CncApi* cnc = Cnc();
    if (!cnc) {
        // The controller that ran a held axis has gone with its library;
        // the release only forgets the axis, so that its next press counts.
        if (!press) {
            jogWay[axis] = JogWay::None;
            jogVelocity[axis] = 0.0;
        }
        return;
    }
    const double direction = offset % 2 == 0 ? 1.0 : -1.0;
    const double speed = fullJogSpeed ? 1.0 : jogVel;
    const bool wasMoving = AnyMoving(jogVelocity);
    const JogWay chosen = cnc->CncStartVelocityTracking && !stepJog ? JogWay::Tracking : JogWay::Command;

    if (press) {
        if (OtherWayHeld(jogWay, chosen))
            return;
        jogWay[axis] = chosen;
        if (chosen == JogWay::Tracking) {
            jogVelocity[axis] = direction * speed * cnc->CncGetJointConfig(axis)->maxVelocity;
            if (!wasMoving)
                cnc->CncStartVelocityTracking();
            cnc->CncSetTrackingVelocity(AsAxisValues(jogVelocity), kAllAxes);
        } else {
            jogVelocity[axis] = stepSize * direction;
            cnc->CncStartJog(jogVelocity, speed, stepJog ? 0 : 1);
        }
        return;
    }

    // The release stops the motion its press began, even if step jogging
    // was switched while the axis was held.
    const JogWay way = jogWay[axis] != JogWay::None ? jogWay[axis] : chosen;
    jogWay[axis] = JogWay::None;
    jogVelocity[axis] = 0.0;
    if (way == JogWay::Command) {
        cnc->CncStopJog(axis);
    } else if (AnyMoving(jogVelocity)) {
        cnc->CncSetTrackingVelocity(AsAxisValues(jogVelocity), kAllAxes);
        LogRemainingVelocities(jogVelocity);
    } else {
        cnc->CncStopTracking();
    }
}
