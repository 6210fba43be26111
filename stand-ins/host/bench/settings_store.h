// The host's settings store: named values kept in a text file between runs.
// Numbers and booleans share one name space, so a value written as the
// double 1.0 reads back as the boolean true.
#pragma once

#include <map>

#include <wx/string.h>

class SettingsStore {
public:
    // Reads the file when it exists; a missing file is an empty store.
    explicit SettingsStore(const wxString& path);

    bool GetDouble(const wxString& name, double& value) const;
    bool GetBool(const wxString& name, bool& value) const;
    bool GetString(const wxString& name, wxString& value) const;
    // Each write is saved at once, so a host that is killed keeps what it had.
    bool SetDouble(const wxString& name, double value);
    bool SetString(const wxString& name, const wxString& value);

private:
    bool Save() const;

    wxString path;
    std::map<wxString, wxString> values;
};
