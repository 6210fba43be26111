#include "host/own_catalogue.h"

#include <wx/dynlib.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/translation.h>

namespace {
const char* const kDomain = "korvex";
}  // namespace

void AddOwnCatalogue()
{
    wxTranslations* translations = wxTranslations::Get();
    if (!translations || translations->IsLoaded(kDomain))
        return;
    wxString modulePath;
    if (!wxDynamicLibrary::GetModuleFromAddress(reinterpret_cast<const void*>(&AddOwnCatalogue), &modulePath))
        return;
    // A missing catalogue is the normal case for a language nobody has
    // translated yet; the toolkit's loader would otherwise report it.
    wxLogNull quiet;
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(wxFileName(modulePath).GetPath());
    translations->AddCatalog(kDomain);
}
