#include "tests/support/fake_controller_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

std::string FakeControllerDirectory()
{
    return FAKE_CONTROLLER_DIR;
}

std::string IncompleteControllerDirectory()
{
    return INCOMPLETE_CONTROLLER_DIR;
}

FakeController& TheFakeController()
{
    static FakeController* instance = [] {
        const std::string path = FakeControllerDirectory() + "/cncapi.dll";
        void* handle = dlopen(path.c_str(), RTLD_NOW);
        if (!handle) {
            std::fprintf(stderr, "cannot open %s: %s\n", path.c_str(), dlerror());
            std::abort();
        }
        auto get = reinterpret_cast<FakeControllerInstanceFn>(dlsym(handle, "FakeControllerInstance"));
        return get();
    }();
    return *instance;
}
