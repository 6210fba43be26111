#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "sim_instance.h"

namespace {

int32_t Load(const SimApi& cnc, const std::string& path, int32_t* lines = nullptr)
{
    int32_t out[4] = {};
    uint64_t size = 0;
    int32_t result = cnc.CncLoadJob(path.c_str(), &out[0], &out[1], &out[2], &out[3], &size);
    if (lines)
        *lines = out[0];
    return result;
}

}  // namespace

TEST_F(Simulator, AJobRunsToItsEndWithTheLinesAdvancing)
{
    const std::string job = dir + "/job.nc";
    WriteFile(job,
              "G21 G90 (set-up)\n"
              "G0 X5 Y5\n"
              "G1 Z-1 F600\n"
              "G1 X10\n"
              "M3 S1000\n"
              "G0 Z5\n"
              "M5\n");
    int32_t lines = 0;
    ASSERT_EQ(Load(cnc, job, &lines), 0);
    EXPECT_EQ(lines, 7);
    cnc.CncRunOrResumeJob();
    EXPECT_EQ(cnc.CncGetState(), 6);
    EXPECT_STREQ(cnc.CncGetStateText(6), "Running job.nc");

    std::vector<int32_t> seen;
    ASSERT_TRUE(WaitFor([&] {
        int32_t line = cnc.CncGetCurExecLine();
        if (line > 0 && (seen.empty() || seen.back() != line))
            seen.push_back(line);
        return cnc.CncGetState() == 2;
    }));
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    for (int32_t moving : {2, 3, 4, 6})
        EXPECT_NE(std::find(seen.begin(), seen.end(), moving), seen.end()) << "line " << moving;

    CncAxisValues at = cnc.CncGetMachinePosition();
    EXPECT_EQ(at.x, 10.0);
    EXPECT_EQ(at.y, 5.0);
    EXPECT_EQ(at.z, 5.0);
    EXPECT_EQ(cnc.CncGetCurExecLine(), 0);
    EXPECT_EQ(cnc.CncGetCurInterpreterLine(), 7);
    EXPECT_EQ(cnc.CncGetIOStatus(3)->value, 0);
}

TEST_F(Simulator, PauseRecordsThePositionAndOutputsAndTheJobResumesFromThere)
{
    const std::string job = dir + "/long.nc";
    WriteFile(job, "M3 S500\nM8\nG1 X20 F600\n");
    ASSERT_EQ(Load(cnc, job), 0);
    cnc.CncRunOrResumeJob();
    ASSERT_TRUE(WaitFor([&] { return cnc.CncGetMachinePosition().x > 2.0; }));
    cnc.CncPauseJob();
    ASSERT_TRUE(WaitForState(12));

    CncAxisValues at = cnc.CncGetMachinePosition();
    const CncPauseStatus pause = *cnc.CncGetPauseStatus();
    EXPECT_EQ(std::memcmp(&pause.pausePosition, &at, sizeof at), 0);
    EXPECT_GT(at.x, 2.0);
    EXPECT_LT(at.x, 20.0);
    EXPECT_EQ(pause.toolChange, 0);
    EXPECT_EQ(pause.resumeAllowed, 1);
    EXPECT_EQ(pause.output3, 1);
    EXPECT_EQ(pause.output4, 0);
    EXPECT_EQ(pause.output5, 1);
    EXPECT_EQ(cnc.CncGetCurExecLine(), 3);

    cnc.CncRunOrResumeJob();
    EXPECT_EQ(cnc.CncGetState(), 6);
    ASSERT_TRUE(WaitForState(2));
    EXPECT_EQ(cnc.CncGetMachinePosition().x, 20.0);
}

TEST_F(Simulator, AToolChangeStopsWithTheToolToLoadAndResumes)
{
    const std::string job = dir + "/tools.nc";
    WriteFile(job, "G0 X1\nT5 M6\nG0 X2\n");
    ASSERT_EQ(Load(cnc, job), 0);
    cnc.CncRunOrResumeJob();
    ASSERT_TRUE(WaitForState(13));
    EXPECT_EQ(cnc.CncGetPauseStatus()->toolChange, 1);
    EXPECT_EQ(cnc.CncGetCurrentToolNumber(), 5);
    EXPECT_EQ(cnc.CncGetMachinePosition().x, 1.0);
    cnc.CncRunOrResumeJob();
    ASSERT_TRUE(WaitForState(2));
    EXPECT_EQ(cnc.CncGetMachinePosition().x, 2.0);
}

TEST_F(Simulator, BadInputEndsInAJobErrorWithATextUntilReset)
{
    WriteFile(dir + "/bad.nc", "G0 X1\nG0 Q5\n");
    const struct {
        const char* name;
        std::function<void(const SimApi&)> act;
        const char* text;
    } cases[] = {
        {"missing job file", [](const SimApi& api) { Load(api, "/nonexistent/job.nc"); },
         "Cannot read job file /nonexistent/job.nc"},
        {"folder as job file", [this](const SimApi& api) { Load(api, dir); }, "Cannot read job file "},
        {"unknown word", [](const SimApi& api) { api.CncRunSingleLine("G0 Q5"); }, "Unsupported word 'Q5'"},
        {"unknown G-code", [](const SimApi& api) { api.CncRunSingleLine("G2 X1 Y1"); }, "Unsupported word 'G2'"},
        {"unknown subroutine", [](const SimApi& api) { api.CncRunSingleLine("gosub park"); }, "Unknown subroutine 'park'"},
        {"bad number", [](const SimApi& api) { api.CncRunSingleLine("G92 Xnan"); }, "Bad number after 'X'"},
        {"unknown word in a job",
         [this](const SimApi& api) {
             Load(api, dir + "/bad.nc");
             api.CncRunOrResumeJob();
             WaitForState(4);
         },
         "Line 2: Unsupported word 'Q5'"},
    };
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.name);
        bad.act(cnc);
        EXPECT_EQ(cnc.CncGetState(), 4);
        EXPECT_EQ(std::string(cnc.CncGetStateText(4)).rfind(bad.text, 0), 0u) << cnc.CncGetStateText(4);
        cnc.CncReset();
        EXPECT_EQ(cnc.CncGetState(), 2);
    }
}
