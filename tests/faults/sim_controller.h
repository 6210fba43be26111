// The simulated controller of one fault run, seen from the host's side: its
// two processes started and restarted through simctl in the run's folder,
// and its control link, which reads the machine, orders faults and counts
// the calls that reached the server. Nothing here is an API call.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "controller/cnc_abi.h"
#include "control/sim_control.h"
#include "sim_client.h"

struct MachineView {
    bool read = false;
    int state = 0;
    int exec = 0;
    std::array<double, 6> machine = {};
    bool homed = false;
    int drives = 0;
};

class SimController {
public:
    SimController(std::string program, std::string folder) : simctl(std::move(program)), dir(std::move(folder)) {}

    const std::string& Dir() const { return dir; }
    // Starts both processes and opens the control link.
    bool Start();
    // Opens a control link of its own to the controller that another
    // instance started in the same folder.
    bool Attach();
    void Stop();
    // Waits until the server has ended (whatever the console does); false
    // after `seconds`.
    bool WaitServerGone(double seconds);
    // Waits until both processes have ended; false after `seconds`.
    bool WaitBothGone(double seconds);

    // API calls the running server has answered; -1 when it does not answer.
    int64_t Calls();
    // Commands that have reached the running server; -1 when it does not
    // answer. After an ordered death: those that had reached it, from its
    // log.
    int64_t Commands();
    int64_t CommandsBeforeDeath() const;
    // The controller library's links the server holds open; -1 when it does
    // not answer.
    int64_t Links();
    MachineView View();
    bool Order(const std::string& command);
    // An order's count ("calls", "commands", "links"); -1 without an answer.
    int64_t Count(const std::string& command);
    // The server's record of one tool, read as a call of its own.
    bool Tool(int32_t number, CncToolRecord& record);

private:
    std::string simctl;
    std::string dir;
    SimClient control{2000};
    sim_control::ProcessId serverPid = 0;
};
