// The cross-hair at the machine's work position in the host's 3-D view, with
// the safety move's path while one runs, drawn on whatever context and
// model-view matrix the host has current.
#include <GL/gl.h>

#include "display/safety_path.h"
#include "plugin/korvex.h"

namespace {
constexpr GLfloat kHalfLength = 100000.0f;
}  // namespace

void Korvex::DrawDisplay()
{
    // X alone tells whether a position has been read yet.
    if (!settings.initialised || displayed.workPos[0] == kUnknownValue)
        return;
    // The safety move's path goes first, so that the colour left set is
    // still the cross-hair's.
    if (safetyMove.Path().shown)
        DrawSafetyPath(safetyMove.Path(), safetyMove.SafeZ());
    glPushMatrix();
    glTranslatef(static_cast<GLfloat>(displayed.workPos[0]), static_cast<GLfloat>(displayed.workPos[1]),
                 static_cast<GLfloat>(displayed.workPos[2]));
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
