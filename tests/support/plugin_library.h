// The built plug-in, loaded by path and its eight exports looked up by
// name, as the CAM host loads it.
#pragma once

#include <cstdint>
#include <string>

#include "stand-ins/host/plugin_entry_points.h"

class PluginLibrary : public PluginEntryPoints {
public:
    PluginLibrary();
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // Unloads the library as the host does when it lets go of it; true when
    // it really left the process.
    bool Unload();
    static std::string Path();

private:
    void* handle = nullptr;
};
