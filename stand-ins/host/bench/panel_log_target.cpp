#include "stand-ins/host/bench/panel_log_target.h"

#include "stand-ins/host/bench/panel_log.h"

void PanelLogTarget::DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& info)
{
    static const char* const kLevels[] = {"fatal", "error", "warning", "message", "status", "info", "debug", "trace"};
    const wxString name = level < WXSIZEOF(kLevels) ? kLevels[level] : "trace";
    const wxString where = info.func && *info.func ? wxString(" in ") + info.func : wxString();
    log.Line("toolkit log (" + name + where + "): " + message);
}
