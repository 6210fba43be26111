// The controller's entry points as a stand-in controller library exports
// them, declared from the one list of names and signatures: a definition
// whose result or parameters stray from the list does not compile. Each
// library defines them with bodies of its own, marked CNC_EXPORT.
#pragma once

#include "controller/cnc_abi.h"
#include "plugin/library_export.h"

#define CNC_EXPORT extern "C" LIBRARY_EXPORT

#define CNC_DECLARE_EXPORT(result, name, parameters) CNC_EXPORT result CNC_CALL name parameters;
CNC_API_ENTRY_POINTS(CNC_DECLARE_EXPORT)
#undef CNC_DECLARE_EXPORT
