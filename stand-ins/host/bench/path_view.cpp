#include "stand-ins/host/bench/path_view.h"

#include <algorithm>
#include <cmath>

#include <wx/dcclient.h>
#include <wx/image.h>

#include <GL/gl.h>

namespace {
const int kAttributes[] = {WX_GL_RGBA, WX_GL_DOUBLEBUFFER, WX_GL_DEPTH_SIZE, 16, 0};

// The part of the work space the view always shows, around the origin.
constexpr double kMinHalfWidth = 40.0;

// The job's origin: short green axes with a ring round them in the XY
// plane, so that it never passes for the plug-in's cross-hair, whose two
// lines are long and dark grey.
constexpr double kOriginAxisLength = 10.0;
constexpr double kOriginRingRadius = 4.0;
constexpr int kOriginRingSegments = 24;
constexpr double kPi = 3.14159265358979323846;

void DrawJobOrigin()
{
    glColor3f(0.0f, 0.6f, 0.0f);
    glBegin(GL_LINES);
    glVertex3d(0, 0, 0), glVertex3d(kOriginAxisLength, 0, 0);
    glVertex3d(0, 0, 0), glVertex3d(0, kOriginAxisLength, 0);
    glVertex3d(0, 0, 0), glVertex3d(0, 0, kOriginAxisLength);
    glEnd();
    glBegin(GL_LINE_LOOP);
    for (int i = 0; i < kOriginRingSegments; ++i) {
        const double angle = 2.0 * kPi * i / kOriginRingSegments;
        glVertex3d(kOriginRingRadius * std::cos(angle), kOriginRingRadius * std::sin(angle), 0);
    }
    glEnd();
}
}  // namespace

PathView::PathView(wxWindow* parent, std::function<void()> overlay)
    : wxGLCanvas(parent, wxID_ANY, kAttributes, wxDefaultPosition, wxSize(520, 420)),
      drawOverlay(std::move(overlay))
{
    context = std::make_unique<wxGLContext>(this);
    Bind(wxEVT_PAINT, &PathView::OnPaint, this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        Refresh(false);
        event.Skip();
    });
}

void PathView::SetPath(std::vector<PathSegment> segments)
{
    path = std::move(segments);
    Refresh(false);
}

void PathView::SetCurrentLine(int line)
{
    currentLine = line;
    Refresh(false);
}

void PathView::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    Render();
}

void PathView::Render()
{
    if (Draw())
        SwapBuffers();
}

wxImage PathView::RenderAndRead()
{
    if (!Draw())
        return wxImage();
    const wxSize size = GetClientSize() * GetContentScaleFactor();
    wxImage frame(size.x, size.y, false);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, size.x, size.y, GL_RGB, GL_UNSIGNED_BYTE, frame.GetData());
    SwapBuffers();
    // OpenGL's rows run from the bottom up.
    return frame.Mirror(false);
}

bool PathView::Draw()
{
    if (!IsShownOnScreen())
        return false;
    SetCurrent(*context);
    const wxSize size = GetClientSize() * GetContentScaleFactor();
    glViewport(0, 0, size.x, size.y);
    glClearColor(0.93f, 0.94f, 0.96f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_LINE_SMOOTH);
    SetUpView();
    glLineWidth(2.0f);
    DrawPath();
    // The plug-in draws on this context, in these work coordinates.
    if (drawOverlay)
        drawOverlay();
    glFlush();
    return true;
}

void PathView::SetUpView()
{
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (const PathSegment& segment : path) {
        for (const PathPoint& p : {segment.from, segment.to}) {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
    }
    const double centreX = (minX + maxX) / 2, centreY = (minY + maxY) / 2;
    const double half = std::max({kMinHalfWidth, (maxX - minX) * 0.75, (maxY - minY) * 0.75});
    const wxSize size = GetClientSize();
    const double aspect = size.y > 0 ? static_cast<double>(size.x) / size.y : 1.0;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Deep enough that the overlay's long lines are never cut away.
    glOrtho(-half * aspect, half * aspect, -half, half, -1e6, 1e6);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Seen from the front and above, so that heights show.
    glRotated(-35.0, 1.0, 0.0, 0.0);
    glRotated(-20.0, 0.0, 0.0, 1.0);
    glTranslated(-centreX, -centreY, 0.0);
}

void PathView::DrawPath() const
{
    DrawJobOrigin();
    glBegin(GL_LINES);
    for (const PathSegment& segment : path) {
        if (segment.line == currentLine)
            glColor3f(0.9f, 0.1f, 0.1f);
        else if (segment.rapid)
            glColor3f(0.95f, 0.6f, 0.2f);
        else
            glColor3f(0.1f, 0.3f, 0.9f);
        glVertex3d(segment.from.x, segment.from.y, segment.from.z);
        glVertex3d(segment.to.x, segment.to.y, segment.to.z);
    }
    glEnd();
}
