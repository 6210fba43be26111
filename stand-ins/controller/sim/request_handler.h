// The server's side of the channel: one request line in, one reply line out.
// The requests are the controller library's entry points, named as they are
// ("CncGetState", "CncMoveTo" ...), and the control commands that tests and
// the bench host send ("estop on", "machine" ...). Replies start with "ok"
// or "error".
#pragma once

#include <string>

#include "machine.h"

std::string HandleRequest(Machine& machine, const std::string& line);

// A readable one-line summary of the machine, also the console's source:
// state, lines, positions, flags, then the state text as the rest.
std::string MachineView(const Machine& machine);
