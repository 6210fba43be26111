#include "display/safety_path.h"

#include <GL/gl.h>

namespace {
// Magenta: no tool path, job or cross-hair of the host's view is drawn in it.
constexpr GLfloat kRed = 1.0f, kGreen = 0.0f, kBlue = 1.0f;
constexpr GLfloat kLineWidth = 3.0f;
constexpr GLfloat kResumeMarkSize = 9.0f;  // pixels across, whatever the view's scale

// The host's drawing state that the path changes, put back as it was when
// this goes out of scope. The colour is not among it: the cross-hair drawn
// next sets its own.
class HostDrawingState {
public:
    HostDrawingState() : depthTest(glIsEnabled(GL_DEPTH_TEST))
    {
        glGetFloatv(GL_LINE_WIDTH, &lineWidth);
        glGetFloatv(GL_POINT_SIZE, &pointSize);
    }
    ~HostDrawingState()
    {
        glPointSize(pointSize);
        glLineWidth(lineWidth);
        if (depthTest)
            glEnable(GL_DEPTH_TEST);
    }
    HostDrawingState(const HostDrawingState&) = delete;
    HostDrawingState& operator=(const HostDrawingState&) = delete;

private:
    const GLboolean depthTest;
    GLfloat lineWidth = 1.0f;
    GLfloat pointSize = 1.0f;
};
}  // namespace

void DrawSafetyPath(const SafetyPath& path, double safeZ)
{
    const HostDrawingState host;
    // Over the job, even where the job lies nearer the eye: the machinist
    // has to see all of the path to judge it.
    glDisable(GL_DEPTH_TEST);
    glLineWidth(kLineWidth);
    glPointSize(kResumeMarkSize);
    glColor3f(kRed, kGreen, kBlue);
    const double* from = path.from;
    const double* to = path.resume;
    glBegin(GL_LINE_STRIP);
    glVertex3d(from[0], from[1], from[2]);
    if (path.lifts) {
        const double liftZ = path.LiftZ(safeZ) - path.zOffset;
        glVertex3d(from[0], from[1], liftZ);
        glVertex3d(to[0], to[1], liftZ);
    }
    glVertex3d(to[0], to[1], to[2]);
    glEnd();
    glBegin(GL_POINTS);
    glVertex3d(to[0], to[1], to[2]);
    glEnd();
}
