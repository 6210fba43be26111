#include "stand-ins/host/bench/panel_log.h"

#include <cstdio>

PanelLog::PanelLog(const wxString& path)
{
    if (!path.empty())
        file.Open(path, "w");
}

void PanelLog::Line(const wxString& text)
{
    const wxString stamped = wxString::Format("%8.3f  ", clock.Time() / 1000.0) + text;
    std::printf("%s\n", stamped.utf8_str().data());
    std::fflush(stdout);
    if (file.IsOpened()) {
        file.Write(stamped + "\n", wxConvUTF8);
        file.Flush();
    }
    if (onLine)
        onLine(stamped);
}

void PanelLog::Motion(const wxString& label, double value)
{
    motion[label] = value;
}

void PanelLog::FlushMotion()
{
    if (motion.empty())
        return;
    wxString text = "positions:";
    for (const auto& entry : motion)
        text += wxString::Format(" %s %.3f,", entry.first, entry.second);
    text.RemoveLast();
    motion.clear();
    Line(text);
}
