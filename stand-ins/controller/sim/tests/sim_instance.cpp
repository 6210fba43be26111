#include "sim_instance.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

void SimulatorTest::SetUp()
{
    char pattern[] = "/tmp/cncsim-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    ASSERT_EQ(Simctl("start"), 0);

    library = dlopen((dir + "/cncapi.dll").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
#define SIM_API_BIND(name)                                                   \
    cnc.name = reinterpret_cast<name##Fn>(dlsym(library, #name));            \
    ASSERT_NE(cnc.name, nullptr) << #name;
    CNC_API_ENTRY_POINTS(SIM_API_BIND)
#undef SIM_API_BIND

    ASSERT_EQ(cnc.CncConnectServer(""), 6);
    ASSERT_TRUE(control.Open(dir));
    // The first reset acknowledges the start-up fault, the second brings
    // the drives up.
    cnc.CncReset();
    ASSERT_EQ(cnc.CncGetState(), 2);
    ASSERT_EQ(cnc.CncGetInput(2), 0);
    cnc.CncReset();
    ASSERT_EQ(cnc.CncGetInput(2), 1);
}

void SimulatorTest::TearDown()
{
    if (library)
        dlclose(library);
    control.Close();
    if (!dir.empty()) {
        Simctl("stop");
        std::filesystem::remove_all(dir);
    }
}

int SimulatorTest::Simctl(const std::string& action)
{
    std::string command = std::string(SIMCTL) + " " + action + " " + dir + " >/dev/null 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string SimulatorTest::Control(const std::string& command)
{
    std::string reply;
    bool ok = control.Call(command, reply);
    if (!ok)
        return reply;
    return reply.empty() ? "ok" : "ok " + reply;
}

pid_t SimulatorTest::Pid(const std::string& program)
{
    std::istringstream text(ReadFile(dir + "/" + program + ".pid"));
    pid_t pid = 0;
    text >> pid;
    return pid;
}

bool SimulatorTest::WaitFor(const std::function<bool()>& condition, double seconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool SimulatorTest::WaitForState(int32_t state, double seconds)
{
    return WaitFor([&] { return cnc.CncGetState() == state; }, seconds);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path) << text;
}
