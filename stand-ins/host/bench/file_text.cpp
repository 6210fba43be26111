#include "stand-ins/host/bench/file_text.h"

#include <fstream>
#include <sstream>

wxString FileText(const wxString& path)
{
    std::ifstream file(path.fn_str());
    std::ostringstream text;
    text << file.rdbuf();
    return wxString::FromUTF8(text.str().c_str());
}
