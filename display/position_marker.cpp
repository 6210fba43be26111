#include "display/position_marker.h"

#include <GL/gl.h>

#include "display/safety_path.h"
#include "host/control_registry.h"

namespace {
constexpr GLfloat kHalfLength = 100000.0f;
}  // namespace

void DrawPositionMarker(bool initialised, const double* workPos, const SafetyPath& path, double safeZ)
{
    // X alone tells whether a position has been read yet.
    if (!initialised || workPos[0] == kUnknownValue)
        return;
    // The safety move's path goes first, so that the colour left set is
    // still the cross-hair's.
    if (path.shown)
        DrawSafetyPath(path, safeZ);
    glPushMatrix();
    glTranslatef(static_cast<GLfloat>(workPos[0]), static_cast<GLfloat>(workPos[1]), static_cast<GLfloat>(workPos[2]));
    // The colour is left set: the host sets its own before it draws again.
    glColor3f(0.2f, 0.3f, 0.3f);
    glBegin(GL_LINES);
    glVertex3f(-kHalfLength, 0.0f, 0.0f);
    glVertex3f(kHalfLength, 0.0f, 0.0f);
    glVertex3f(0.0f, -kHalfLength, 0.0f);
    glVertex3f(0.0f, kHalfLength, 0.0f);
    glEnd();
    glPopMatrix();
}
