// The late-command watch. A command that moves the machine may be answered
// late: the controller's library gives up on the call and closes its link,
// while the controller still holds the command and may carry it out later,
// after the machinist has stopped the machine. So for a while after such a
// command the plug-in watches: when the machine moves after a stop, and the
// plug-in has sent nothing since that moves it, it stops the machine again.
#pragma once

#include <cstdint>
#include <functional>

class ControllerLink;
class HostPanel;

class LateCommandWatch {
public:
    // `stopAgain` sends Stop's calls, as the panel's Stop does.
    LateCommandWatch(const ControllerLink& controllerLink, HostPanel& hostPanel, std::function<void()> stopAgain);
    LateCommandWatch(const LateCommandWatch&) = delete;
    LateCommandWatch& operator=(const LateCommandWatch&) = delete;

    // The link is counted closed: a motion command sent over it since a poll
    // last read the state may still be carried out, and the watch begins.
    void LinkClosing();
    // A stop came: the stop count advanced.
    void StopCame();
    // [host] A poll read `state` over a link that still stood after its reads.
    void StateRead(int32_t state);

    bool Standing() const { return standing; }

private:
    void End();

    const ControllerLink& link;
    HostPanel& panel;
    const std::function<void()> stopMachine;

    uint32_t motionsAtLastRead = 0;  // the link's motion count when a poll last read the state
    bool standing = false;           // a late motion command may still be carried out
    bool stoppedAgain = false;       // this watch has stopped the machine: once is enough
    bool stopInWatch = false;        // a stop came while the watch stood
    uint32_t motionsAtStop = 0;      // the link's motion count when it came
    // The polls since `restSinceMs`, over link `restSession`, saw the machine at rest.
    bool resting = false;
    uint32_t restSession = 0;
    uint64_t restSinceMs = 0;
};
