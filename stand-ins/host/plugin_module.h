// The machine plug-in as a host loads it: the library opened by path with
// the platform's loader and its eight entry points looked up by name. Used
// by the bench host and by the tests that load the built plug-in.
#pragma once

#include <string>

#include "stand-ins/host/plugin_entry_points.h"

class PluginModule : public PluginEntryPoints {
public:
    // Throws std::runtime_error when the library or an entry point is missing.
    explicit PluginModule(const std::string& path);
    // Unloading runs the plug-in's own tear-down, which writes its settings
    // through the host's channel: the channel must outlive the module.
    ~PluginModule();
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    // Lets go of the library as a host does; true when it really left the
    // process.
    bool Unload();

private:
    std::string path;
    void* handle = nullptr;
};
