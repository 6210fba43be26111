// The safety move's planned path in the host's 3-D view, drawn on a real
// off-screen OpenGL context while the box is open (through the UI seam) and
// the moves run, in an oblique view where every leg shows; gone when the
// sequence ends, however it ends.
#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <wx/defs.h>

#include "job/job_heights.h"
#include "tests/support/interrupted_job.h"
#include "tests/support/korvex_fixture.h"
#include "tests/support/offscreen_gl.h"

namespace {
constexpr int kSize = 128;
const Rgb kPath = {255, 0, 255};
// 0.2, 0.3, 0.3 in eight bits.
const Rgb kMarker = {51, 77, 77};
// The host's own line width and point size, which the path must leave as
// they were.
constexpr GLfloat kHostLineWidth = 2.0f, kHostPointSize = 4.0f;

// The host's view, one unit per pixel: X to the right, Z up, Y going back
// to the upper right and away from the eye, so that lifts, moves across and
// descents all show. In window coordinates:
//   column = x + y/2 + 0.5, row = z + y/4 + 20.5, eye depth = -y.
const GLfloat kHostView[16] = {1, 0, 0, 0, 0.5f, 0.25f, -1, 0, 0, 1, 0, 0, 0.5f, 20.5f, 0, 1};

using WorkPoint = std::array<double, 3>;
struct WindowPoint {
    double column, row;
};
WindowPoint Projected(const WorkPoint& p)
{
    return {p[0] + p[1] / 2 + 0.5, p[2] + p[1] / 4 + 20.5};
}

bool Near(const Rgb& a, const Rgb& b)
{
    return std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.b - b.b) <= 1;
}

double DistanceToSegment(WindowPoint p, WindowPoint a, WindowPoint b)
{
    const double du = b.column - a.column, dv = b.row - a.row;
    const double length2 = du * du + dv * dv;
    double t = length2 > 0 ? ((p.column - a.column) * du + (p.row - a.row) * dv) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.column - (a.column + t * du), p.row - (a.row + t * dv));
}

// The path's corners in work coordinates: where the tool stands, then each
// point the sequence moves to; the last is where the job resumes.
using Corners = std::vector<WorkPoint>;

double DistanceToPath(WindowPoint p, const Corners& corners)
{
    double nearest = std::numeric_limits<double>::infinity();
    for (size_t leg = 0; leg + 1 < corners.size(); ++leg)
        nearest = std::min(nearest, DistanceToSegment(p, Projected(corners[leg]), Projected(corners[leg + 1])));
    return nearest;
}

using Frame = std::vector<Rgb>;

const Rgb& At(const Frame& frame, int column, int row)
{
    return frame[row * kSize + column];
}

// Whether the cross-hair, drawn after the path, covers the pixel or one
// beside it in a frame that holds the cross-hair alone.
bool UnderCrossHair(const Frame& crossHairAlone, int column, int row)
{
    for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc)
            if (Near(At(crossHairAlone, column + dc, row + dr), kMarker))
                return true;
    return false;
}

int CountDifferences(const Frame& a, const Frame& b)
{
    int differing = 0;
    for (size_t i = 0; i < a.size(); ++i)
        differing += !Near(a[i], b[i]);
    return differing;
}

// What one drawing call put through, as OpenGL's feedback mode reports it:
// one entry per primitive, with its kind and whose colour it has.
std::vector<std::string> Primitives(const std::function<void()>& draw)
{
    std::vector<GLfloat> buffer(4096);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint values = glRenderMode(GL_RENDER);
    // A vertex: x, y, z and the colour's four components.
    constexpr int kVertex = 7;
    auto whose = [&](GLint at) {
        const Rgb colour = {static_cast<uint8_t>(std::lround(buffer[at + 3] * 255)),
                            static_cast<uint8_t>(std::lround(buffer[at + 4] * 255)),
                            static_cast<uint8_t>(std::lround(buffer[at + 5] * 255))};
        return Near(colour, kPath) ? "path" : Near(colour, kMarker) ? "marker" : "other";
    };
    std::vector<std::string> drawn;
    for (GLint at = 0; at < values;) {
        const GLint token = static_cast<GLint>(buffer[at++]);
        if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            drawn.push_back(std::string("line ") + whose(at));
            at += 2 * kVertex;
        } else if (token == GL_POINT_TOKEN) {
            drawn.push_back(std::string("point ") + whose(at));
            at += kVertex;
        } else if (token == GL_POLYGON_TOKEN) {
            const GLint count = static_cast<GLint>(buffer[at++]);
            drawn.push_back(std::string("polygon ") + whose(at));
            at += count * kVertex;
        } else {
            drawn.push_back("token " + std::to_string(token));
            break;
        }
    }
    EXPECT_GE(values, 0) << "the feedback buffer overflowed";
    return drawn;
}

// The interrupted job of the safety move's tests, with safeZ 50 (work 70):
// the job stopped at work X 50, Y 20, Z -5; the tool stands at work X 60,
// Y 30, Z 40 (kAwayFromTheStop).
const WorkPoint kWorkHere = {60, 30, 40};
const WorkPoint kWorkResume = {50, 20, -5};
}  // namespace

class SafetyPathView : public KorvexFixture {
protected:
    void SetUp() override
    {
        KorvexFixture::SetUp();
        gl = std::make_unique<OffscreenGl>(kSize, kSize);
        ASSERT_EQ("", gl->Error());
        glViewport(0, 0, kSize, kSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, kSize, 0, kSize, -1000, 1000);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(kHostView);
        glClearColor(0, 0, 0, 1);
        glDepthFunc(GL_LESS);
        glLineWidth(kHostLineWidth);
        glPointSize(kHostPointSize);

        Bind();
        fake.logQueries = false;
        InterruptAwayFromTheStop(fake);
        fake.work = {kWorkHere[0], kWorkHere[1], kWorkHere[2], 4, 5, 6};
        Inner().settings.initialised = true;
        Connect();
        ASSERT_EQ(kWorkHere[0], Inner().poll.WorkPos()[0]);
        SetSafeZ(50);
        host.Clear();
    }

    void TearDown() override
    {
        gl.reset();
        KorvexFixture::TearDown();
    }

    // Draws one frame as the host does: with its depth test on, the job is a
    // surface nearer the eye than the path, over the whole view.
    Frame Draw(bool hostDepthTest)
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (hostDepthTest) {
            glEnable(GL_DEPTH_TEST);
            glColor3f(0.5f, 0.5f, 0.5f);
            glBegin(GL_QUADS);
            glVertex3d(-500, -100, -500);
            glVertex3d(500, -100, -500);
            glVertex3d(500, -100, 500);
            glVertex3d(-500, -100, 500);
            glEnd();
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        GLint depth = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
        korvex->DrawDisplay();
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
        ExpectHostStateKept(hostDepthTest, depth);
        return gl->ReadPixels();
    }

    void ExpectHostStateKept(bool hostDepthTest, GLint depth)
    {
        EXPECT_EQ(hostDepthTest, glIsEnabled(GL_DEPTH_TEST) == GL_TRUE);
        GLfloat width = 0, size = 0;
        glGetFloatv(GL_LINE_WIDTH, &width);
        glGetFloatv(GL_POINT_SIZE, &size);
        EXPECT_EQ(kHostLineWidth, width);
        EXPECT_EQ(kHostPointSize, size);
        GLint depthAfter = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
        EXPECT_EQ(depth, depthAfter);
        std::array<GLfloat, 16> view{};
        glGetFloatv(GL_MODELVIEW_MATRIX, view.data());
        EXPECT_TRUE(std::equal(view.begin(), view.end(), kHostView));
        std::array<GLfloat, 4> colour{};
        glGetFloatv(GL_CURRENT_COLOR, colour.data());
        EXPECT_EQ((std::array<GLfloat, 4>{0.2f, 0.3f, 0.3f, 1.0f}), colour) << "the colour left set is the marker's";
    }

    // The path's colour along each leg and in the mark where the job
    // resumes, and nowhere else.
    void ExpectPath(const Frame& frame, const Frame& crossHairAlone, const Corners& corners, const std::string& name)
    {
        for (size_t leg = 0; leg + 1 < corners.size(); ++leg) {
            const WindowPoint a = Projected(corners[leg]), b = Projected(corners[leg + 1]);
            int looked = 0;
            for (int tenth = 1; tenth <= 9; ++tenth) {
                const int column = static_cast<int>(a.column + (b.column - a.column) * tenth / 10);
                const int row = static_cast<int>(a.row + (b.row - a.row) * tenth / 10);
                if (UnderCrossHair(crossHairAlone, column, row))
                    continue;
                ++looked;
                EXPECT_TRUE(Near(At(frame, column, row), kPath))
                    << name << ": leg " << leg << " at column " << column << " row " << row;
            }
            EXPECT_GE(looked, 5) << name << ": leg " << leg;
        }
        const WindowPoint resume = Projected(corners.back());
        int looked = 0;
        for (int dr : {-3, 0, 3})
            for (int dc : {-3, 0, 3}) {
                const WindowPoint p = {resume.column + dc, resume.row + dr};
                if ((dr == 0 && dc == 0) || DistanceToPath(p, corners) < 3)
                    continue;
                ++looked;
                EXPECT_TRUE(Near(At(frame, static_cast<int>(p.column), static_cast<int>(p.row)), kPath))
                    << name << ": the resume mark, " << dc << ", " << dr << " from its centre";
            }
        EXPECT_GE(looked, 3) << name;

        int stray = 0;
        for (int row = 0; row < kSize; ++row)
            for (int column = 0; column < kSize; ++column) {
                const WindowPoint centre = {column + 0.5, row + 0.5};
                const bool inMark =
                    std::abs(centre.column - resume.column) < 5.5 && std::abs(centre.row - resume.row) < 5.5;
                if (inMark || DistanceToPath(centre, corners) <= 3)
                    continue;
                if (Near(At(frame, column, row), kPath) && ++stray <= 5)
                    ADD_FAILURE() << name << ": the path's colour at column " << column << " row " << row;
            }
        EXPECT_EQ(0, stray) << name;
    }

    size_t Redraws() const { return host.WithOp(RedrawOp).size(); }

    std::unique_ptr<OffscreenGl> gl;
};

TEST_F(SafetyPathView, ShowsEveryLegOverTheJobWhileTheBoxIsOpen)
{
    struct Case {
        const char* name;
        CncAxisValues current;
        // What a poll during the box reads, of a Z jogged up and back down
        // again before OK; NaN: no poll.
        double machineZInTheBox;
        Corners corners;
        const char* job = nullptr;  // the posted job's text, when its heights are known
    } cases[] = {
        {"worked example", kAwayFromTheStop, NAN, {kWorkHere, {60, 30, 70}, {50, 20, 70}, kWorkResume}},
        {"X and Y already there: one vertical leg", {150, 220, 20, 4, 5, 6}, NAN, {{50, 20, 40}, kWorkResume}},
        {"a poll during the box raises the safe height", kAwayFromTheStop, 70,
         {kWorkHere, {60, 30, 90}, {50, 20, 90}, kWorkResume}},
        {"the posted job's clearance above the safe height", kAwayFromTheStop, NAN,
         {kWorkHere, {60, 30, 85}, {50, 20, 85}, kWorkResume}, "G0 Z85\nG1 Z-5 F100\n"},
    };
    for (const Case& c : cases) {
        for (bool hostDepthTest : {false, true}) {
            const std::string name = std::string(c.name) + (hostDepthTest ? ", host's depth test on" : "");
            fake.machine = c.current;
            SetSafeZ(50);
            Inner().safetyMove.LoadedJob(c.job ? ScanJobText(c.job) : JobHeights());
            host.Clear();
            const Frame before = Draw(hostDepthTest);
            Frame inTheBox;
            size_t redrawsBeforeTheBox = 0;
            ui.onDialog = [&] {
                redrawsBeforeTheBox = Redraws();
                if (!std::isnan(c.machineZInTheBox)) {
                    fake.machine.z = c.machineZInTheBox;
                    Inner().poll.Poll();
                }
                inTheBox = Draw(hostDepthTest);
                fake.machine.z = c.current.z;
            };
            EXPECT_TRUE(Inner().safetyMove.ConfirmAndReturn()) << name;
            EXPECT_EQ(1u, redrawsBeforeTheBox) << name << ": the host is asked to redraw as the box opens";
            ExpectPath(inTheBox, before, c.corners, name);
            EXPECT_EQ(2u, Redraws()) << name << ": and again when the sequence ends";
            EXPECT_EQ(0, CountDifferences(before, Draw(hostDepthTest))) << name << ": the cross-hair alone";
        }
    }
}

TEST_F(SafetyPathView, GoesWithTheSequenceHoweverItEnds)
{
    const WindowPoint resume = Projected(kWorkResume);
    const int resumeColumn = static_cast<int>(resume.column), resumeRow = static_cast<int>(resume.row) - 2;
    struct Case {
        const char* name;
        int answer;
        std::deque<int32_t> states;
        std::function<void()> inTheBox, inTheFirstWait;
        bool result;
    } cases[] = {
        {"cancelled", wxCANCEL, {}, nullptr, nullptr, false},
        {"halted by Stop in the box", wxOK, {}, [&] { Press(CodeStop); }, nullptr, false},
        // After OK the state is read once more, before the lift.
        {"halted by Pause during the lift", wxOK, {12, 19, 19}, nullptr, [&] { Press(CodePause); }, false},
        {"the lift ending elsewhere", wxOK, {12, 19, 11}, nullptr, nullptr, false},
        {"the link dropped during the lift", wxOK, {12, 19}, nullptr, [this] { Inner().link.UnloadApi(); },
         false},
        {"done", wxOK, {12, 19, 12, 19, 12, 12}, nullptr, nullptr, true},
    };
    for (const Case& c : cases) {
        Bind();
        fake.state = 12;
        fake.stateScript = c.states;
        ui.answer = c.answer;
        host.Clear();
        const Frame before = Draw(false);
        std::vector<Frame> whileItRuns;
        ui.onDialog = [&] {
            whileItRuns.push_back(Draw(false));
            if (c.inTheBox)
                c.inTheBox();
        };
        bool firstWait = true;
        ui.onYield = [&] {
            if (!firstWait)
                return;
            firstWait = false;
            whileItRuns.push_back(Draw(false));
            if (c.inTheFirstWait)
                c.inTheFirstWait();
        };
        EXPECT_EQ(c.result, Inner().safetyMove.ConfirmAndReturn()) << c.name;
        ASSERT_FALSE(whileItRuns.empty()) << c.name;
        for (const Frame& frame : whileItRuns)
            EXPECT_TRUE(Near(At(frame, resumeColumn, resumeRow), kPath)) << c.name << ": the path while it runs";
        EXPECT_FALSE(Inner().safetyMove.Path().shown) << c.name;
        EXPECT_EQ(0, CountDifferences(before, Draw(false))) << c.name << ": the cross-hair alone afterwards";
        ASSERT_FALSE(host.requests.empty()) << c.name;
        EXPECT_EQ(RedrawOp, host.requests.back().op) << c.name << ": the host is asked to redraw at the end";
        EXPECT_EQ(2u, Redraws()) << c.name;
    }
}

TEST_F(SafetyPathView, OutsideASafetyMoveOnlyTheCrossHairIsDrawn)
{
    const std::vector<std::string> crossHair = {"line marker", "line marker"};
    auto draw = [this] { korvex->DrawDisplay(); };
    EXPECT_EQ(crossHair, Primitives(draw)) << "before any safety move";

    // Resumes that need no box show no path and ask for no redraw.
    for (const ResumeWithoutBox& c : kResumesWithoutBox) {
        c.Arrange(fake);
        host.Clear();
        EXPECT_EQ(c.result, Inner().safetyMove.ConfirmAndReturn()) << c.name;
        EXPECT_TRUE(ui.texts.empty()) << c.name;
        EXPECT_EQ(0u, Redraws()) << c.name;
        EXPECT_EQ(crossHair, Primitives(draw)) << c.name;
    }
    fake.pause.toolChange = 0;
    fake.pause.resumeAllowed = 1;

    // In the box the path comes first, each leg a line and the resume mark a
    // point, so that the cross-hair is drawn last.
    struct Plan {
        const char* name;
        CncAxisValues current;
        std::vector<std::string> drawn;
    } plans[] = {
        {"up, across, down", kAwayFromTheStop,
         {"line path", "line path", "line path", "point path", "line marker", "line marker"}},
        {"one vertical leg", {150, 220, 20, 4, 5, 6}, {"line path", "point path", "line marker", "line marker"}},
    };
    for (const Plan& c : plans) {
        fake.machine = c.current;
        std::vector<std::string> inTheBox;
        ui.onDialog = [&] { inTheBox = Primitives(draw); };
        EXPECT_TRUE(Inner().safetyMove.ConfirmAndReturn()) << c.name;
        EXPECT_EQ(c.drawn, inTheBox) << c.name;
        EXPECT_EQ(crossHair, Primitives(draw)) << c.name << ": after the sequence";
    }
}
