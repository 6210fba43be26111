// The trace of the machine's path: its corners and its changes of state,
// line and outputs in the order they came, each straight stretch one point,
// however the ticks and the requests fell.
#include <string>
#include <vector>

#include "sim_instance.h"
#include "wire_format.h"

namespace {

struct SeenPoint {
    int64_t state = 0;
    Axes work = {};
    int64_t spindle = 0;
};

// The points of a "trace" reply: "ok points N | state S exec E machine ...
// work ... outputs o3 o4 o5 tool T | ...".
std::vector<SeenPoint> Points(const std::string& reply)
{
    std::vector<SeenPoint> points;
    for (size_t bar = reply.find(" | "); bar != std::string::npos; bar = reply.find(" | ", bar + 1)) {
        WireReader in(reply.substr(bar + 3));
        SeenPoint point;
        EXPECT_EQ(in.Word(), "state");
        point.state = in.Int();
        EXPECT_EQ(in.Word(), "exec");
        in.Int();
        EXPECT_EQ(in.Word(), "machine");
        in.Reals();
        EXPECT_EQ(in.Word(), "work");
        point.work = in.Reals();
        EXPECT_EQ(in.Word(), "outputs");
        point.spindle = in.Int();
        EXPECT_TRUE(in.Ok()) << reply;
        points.push_back(point);
    }
    return points;
}

// The first point at which Z work has reached `height`.
const SeenPoint* FirstAtHeight(const std::vector<SeenPoint>& points, double height)
{
    for (const SeenPoint& point : points)
        if (point.work[2] >= height - 1e-9)
            return &point;
    return nullptr;
}

}  // namespace

TEST_F(Simulator, TheTraceHoldsTheOrderOfTheMovesAndTheSpindleOfAJob)
{
    struct Case {
        const char* job;
        double xAtHeight;  // X where Z first stands at 5
        int64_t spindleAtHeight;
    };
    const Case cases[] = {
        {"G0 Z5\nM3 S1000\nG0 X10 Y15\n", 0.0, 0},
        {"M3 S1000\nG0 Z5\nG0 X10 Y15\n", 0.0, 1},
        {"G0 Z5 X10 Y15\n", 10.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.job);
        ASSERT_EQ(cnc.CncRunSingleLine("G0 X0 Y0 Z-20 M5"), 0);
        ASSERT_TRUE(WaitForState(2));
        WriteFile(dir + "/job.nc", c.job);
        int32_t out[4] = {};
        uint64_t size = 0;
        ASSERT_EQ(cnc.CncLoadJob((dir + "/job.nc").c_str(), &out[0], &out[1], &out[2], &out[3], &size), 0);
        ASSERT_EQ(Control("trace start"), "ok");
        cnc.CncRunOrResumeJob();
        ASSERT_TRUE(WaitForState(2));
        const std::vector<SeenPoint> points = Points(Control("trace"));

        ASSERT_FALSE(points.empty());
        EXPECT_EQ(points.front().state, 2);
        EXPECT_EQ(points.front().work[2], -20.0);
        const SeenPoint* atHeight = FirstAtHeight(points, 5.0);
        ASSERT_NE(atHeight, nullptr);
        EXPECT_EQ(atHeight->work[0], c.xAtHeight);
        EXPECT_EQ(atHeight->spindle, c.spindleAtHeight);
        EXPECT_EQ(points.back().work[0], 10.0);
        EXPECT_EQ(points.back().work[1], 15.0);
        // Start, the running state, each line's change and corner, ready:
        // a stretch of many ticks is one point.
        EXPECT_LE(points.size(), 10u);
    }
}

TEST_F(Simulator, ATraceBeginsOnlyWhenToldAndAHeldJogIsOneStretch)
{
    EXPECT_EQ(Control("trace").rfind("error", 0), 0u) << "no trace begun";
    ASSERT_EQ(Control("trace start"), "ok");
    double amounts[6] = {1.0, 0, 0, 0, 0, 0};
    ASSERT_EQ(cnc.CncStartJog(amounts, 0.5, 1), 0);
    ASSERT_TRUE(WaitFor([&] { return cnc.CncGetMachinePosition().x > 5.0; }));
    cnc.CncStopJog(0);
    ASSERT_TRUE(WaitForState(2));
    const std::vector<SeenPoint> points = Points(Control("trace"));
    ASSERT_EQ(points.size(), 4u) << "standing, jogging from there, the jog's end, ready there";
    EXPECT_EQ(points[1].state, 17);
    EXPECT_EQ(points[1].work[0], 0.0);
    EXPECT_GT(points[2].work[0], 5.0);
    EXPECT_EQ(points[3].state, 2);
    EXPECT_EQ(points[3].work[0], points[2].work[0]);
}
