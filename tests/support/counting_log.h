// A toolkit log target that counts the errors logged while it is active, as
// a GUI host would turn each of them into an error box.
#pragma once

#include <wx/log.h>

class CountingLog : public wxLog {
public:
    CountingLog() : previous(wxLog::SetActiveTarget(this)), wasEnabled(wxLog::EnableLogging(true)) {}
    ~CountingLog() override
    {
        wxLog::EnableLogging(wasEnabled);
        wxLog::SetActiveTarget(previous);
    }
    CountingLog(const CountingLog&) = delete;
    CountingLog& operator=(const CountingLog&) = delete;

    int errors = 0;

protected:
    void DoLogRecord(wxLogLevel level, const wxString&, const wxLogRecordInfo&) override
    {
        if (level == wxLOG_Error)
            ++errors;
    }

private:
    wxLog* previous;
    bool wasEnabled;
};
