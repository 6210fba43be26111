// Jogging: moves an axis for as long as its button is held, or by one step
// per press, and stops each motion the way it was started.
#pragma once

#include <cstdint>

#include "commands/stop_count.h"
#include "common/settings.h"
#include "controller/cnc_vocabulary.h"
#include "controller/controller_link.h"
#include "host/host_panel.h"

class ResumeSafetyMove;

// How a held axis was started, so that its release stops that same motion.
enum class JogWay : uint8_t { None, Tracking, Command };

class Jogging {
public:
    Jogging(ControllerLink& controllerLink, HostPanel& hostPanel, const SettingsState& settingsState,
            const StopCount& stopCount, const ResumeSafetyMove& resumeMove);
    Jogging(const Jogging&) = delete;
    Jogging& operator=(const Jogging&) = delete;

    // [host] A press from the panel, over the link. An axis held, or whose
    // press is still under way further out (waiting for its link), takes no
    // second press: one button, one motion.
    void Press(int32_t axis, int32_t direction);
    // [host] Starts the jog of one axis (0..5 for X..C), direction +1 or -1.
    void JogAxis(int32_t axis, int32_t direction);
    // [host] Stops the jog of one axis the way its press started it.
    void Release(int32_t axis);
    // Stops each held axis the way it was started, then forgets them.
    void StopJogsAtUnload();

    // The link's moments. A link opening stops motion that nobody holds; a
    // link dropping forgets every held axis, since the controller that ran
    // them is gone; the controller's processes going leave nothing sent that
    // a later link could find still moving.
    void StopUnheldMotion(const CncApi& cnc);
    void Forget();
    void ForgetWhatWasSent() { sentSinceLinkOpened = false; }

    // Signed jog command of each axis; nonzero while it jogs.
    const double (&JogVelocity() const)[kCncAxisCount] { return jogVelocity; }
    JogWay Way(int32_t axis) const { return jogWay[axis]; }

private:
    JogWay ChosenWay() const { return settings.stepJog ? JogWay::Command : JogWay::Tracking; }

    ControllerLink& link;
    HostPanel& panel;
    const SettingsState& settings;
    const StopCount& stops;
    const ResumeSafetyMove& safetyMove;

    double jogVelocity[kCncAxisCount] = {};  // signed jog command of each axis; nonzero while it jogs
    JogWay jogWay[kCncAxisCount] = {};       // how each held axis was started
    bool pressing[kCncAxisCount] = {};       // a press under way, waiting for its link
    uint32_t releases[kCncAxisCount] = {};   // releases of each axis; a press under way ends at one
    bool releasing[kCncAxisCount] = {};      // a release under way: its axis takes no press until it ends
    // A start or stop has been sent since the link last opened: if that link
    // closes, the controller may have carried it out unheard, and the next
    // link looks for motion that nobody holds.
    bool sentSinceLinkOpened = false;
};
