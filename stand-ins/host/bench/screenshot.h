// Pictures of what is on the bench's screen, read back from the X server and
// saved as PNG: the whole virtual screen, or the area of one window.
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

class wxWindow;

// The area of the screen that `window` covers, or the whole screen for null.
wxRect ScreenAreaOf(const wxWindow* window);

// Saves that area of the screen; an empty text when done, else why not.
wxString SaveScreenArea(const wxRect& area, const wxString& path);
