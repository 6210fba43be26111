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

private:
    void OnPaint(wxPaintEvent& event);
    void SetUpView();
    void DrawPath() const;

    std::unique_ptr<wxGLContext> context;
    std::function<void()> drawOverlay;
    std::vector<PathSegment> path;
    int currentLine = -1;
};
