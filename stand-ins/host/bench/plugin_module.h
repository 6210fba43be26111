// The machine plug-in as the bench loads it: the library opened by path and
// its eight entry points looked up by name.
#pragma once

#include <string>

#include "stand-ins/host/plugin_entry_points.h"

class PluginModule : public PluginEntryPoints {
public:
    // Throws std::runtime_error when the library or an entry point is missing.
    explicit PluginModule(const std::string& path);
    ~PluginModule();
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

private:
    void* handle = nullptr;
};
