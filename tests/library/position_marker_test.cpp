// The cross-hair as the host sees it: the built plug-in draws on a real
// OpenGL context at the work position that its polls read from the
// controller, whose processes are really running.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>

#include <wx/app.h>
#include <wx/string.h>

#include "plugin/host_events.h"
#include "host/host_request.h"
#include "tests/support/controller_processes.h"
#include "tests/support/fake_controller_library.h"
#include "tests/support/offscreen_gl.h"
#include "tests/support/plugin_library.h"
#include "tests/support/recording_host.h"

namespace {
constexpr int kSize = 64;
// The host's view: one unit per pixel, shifted by the host's own model-view.
constexpr float kHostShiftX = 8.0f, kHostShiftY = 4.0f;
const Rgb kBackground = {0, 0, 0};
// 0.2, 0.3, 0.3 in eight bits.
const Rgb kMarker = {51, 77, 77};

bool Near(const Rgb& a, const Rgb& b)
{
    return std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.b - b.b) <= 1;
}

std::array<float, 16> ModelView()
{
    std::array<float, 16> matrix{};
    glGetFloatv(GL_MODELVIEW_MATRIX, matrix.data());
    return matrix;
}

GLint ModelViewDepth()
{
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    return depth;
}

std::array<float, 4> CurrentColour()
{
    std::array<float, 4> colour{};
    glGetFloatv(GL_CURRENT_COLOR, colour.data());
    return colour;
}

// Pixels (0-based) that the cross-hair for a work position covers, where the
// position sits on a pixel centre of the host's view.
struct Cross {
    int column, row;
};
Cross Projected(double x, double y)
{
    return {static_cast<int>(x + kHostShiftX), static_cast<int>(y + kHostShiftY)};
}
}  // namespace

class PositionMarker : public ::testing::Test {
protected:
    void SetUp() override
    {
        ranElsewhere = RanInPrivateProcessList();
        if (ranElsewhere)
            return;
        fake.Reset();
        processes = std::make_unique<ControllerProcesses>();
        gl = std::make_unique<OffscreenGl>(kSize, kSize);
        ASSERT_EQ("", gl->Error());
        plugin = std::make_unique<PluginLibrary>();
        glViewport(0, 0, kSize, kSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, kSize, 0, kSize, -100, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(kHostShiftX, kHostShiftY, 0.0f);
        glClearColor(0, 0, 0, 1);
        // The host's own colour, which only a drawn marker replaces.
        glColor3f(1.0f, 0.0f, 0.0f);
    }

    void TearDown() override
    {
        if (plugin)
            plugin->ktQuit();
        plugin.reset();
        gl.reset();
        processes.reset();
    }

    void Init()
    {
        ASSERT_TRUE(plugin->DllInit(wxString::FromUTF8(FakeControllerDirectory()), host.context,
                                    &RecordingHost::Callback, wxAppConsole::GetInstance()));
        for (int code = 2000; code <= 2002; ++code)
            ASSERT_EQ(0, plugin->DllOnNotify(EventRegister, code));
    }

    void Poll(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            plugin->DllOnNotify(EventPoll, 0.0);
    }

    // Polls as the host does until the link opens, then reads the position.
    void ConnectAt(double x, double y, double z)
    {
        fake.work = {x, y, z, 0, 0, 0};
        ASSERT_TRUE(processes->Started());
        Poll(5);
        ASSERT_EQ(1u, host.Notifications(NotifyConnection).size());
        ASSERT_EQ(2.0, host.Notifications(NotifyConnection)[0].value);
    }

    // Draws one frame as the host does and returns it.
    std::vector<Rgb> Frame()
    {
        glClear(GL_COLOR_BUFFER_BIT);
        plugin->DllOnDrawDisplay();
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
        return gl->ReadPixels();
    }

    void ExpectCrossAt(const std::vector<Rgb>& frame, Cross cross)
    {
        int wrong = 0;
        // The outermost pixels are left out: where a line is clipped at the
        // view's edge, OpenGL leaves it to the rasteriser whether the last
        // pixel is lit.
        for (int row = 1; row < kSize - 1; ++row)
            for (int column = 1; column < kSize - 1; ++column) {
                const bool onLine = row == cross.row || column == cross.column;
                if (!Near(frame[row * kSize + column], onLine ? kMarker : kBackground) && ++wrong <= 5)
                    ADD_FAILURE() << "pixel column " << column << " row " << row;
            }
        EXPECT_EQ(0, wrong);
    }

    void ExpectBlank(const std::vector<Rgb>& frame) { ExpectCrossAt(frame, {-1, -1}); }

    bool ranElsewhere = false;
    FakeController& fake = TheFakeController();
    RecordingHost host{61};
    std::unique_ptr<OffscreenGl> gl;
    std::unique_ptr<PluginLibrary> plugin;
    std::unique_ptr<ControllerProcesses> processes;
};

TEST_F(PositionMarker, CrossHairRunsThroughTheWorkPositionInTheHostsView)
{
    if (ranElsewhere)
        return;
    Init();
    fake.machine = {1.5, 2.5, 50.0, 0, 0, 0};  // the marker follows work, not machine, coordinates
    ConnectAt(12.5, 36.5, 7.0);
    const std::array<float, 16> hostMatrix = ModelView();
    const GLint depth = ModelViewDepth();

    ExpectCrossAt(Frame(), Projected(12.5, 36.5));

    EXPECT_EQ(depth, ModelViewDepth());
    EXPECT_EQ(hostMatrix, ModelView());
    const std::array<float, 4> marker = {0.2f, 0.3f, 0.3f, 1.0f};
    EXPECT_EQ(marker, CurrentColour());

    // The next position read moves it.
    fake.work = {40.5, 10.5, -3.0, 0, 0, 0};
    Poll();
    ExpectCrossAt(Frame(), Projected(40.5, 10.5));
    EXPECT_EQ(depth, ModelViewDepth());
}

TEST_F(PositionMarker, NothingIsDrawnBeforeInitOrBeforeAPositionIsRead)
{
    if (ranElsewhere)
        return;
    const std::array<float, 4> hostColour = {1.0f, 0.0f, 0.0f, 1.0f};
    const GLint depth = ModelViewDepth();
    bool flag = false;
    ASSERT_TRUE(plugin->ktInit(host.context, &RecordingHost::Callback, &flag, wxAppConsole::GetInstance()));
    ExpectBlank(Frame());

    // Initialised, the controller running, but the link not yet open.
    Init();
    fake.work = {12.5, 36.5, 0, 0, 0, 0};
    Poll(4);
    ASSERT_TRUE(host.Notifications(NotifyConnection).empty());
    ExpectBlank(Frame());

    // Not even the colour was touched.
    EXPECT_EQ(hostColour, CurrentColour());
    EXPECT_EQ(depth, ModelViewDepth());
}

TEST_F(PositionMarker, StaysAtTheLastPositionAfterTheLinkIsLost)
{
    if (ranElsewhere)
        return;
    Init();
    ConnectAt(20.5, 20.5, 0.0);
    ExpectCrossAt(Frame(), Projected(20.5, 20.5));

    processes->Stop();
    fake.work = {50.5, 50.5, 0, 0, 0, 0};
    Poll();
    ASSERT_EQ(2u, host.Notifications(NotifyConnection).size());
    EXPECT_EQ(1.0, host.Notifications(NotifyConnection)[1].value);
    ExpectCrossAt(Frame(), Projected(20.5, 20.5));
    Poll(3);
    ExpectCrossAt(Frame(), Projected(20.5, 20.5));
}
