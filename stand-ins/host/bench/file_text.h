// A small text file read whole, as UTF-8.
#pragma once

#include <wx/string.h>

// Read as a stream: the files under /proc report no length.
wxString FileText(const wxString& path);
