// The simulated controller beside the bench: one instance folder, started,
// stopped and commanded through its control program. The folder is also where
// the plug-in finds the controller's cncapi.dll.
#pragma once

#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

class SimulatorControl {
public:
    SimulatorControl(const wxString& script, const wxString& folder);

    const wxString& Folder() const { return folder; }

    // Each returns an empty text when done, else the control program's complaint.
    wxString Start();
    wxString Stop();
    // Ends the controller's processes at once, as a crash would.
    wxString Kill();
    bool Running();
    // A control request to the server; its answer lands in `answer`.
    wxString Command(const wxString& command, wxString& answer);

    // The controller console's latest lines, when it writes any.
    wxString ConsoleTail(size_t lines) const;

private:
    wxString Run(const std::vector<wxString>& arguments, wxString& output);

    wxString script;
    wxString folder;
};
