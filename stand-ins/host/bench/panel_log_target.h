// The toolkit's log, written into the panel log instead of message boxes:
// the plug-in's jog record and the loader's report of a missing controller
// library then show up with everything else the panel received.
#pragma once

#include <wx/log.h>

class PanelLog;

class PanelLogTarget : public wxLog {
public:
    explicit PanelLogTarget(PanelLog& panel) : log(panel) {}

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& info) override;

private:
    PanelLog& log;
};
