// The plug-in base's lifetime as the host drives it through ktInit, DllInit
// and ktQuit. The host may call these from inside one of the plug-in's own
// requests, so nothing else keeps the base across a request: every request
// asks for the current one.
#pragma once

#include <cstdint>

#include <wx/string.h>

#include "host/host_request.h"

class Korvex;
class wxAppConsole;

// Makes `app` the toolkit's application and a new plug-in base the current
// one; the base it replaces is deleted.
void ReplacePluginBase(int32_t hostContext, HostCallback callback, wxAppConsole* app);
// Deletes the current plug-in base; requests go nowhere until the next one.
void DeletePluginBase();
// ktQuit: a stop for every command under way, then deletes the current plug-in base.
void QuitPlugin(Korvex& korvex);
