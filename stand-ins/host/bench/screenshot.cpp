#include "stand-ins/host/bench/screenshot.h"

#include <wx/display.h>
#include <wx/window.h>

// The whole virtual screen is the union of every display's area, so that a
// dialog on any of them is in the picture.
wxRect ScreenAreaOf(const wxWindow* window)
{
    if (window)
        return wxRect(window->GetScreenPosition(), window->GetSize());
    wxRect all;
    for (unsigned int i = 0; i < wxDisplay::GetCount(); ++i)
        all.Union(wxDisplay(i).GetGeometry());
    return all.IsEmpty() ? wxRect(wxPoint(0, 0), wxGetDisplaySize()) : all;
}
