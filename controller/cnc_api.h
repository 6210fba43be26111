// The binding of the controller's API library: the table of its 48 entry
// points and the one question every caller asks before using it.
#pragma once

#include <cstdint>

#include <wx/dynlib.h>
#include <wx/string.h>

#include "controller/cnc_abi.h"

struct CncApi {
#define CNC_API_FIELD(result, name, parameters) name##Fn name = nullptr;
    CNC_API_ENTRY_POINTS(CNC_API_FIELD)
#undef CNC_API_FIELD
};
static_assert(sizeof(CncApi) == kCncEntryPointCount * sizeof(void*), "the table holds the pointers and nothing else");

// Owns the loaded cncapi.dll. The library can be released by the link's
// connection check while other code is between two calls, so callers never keep
// the table: they ask Bound() again after anything that hands control to the
// host.
class CncBinding {
public:
    // Loads "<directory><separator>cncapi.dll" and binds all 48 entry points,
    // or leaves nothing loaded. A library already loaded is kept as it is.
    bool LoadApi(const wxString& directory);

    // Releases the library; the table is unusable afterwards.
    void Unload();

    // The entry points while the library is loaded and complete, else null.
    const CncApi* Bound() const { return apiLibrary.IsLoaded() ? &api : nullptr; }

    // Counts the bindings made so far. Code that hands control to the host
    // between two calls compares it to tell a library released and bound
    // again, that is a new controller session, from the one it started with.
    uint32_t Generation() const { return generation; }

    static wxString LibraryPath(const wxString& directory);

private:
    wxDynamicLibrary apiLibrary;
    CncApi api;
    uint32_t generation = 0;
};
