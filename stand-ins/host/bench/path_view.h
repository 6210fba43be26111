// The host's 3-D view: the job's tool path in work coordinates, drawn with
// OpenGL 1.x, with the plug-in asked to draw its overlay on the same context.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <wx/glcanvas.h>

#include "stand-ins/host/bench/job_program.h"

class PathView : public wxGLCanvas {
public:
    PathView(wxWindow* parent, std::function<void()> drawOverlay);

    void SetPath(std::vector<PathSegment> segments);
    void SetCurrentLine(int line);
    // Draws at once; the window shows the frame when this returns.
    void Render();
    // The same, handing back the frame as drawn: read from the back buffer
    // before the swap, so that it holds the picture even where the screen
    // does not show the window's pixels. An empty image when not shown.
    wxImage RenderAndRead();

private:
    void OnPaint(wxPaintEvent& event);
    // Draws a frame into the back buffer; false when the view is not shown.
    bool Draw();
    void SetUpView();
    void DrawPath() const;

    std::unique_ptr<wxGLContext> context;
    std::function<void()> drawOverlay;
    std::vector<PathSegment> path;
    int currentLine = -1;
};
