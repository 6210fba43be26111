// The readable record of what the panel received and what the user did,
// written to standard output and to a file, each line stamped with the time
// since the bench started.
#pragma once

#include <functional>
#include <map>

#include <wx/ffile.h>
#include <wx/stopwatch.h>
#include <wx/string.h>

class PanelLog {
public:
    // An empty path logs to standard output only.
    explicit PanelLog(const wxString& path);

    void Line(const wxString& text);
    // Positions and the actual feed change on every poll while the machine
    // moves: they are gathered and written as one line by FlushMotion.
    void Motion(const wxString& label, double value);
    void FlushMotion();

    // Lets the window show the lines too.
    std::function<void(const wxString&)> onLine;

private:
    wxFFile file;
    wxStopWatch clock;
    std::map<wxString, double> motion;
};
