#include "controller/process_list.h"

namespace {

// The executable file names of the controller's processes.
const struct {
    const char* fileName;
    ControllerProcess process;
} kControllerFiles[] = {
    {"korvex.exe", ControllerProcess::UserInterface},
    {"cnc.exe", ControllerProcess::UserInterface},
    {"CncServer.exe", ControllerProcess::Server},
};

char32_t AsciiLower(char32_t c) { return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c; }

// Whole names, letter case folded in ASCII, which is all the names are made
// of: a character beyond it never matches.
template <typename Char>
bool SameName(const Char* name, const char* controllerName)
{
    for (;; ++name, ++controllerName) {
        const char32_t left = AsciiLower(static_cast<char32_t>(*name));
        if (left != AsciiLower(static_cast<unsigned char>(*controllerName)))
            return false;
        if (left == 0)
            return true;
    }
}

template <typename Char>
ControllerProcess Named(const Char* fileName)
{
    for (const auto& file : kControllerFiles) {
        if (SameName(fileName, file.fileName))
            return file.process;
    }
    return ControllerProcess::None;
}

}  // namespace

ControllerProcess ControllerProcessNamed(const char* fileName) { return Named(fileName); }
ControllerProcess ControllerProcessNamed(const wchar_t* fileName) { return Named(fileName); }

bool ControllerMarks::Lacks(ControllerProcess process) const
{
    return (process == ControllerProcess::UserInterface && !userInterface) ||
           (process == ControllerProcess::Server && !server);
}

void ControllerMarks::Set(ControllerProcess process)
{
    if (process == ControllerProcess::UserInterface)
        userInterface = true;
    else if (process == ControllerProcess::Server)
        server = true;
}
