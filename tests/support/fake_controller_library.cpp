#include "tests/support/fake_controller_library.h"

#include <cstdio>
#include <cstdlib>

#include "stand-ins/host/native_library.h"

#if defined(_WIN32)
// The build puts each controller library in a folder beside the programs' bin.
std::string FakeControllerDirectory()
{
    return native_library::BesideProgram("..\\fake-controller");
}

std::string IncompleteControllerDirectory()
{
    return native_library::BesideProgram("..\\fake-controller-incomplete");
}

static const char kSeparator[] = "\\";
#else
std::string FakeControllerDirectory()
{
    return FAKE_CONTROLLER_DIR;
}

std::string IncompleteControllerDirectory()
{
    return INCOMPLETE_CONTROLLER_DIR;
}

static const char kSeparator[] = "/";
#endif

FakeController& TheFakeController()
{
    static FakeController* instance = [] {
        const std::string path = FakeControllerDirectory() + kSeparator + "cncapi.dll";
        std::string error;
        void* handle = native_library::Open(path, error);
        if (!handle) {
            std::fprintf(stderr, "cannot open %s: %s\n", path.c_str(), error.c_str());
            std::abort();
        }
        auto get = reinterpret_cast<FakeControllerInstanceFn>(native_library::Symbol(handle, "FakeControllerInstance"));
        return get();
    }();
    return *instance;
}
