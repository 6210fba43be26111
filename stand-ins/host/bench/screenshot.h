// Pictures of what is on the bench's screen, read back from the X server and
// saved as PNG: the whole virtual screen, or the area of one window.
#pragma once

#include <functional>

#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/string.h>

class wxWindow;

// The area of the screen that `window` covers, or the whole screen for null.
wxRect ScreenAreaOf(const wxWindow* window);

// A GL window in the bench, and how to have it draw a frame and hand back
// the frame as drawn.
struct GlWindowFrame {
    const wxWindow* window;
    std::function<wxImage()> drawAndRead;
};

// Saves that area of the screen; an empty text when done, else why not.
// Where the screen does not hold the GL window's pixels (Wine draws a GL
// child window into an X window of its own, off screen), the parts of the
// window that nothing covers come from its frame as drawn.
wxString SaveScreenArea(const wxRect& area, const wxString& path, const GlWindowFrame& gl);
