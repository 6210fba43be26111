// The built plug-in, loaded by path and its eight exports looked up by
// name, as the CAM host loads it.
#pragma once

#include <string>

#include "stand-ins/host/plugin_module.h"

class PluginLibrary : public PluginModule {
public:
    PluginLibrary() : PluginModule(Path()) {}
    static std::string Path();
};
