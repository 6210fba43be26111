// cnc.exe: the controller's console. It shows the controller's own view of
// the machine (state and its text, machine position, current line) on its
// terminal, one line whenever that view changes, and ends when the server
// has gone.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "sim_client.h"
#include "wire_format.h"

namespace {

// "state 6 exec 3 interp 3 machine x y z a b c ..." as a line for people.
std::string Describe(const std::string& view)
{
    WireReader in(view);
    in.Word();
    int64_t state = in.Int();
    in.Word();
    int64_t exec = in.Int();
    in.Word();
    int64_t interpreter = in.Int();
    in.Word();
    Axes machine = in.Reals();
    while (!in.AtEnd() && in.Word() != "text") {
    }
    std::string text = in.Rest();
    char line[512];
    std::snprintf(line, sizeof line,
                  "state %lld (%s)  X %.3f Y %.3f Z %.3f A %.3f B %.3f C %.3f  line %lld", static_cast<long long>(state),
                  text.c_str(), machine[0], machine[1], machine[2], machine[3], machine[4], machine[5],
                  static_cast<long long>(exec > 0 ? exec : interpreter));
    return line;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: cnc.exe INSTANCE_DIR\n");
        return 2;
    }
#if defined(_WIN32)
    // The Windows C run-time has no line buffering; unbuffered keeps the
    // log as current.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
#else
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
#endif
    SimClient server(1000);
    for (int attempt = 0; attempt < 100 && !server.Open(argv[1]); ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!server.IsOpen()) {
        std::printf("cnc.exe: no server in %s\n", argv[1]);
        return 1;
    }
    std::printf("cnc.exe: connected\n");
    std::string shown, view;
    while (server.Call("machine", view)) {
        std::string line = Describe(view);
        if (line != shown)
            std::printf("%s\n", line.c_str());
        shown = line;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::printf("cnc.exe: server gone\n");
    return 0;
}
