#include "stand-ins/host/bench/settings_store.h"

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/textfile.h>

#include <cstdio>
#include <cstdlib>

SettingsStore::SettingsStore(const wxString& storePath) : path(storePath)
{
    wxTextFile file(path);
    if (!wxFileName::FileExists(path) || !file.Open(wxConvUTF8))
        return;
    for (size_t i = 0; i < file.GetLineCount(); ++i) {
        const wxString& line = file[i];
        const int separator = line.Find('=');
        if (separator > 0)
            values[line.Left(separator)] = line.Mid(separator + 1);
    }
}

bool SettingsStore::GetDouble(const wxString& name, double& value) const
{
    const auto found = values.find(name);
    if (found == values.end())
        return false;
    const wxScopedCharBuffer text = found->second.utf8_str();
    char* end = nullptr;
    const double parsed = std::strtod(text.data(), &end);
    if (end == text.data())
        return false;
    value = parsed;
    return true;
}

bool SettingsStore::GetBool(const wxString& name, bool& value) const
{
    double number = 0.0;
    if (!GetDouble(name, number))
        return false;
    value = number != 0.0;
    return true;
}

bool SettingsStore::GetString(const wxString& name, wxString& value) const
{
    const auto found = values.find(name);
    if (found == values.end())
        return false;
    value = found->second;
    return true;
}

bool SettingsStore::SetDouble(const wxString& name, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    values[name] = wxString::FromUTF8(text);
    return Save();
}

bool SettingsStore::SetString(const wxString& name, const wxString& value)
{
    wxString oneLine = value;
    oneLine.Replace("\n", " ");
    values[name] = oneLine;
    return Save();
}

bool SettingsStore::Save() const
{
    wxFileName::Mkdir(wxFileName(path).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    // Written beside and renamed, so a crash mid-write leaves the old file.
    const wxString temporary = path + ".new";
    {
        wxFFile file(temporary, "w");
        if (!file.IsOpened())
            return false;
        for (const auto& entry : values)
            file.Write(entry.first + "=" + entry.second + "\n", wxConvUTF8);
        if (!file.Close())
            return false;
    }
    return wxRenameFile(temporary, path, true);
}
