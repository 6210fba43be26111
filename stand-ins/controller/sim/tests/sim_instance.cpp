#include "sim_instance.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "stand-ins/host/native_library.h"

void Simulator::SetUp()
{
    dir = sim_control::NewInstanceFolder();
    ASSERT_FALSE(dir.empty());
    ASSERT_EQ(Simctl("start"), 0);
    OpenLibrary();
    ASSERT_NE(library, nullptr);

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

void Simulator::OpenLibrary()
{
    std::string error;
    library = native_library::Open(dir + "/cncapi.dll", error);
    ASSERT_NE(library, nullptr) << error;
#define SIM_API_BIND(result, name, parameters)                                     \
    cnc.name = reinterpret_cast<name##Fn>(native_library::Symbol(library, #name)); \
    ASSERT_NE(cnc.name, nullptr) << #name;
    CNC_API_ENTRY_POINTS(SIM_API_BIND)
#undef SIM_API_BIND
}

void Simulator::CloseLibrary()
{
    if (library)
        native_library::Close(library);
    library = nullptr;
    cnc = SimApi();
}

void Simulator::TearDown()
{
    CloseLibrary();
    control.Close();
    if (!dir.empty()) {
        Simctl("stop");
        // Under Wine a file that an ended program wrote can stay held for a
        // moment; the folder goes once it is let go, and a temporary folder
        // left behind fails no test.
        sim_control::WaitUntil(
            [&] {
                std::error_code failed;
                std::filesystem::remove_all(dir, failed);
                return !failed;
            },
            2000);
    }
}

int Simulator::Simctl(const std::string& action) { return RunSimctl(action, dir); }

std::string Simulator::Control(const std::string& command)
{
    std::string reply;
    bool ok = control.Call(command, reply);
    if (!ok)
        return reply;
    return reply.empty() ? "ok" : "ok " + reply;
}

ProcessId Simulator::Pid(const std::string& program) { return sim_control::RecordedPid(dir, program); }

bool Simulator::WaitFor(const std::function<bool()>& condition, double seconds)
{
    return sim_control::WaitUntil(condition, static_cast<int>(seconds * 1000));
}

bool Simulator::WaitForState(int32_t state, double seconds)
{
    return WaitFor([&] { return cnc.CncGetState() == state; }, seconds);
}

int RunSimctl(const std::string& action, const std::string& dir, const std::string& words, const std::string& log)
{
#if defined(_WIN32)
    const std::string simctl = native_library::BesideProgram(SIMCTL);
#else
    const std::string simctl = SIMCTL;
#endif
    std::vector<std::string> arguments{action, dir};
    if (!words.empty())
        arguments.push_back(words);
    return sim_control::Run(simctl, arguments, log);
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
