// The host's MDI line, run by the controller as one G-code line.
#include "commands/cancel_token.h"
#include "commands/safety_move.h"
#include "host/host_text.h"
#include "job/job_transfer.h"

namespace {
const char16_t kMdiTextKey[] = u"MDIText";
// UTF-16 units, the terminator included.
constexpr int32_t kMdiCapacity = 1024;
}  // namespace

// The enable switch is not consulted: the controller takes single lines
// whenever its link is up.
void JobTransfer::RunMdiLine()
{
    if (safetyMove.Holds(SafetyMoveAsk::MdiLine))
        return;
    const CancelToken run(stops, panel);
    char16_t buffer[kMdiCapacity] = {};
    if (!panel.ReadString(kMdiTextKey, buffer, kMdiCapacity) || buffer[0] == 0)
        return;
    // A host that fills every unit without a terminator is still read only
    // up to the buffer's end.
    const std::string line = ToControllerAscii(HostTextUpTo(buffer, kMdiCapacity));
    // The host request may have yielded: a stop meanwhile ends the line, and
    // the link is asked afresh.
    link.SendOverLink(run, [&](const CncApi& cnc) {
        link.MotionSent();
        cnc.CncRunSingleLine(line.c_str());
    });
}
