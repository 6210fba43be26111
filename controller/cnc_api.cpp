#include "controller/cnc_api.h"

wxString CncBinding::LibraryPath(const wxString& directory)
{
#if defined(_WIN32)
    return directory + wxS("\\cncapi.dll");
#else
    return directory + wxS("/cncapi.dll");
#endif
}

bool CncBinding::LoadApi(const wxString& directory)
{
    if (apiLibrary.IsLoaded())
        return true;

    // Verbatim: the file is cncapi.dll on every platform. The loader's own
    // error report stays on; it is the user's only hint at a wrong directory.
    if (!apiLibrary.Load(LibraryPath(directory), wxDL_DEFAULT | wxDL_VERBATIM))
        return false;

    bool complete = true;
#define CNC_API_LOOKUP(result, name, parameters)                                                   \
    api.name = reinterpret_cast<name##Fn>(apiLibrary.GetSymbol(wxS(#name)));                       \
    complete = complete && api.name != nullptr;
    CNC_API_ENTRY_POINTS(CNC_API_LOOKUP)
#undef CNC_API_LOOKUP

    if (!complete) {
        apiLibrary.Unload();
        return false;
    }
    ++generation;
    return true;
}

void CncBinding::Unload()
{
    apiLibrary.Unload();
}
