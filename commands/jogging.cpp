#include <algorithm>
#include <cmath>
#include <iterator>

#include <wx/log.h>

#include "commands/jogging.h"
#include "commands/cancel_token.h"
#include "commands/safety_move.h"
#include "controller/cnc_vocabulary.h"

namespace {
// The jog command's last argument: one step, not continuous motion.
constexpr int32_t kOneStep = 0;

bool AnyMoving(const double (&velocity)[kCncAxisCount])
{
    for (double entry : velocity) {
        if (entry != 0.0)
            return true;
    }
    return false;
}

// The way the held axes jog, None while no axis is held. The two ways never
// share the one velocity array, since a step jog would read the tracking
// velocities as steps and tracking would run the step values as velocities.
JogWay HeldWay(const JogWay (&ways)[kCncAxisCount])
{
    for (JogWay held : ways) {
        if (held != JogWay::None)
            return held;
    }
    return JogWay::None;
}

// The stored jog speed keeps what the user set, sign included; the motion
// takes its direction from the button alone and never exceeds full speed.
double SpeedFraction(double speed)
{
    return std::min(std::fabs(speed), 1.0);
}

CncAxisValues AsAxisValues(const double (&velocity)[kCncAxisCount])
{
    return {velocity[0], velocity[1], velocity[2], velocity[3], velocity[4], velocity[5]};
}

void ForgetTracking(JogWay (&ways)[kCncAxisCount], double (&velocity)[kCncAxisCount])
{
    for (int32_t axis = 0; axis < kCncAxisCount; ++axis) {
        if (ways[axis] == JogWay::Tracking) {
            ways[axis] = JogWay::None;
            velocity[axis] = 0.0;
        }
    }
}

// Marks an axis's release under way for as long as it is in scope.
class ReleaseUnderWay {
public:
    explicit ReleaseUnderWay(bool& marked) : releasing(marked), outer(marked) { releasing = true; }
    ~ReleaseUnderWay() { releasing = outer; }
    ReleaseUnderWay(const ReleaseUnderWay&) = delete;
    ReleaseUnderWay& operator=(const ReleaseUnderWay&) = delete;

private:
    bool& releasing;
    bool outer;  // a release of the same axis further out
};

// The record keeps the function name that readers of the host's log know it by.
void LogRemainingVelocities(const double (&velocity)[kCncAxisCount])
{
    if (wxLog::IsLevelEnabled(wxLOG_Message, wxLOG_COMPONENT))
        wxLogger(wxLOG_Message, __FILE__, __LINE__, "Korvex::JogAxis", wxLOG_COMPONENT)
            .Log("x %f y %f", velocity[0], velocity[1]);
}
}  // namespace

Jogging::Jogging(ControllerLink& controllerLink, HostPanel& hostPanel, const SettingsState& settingsState,
                 const StopCount& stopCount, const ResumeSafetyMove& resumeMove)
    : link(controllerLink), panel(hostPanel), settings(settingsState), stops(stopCount), safetyMove(resumeMove)
{
}

void Jogging::Press(int32_t axis, int32_t direction)
{
    if (jogVelocity[axis] != 0.0 || pressing[axis] || releasing[axis] || safetyMove.Holds(SafetyMoveAsk::JogPress))
        return;
    pressing[axis] = true;
    link.SendOverLink(CancelToken::JogPress(stops, panel, releases[axis]),
                      [&](const CncApi&) { JogAxis(axis, direction); });
    pressing[axis] = false;
}

void Jogging::JogAxis(int32_t axis, int32_t direction)
{
    if (axis < 0 || axis >= kCncAxisCount)
        return;
    const CncApi* cnc = link.Cnc();
    if (!cnc)
        return;
    const JogWay chosen = ChosenWay();
    const JogWay held = HeldWay(jogWay);
    if (held != JogWay::None && held != chosen)
        return;
    const double speed = settings.fullJogSpeed ? 1.0 : settings.jogVel;
    // A setting that is no number at all moves nothing.
    if (!std::isfinite(speed) || (chosen == JogWay::Command && !std::isfinite(settings.stepSize)))
        return;
    const bool wasMoving = AnyMoving(jogVelocity);
    jogWay[axis] = chosen;
    sentSinceLinkOpened = true;
    link.MotionSent();
    if (chosen == JogWay::Tracking) {
        jogVelocity[axis] = direction * SpeedFraction(speed) * cnc->CncGetJointConfig(axis)->maxVelocity;
        if (!wasMoving)
            cnc->CncStartVelocityTracking();
        cnc->CncSetTrackingVelocity(AsAxisValues(jogVelocity), kCncAllAxes);
    } else {
        // A bound library always tracks, so the jog command only ever makes steps.
        jogVelocity[axis] = direction * std::fabs(settings.stepSize);
        cnc->CncStartJog(jogVelocity, SpeedFraction(speed), kOneStep);
    }
}

void Jogging::Release(int32_t axis)
{
    if (axis < 0 || axis >= kCncAxisCount)
        return;
    // A press of this axis still waiting for its link ends here.
    ++releases[axis];
    if (!link.Cnc()) {
        // The controller that ran a held axis has gone with its library;
        // the release only forgets the axis, so that its next press counts,
        // and says that no stop went out.
        jogWay[axis] = JogWay::None;
        jogVelocity[axis] = 0.0;
        panel.ShowMessage(NoLinkText());
        return;
    }

    // The release stops the motion its press began, even if step jogging
    // was switched while the axis was held. An axis that holds nothing is
    // released the way the held axes jog, so that no step value is ever
    // sent as a velocity; the way chosen now counts only when none is held.
    JogWay way = jogWay[axis];
    if (way == JogWay::None)
        way = HeldWay(jogWay);
    if (way == JogWay::None)
        way = ChosenWay();
    jogWay[axis] = JogWay::None;
    jogVelocity[axis] = 0.0;
    sentSinceLinkOpened = true;
    // While the safety move runs, velocities still recorded for other axes
    // are stale: their presses came before the sequence, and sending them
    // again would move the machine across its return. Tracking stops whole.
    if (way == JogWay::Tracking && safetyMove.Running())
        ForgetTracking(jogWay, jogVelocity);
    // The release's stop may go out twice, around the link's notifications: a
    // press of this axis inside them would be stopped by the second, or
    // carried on by it, so it takes none.
    const ReleaseUnderWay marked(releasing[axis]);
    link.DeliverStop(LinkOpener::Machinist, CancelToken(stops, panel, CancelToken::Ends::Never), [&](const CncApi& api) {
        if (way == JogWay::Command)
            return api.CncStopJog(axis);
        if (AnyMoving(jogVelocity))
            return api.CncSetTrackingVelocity(AsAxisValues(jogVelocity), kCncAllAxes);
        return api.CncStopTracking();
    });
    if (way == JogWay::Tracking && AnyMoving(jogVelocity))
        LogRemainingVelocities(jogVelocity);
}

// A jog start or stop sent over a link that then closed may have been carried
// out unheard: a controller that jogs on with no button held is stopped.
// Jogging begun at the controller's own pendant has no such history.
void Jogging::StopUnheldMotion(const CncApi& cnc)
{
    if (!sentSinceLinkOpened)
        return;
    sentSinceLinkOpened = false;
    for (JogWay way : jogWay) {
        if (way != JogWay::None)
            return;
    }
    const int32_t state = cnc.CncGetState();
    if (state != CncState::Tracking && state != CncState::Jogging)
        return;
    cnc.CncStopTracking();
    for (int32_t axis = 0; axis < kCncAxisCount; ++axis)
        cnc.CncStopJog(axis);
}

void Jogging::Forget()
{
    std::fill(std::begin(jogVelocity), std::end(jogVelocity), 0.0);
    std::fill(std::begin(jogWay), std::end(jogWay), JogWay::None);
}

void Jogging::StopJogsAtUnload()
{
    if (HeldWay(jogWay) != JogWay::None) {
        // Nobody reads the result at unload.
        link.DeliverStop(LinkOpener::Unload, CancelToken(stops, panel, CancelToken::Ends::Never), [this](const CncApi& cnc) {
            bool tracking = false;
            for (int32_t axis = 0; axis < kCncAxisCount; ++axis) {
                if (jogWay[axis] == JogWay::Command)
                    cnc.CncStopJog(axis);
                tracking = tracking || jogWay[axis] == JogWay::Tracking;
            }
            if (tracking)
                cnc.CncStopTracking();
            return int32_t(0);
        });
    }
    Forget();
}
