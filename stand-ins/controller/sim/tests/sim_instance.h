// One simulated controller per test: started by simctl in a folder of its
// own, its cncapi.dll loaded from that folder with dlopen as the plug-in
// loads it, connected, and reset so that the drives are up.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "control/sim_control.h"
#include "controller/cnc_abi.h"
#include "sim_client.h"

using sim_control::Freeze;
using sim_control::Gone;
using sim_control::Kill;
using sim_control::ProcessId;
using sim_control::ProgramName;
using sim_control::Thaw;

// How long `action` takes, in milliseconds.
inline double MillisecondsOf(const std::function<void()>& action)
{
    auto start = std::chrono::steady_clock::now();
    action();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct SimApi {
#define SIM_API_FIELD(result, name, parameters) name##Fn name = nullptr;
    CNC_API_ENTRY_POINTS(SIM_API_FIELD)
#undef SIM_API_FIELD
};

class Simulator : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the instance's cncapi.dll and binds its entry points;
    // CloseLibrary lets go of it, so that a restart in the folder may
    // replace the file.
    void OpenLibrary();
    void CloseLibrary();
    // Runs "simctl ACTION DIR" for this instance; its exit status.
    int Simctl(const std::string& action);
    // A control command over the channel; its reply, "ok ..." or "error ...".
    std::string Control(const std::string& command);
    ProcessId Pid(const std::string& program);
    // Polls `condition` every 10 ms until it holds or `seconds` pass.
    bool WaitFor(const std::function<bool()>& condition, double seconds = 5.0);
    bool WaitForState(int32_t state, double seconds = 5.0);

    std::string dir;
    void* library = nullptr;
    SimApi cnc;
    SimClient control{2000};
};

// Runs "simctl ACTION DIR [WORDS...]", its output into LOG when given; its
// exit status.
int RunSimctl(const std::string& action, const std::string& dir, const std::string& words = std::string(),
              const std::string& log = std::string());
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);
