#include "commands/late_command_watch.h"

#include <utility>

#include <wx/translation.h>

#include "common/ui_seam.h"
#include "controller/cnc_vocabulary.h"
#include "controller/controller_link.h"
#include "host/host_panel.h"

namespace {
// A command answered late is carried out within seconds, if at all: a
// machine seen at rest this long, by the UI seam's clock, is taken to hold
// none any more.
constexpr uint64_t kWatchRestMs = 10000;
}  // namespace

LateCommandWatch::LateCommandWatch(const ControllerLink& controllerLink, HostPanel& hostPanel,
                                   std::function<void()> stopAgain)
    : link(controllerLink), panel(hostPanel), stopMachine(std::move(stopAgain))
{
}

void LateCommandWatch::LinkClosing()
{
    if (link.MotionsSent() == motionsAtLastRead)
        return;
    // A watch begun afresh may stop the machine once more.
    standing = true;
    stoppedAgain = false;
    resting = false;
}

void LateCommandWatch::StopCame()
{
    if (!standing)
        return;
    stopInWatch = true;
    motionsAtStop = link.MotionsSent();
}

void LateCommandWatch::End()
{
    standing = false;
    stopInWatch = false;
    resting = false;
}

void LateCommandWatch::StateRead(int32_t state)
{
    motionsAtLastRead = link.MotionsSent();
    if (!standing)
        return;
    if (!CncState::IsInMotion(state)) {
        // The rest is counted over one link's polls: while no link stood,
        // nobody saw the machine.
        const uint64_t now = ClockMs();
        if (!resting || restSession != link.Session()) {
            resting = true;
            restSession = link.Session();
            restSinceMs = now;
        } else if (now - restSinceMs >= kWatchRestMs) {
            End();
        }
        return;
    }
    resting = false;
    // Motion after a stop that the plug-in did not send since: the late
    // command, or a jog at the controller's pendant, which is stopped too.
    if (!stopInWatch || stoppedAgain || link.MotionsSent() != motionsAtStop)
        return;
    stoppedAgain = true;
    panel.ShowMessage(wxGetTranslation("A late command moved the machine after a Stop: stopped again."));
    stopMachine();
}
