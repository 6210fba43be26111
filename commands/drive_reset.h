// Drive reset: the panel's reset button aborts what runs, or resets the
// controller and brings the drives up, and says whether they came up.
#pragma once

#include "controller/controller_link.h"
#include "host/host_panel.h"

class CancelToken;

class DriveReset {
public:
    DriveReset(const ControllerLink& controllerLink, HostPanel& hostPanel) : link(controllerLink), panel(hostPanel) {}

    void ResetAndEnable(const CancelToken& run);  // [host] its enable sequence waits on `run`

private:
    const ControllerLink& link;
    HostPanel& panel;
};
