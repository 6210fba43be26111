// The scriptable controller library, opened once by the test process and
// kept open, so that its state survives the plug-in releasing its binding.
#pragma once

#include <string>

#include "stand-ins/controller/fake/fake_controller.h"

FakeController& TheFakeController();
// The folder that holds the scriptable cncapi.dll, and the one without CncMoveTo.
std::string FakeControllerDirectory();
std::string IncompleteControllerDirectory();
