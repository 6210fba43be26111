// The X server's pixels, read back from its root window.
#include "stand-ins/host/bench/screenshot.h"

#include <memory>

#include <wx/filename.h>
#include <wx/image.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {
// The bits of `pixel` under `mask`, scaled to 0..255.
unsigned char Channel(unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (!(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return static_cast<unsigned char>(((pixel >> shift) & mask) * 255 / mask);
}
}  // namespace

// The X server holds a GL window's pixels like any other window's.
wxString SaveScreenArea(const wxRect& requested, const wxString& path, const GlWindowFrame&)
{
    std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
    if (!display)
        return "no X display to read";
    Window root = DefaultRootWindow(display.get());
    XWindowAttributes screen;
    XGetWindowAttributes(display.get(), root, &screen);
    const wxRect area = requested.Intersect(wxRect(0, 0, screen.width, screen.height));
    if (area.IsEmpty())
        return "the area lies off the screen";
    XImage* shot = XGetImage(display.get(), root, area.x, area.y, area.width, area.height,
                             AllPlanes, ZPixmap);
    if (!shot)
        return "the X server gave no picture";
    wxImage picture(area.width, area.height);
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            const unsigned long pixel = XGetPixel(shot, x, y);
            picture.SetRGB(x, y, Channel(pixel, shot->red_mask), Channel(pixel, shot->green_mask),
                           Channel(pixel, shot->blue_mask));
        }
    }
    XDestroyImage(shot);
    wxFileName::Mkdir(wxFileName(path).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    if (!picture.SaveFile(path, wxBITMAP_TYPE_PNG))
        return "cannot write " + path;
    return wxString();
}
