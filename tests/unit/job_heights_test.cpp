// The scan of a posted job for the highest Z it commands, which the safety
// move's lift has to clear.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include <wx/filename.h>

#include "job/job_heights.h"

namespace {
struct HeightCase {
    const char* name;
    const char* job;
    double workZ;     // kNoHeight: none commanded
    double machineZ;  // from G53 lines
};

struct HiddenCase {
    const char* name;
    const char* job;
};
}  // namespace

TEST(JobHeights, FindsTheHighestZTheJobCommands)
{
    const HeightCase cases[] = {
        {"rapid, feed and arcs with Z", "G0 Z5\nG1 Z-1 F100\nG2 X10 Y0 I5 J0 Z7\nG3 X0 Y0 R5 Z2\n", 7, kNoHeight},
        {"modal motion without a G word", "G0 X0 Y0 Z2\nX10 Z12.5\nY5\n", 12.5, kNoHeight},
        {"negative only", "G1 Z-3 F50\nZ-1.5\n", -1.5, kNoHeight},
        {"no Z at all", "G0 X1 Y2\nM30\n", kNoHeight, kNoHeight},
        {"comments in parentheses and after a semicolon",
         "(safe Z99 here)\nG0 Z5 (up to Z50)\nG0 Z4 ; Z60 would be higher\n(unclosed Z70\n", 5, kNoHeight},
        {"lower case, blanks after letters and signs, line numbers",
         "n10 g0 z 3\nN20 G 1 Z - 2 F 100\nN30z+8.25\n", 8.25, kNoHeight},
        {"numbers without a leading or trailing figure", "G0 Z.5\nG0 Z-.5\nG0 Z3.\n", 3, kNoHeight},
        {"CR LF line ends, no end on the last line", "G0 Z1\r\nG0 Z6\r\nG0 Z2", 6, kNoHeight},
        {"a line with G53 gives machine Z", "G53 G0 Z-2\nG0 Z5\n", 5, -2},
        {"G53 holds for its own line only", "G53 G0 Z-2\nZ9\n", 9, -2},
        {"a canned cycle's R counts as a Z", "G0 Z2\nG81 X5 Y5 Z-3 R6 F100\nX10\nG80\n", 6, kNoHeight},
        {"R of an arc is no height", "G0 Z2\nG2 X10 Y0 R40\n", 2, kNoHeight},
        {"a cycle ended by G0 takes no more R", "G83 Z-5 R3 Q1\nG0 X20\nG2 X0 R30\n", 3, kNoHeight},
        {"one work offset, selected twice", "G54\nG0 Z4\nG54 Z1\n", 4, kNoHeight},
        {"the arc-centre mode G91.1 is no relative Z", "G91.1\nG0 Z5\n", 5, kNoHeight},
        {"parameters where no height depends on them", "#1 = 5\n#<depth> = [#1 - 2]\nG0 X#1 Y[#1 * 2] Z3\n", 3,
         kNoHeight},
        {"flow control and a program number", "O1000\no100 if [#1 GT 2]\nG0 Z4\no100 endif\n", 4, kNoHeight},
        {"block delete, tape marks and blank lines", "%\n\n/G0 Z9\n%\n", 9, kNoHeight},
    };
    for (const HeightCase& c : cases) {
        SCOPED_TRACE(c.name);
        const JobHeights heights = ScanJobText(c.job);
        EXPECT_TRUE(heights.known);
        EXPECT_EQ(c.workZ, heights.workZ);
        EXPECT_EQ(c.machineZ, heights.machineZ);
    }
}

TEST(JobHeights, GivesNoHeightWhereTheTextAloneDoesNotTellIt)
{
    const HiddenCase cases[] = {
        {"G10 sets an offset", "G0 Z5\nG10 L2 P1 Z-3\n"},
        {"G52 sets an offset", "G52 Z10\nG0 Z5\n"},
        {"G92 sets an offset", "G92 Z0\nG0 Z5\n"},
        {"G92.1 clears it", "G0 Z5\nG92.1\n"},
        {"G92.2", "G0 Z5\nG92.2\n"},
        {"G92.3", "G0 Z5\nG92.3\n"},
        {"inches", "G20\nG0 Z1\n"},
        {"relative Z", "G0 Z5\nG91 G0 Z1\n"},
        {"two work offsets", "G54\nG0 Z5\nG55\nG0 Z5\n"},
        {"two work offsets on one line", "G54 G59 G0 Z5\n"},
        {"arcs in the XZ plane", "G18\nG2 X1 Z1 I1 K0\n"},
        {"arcs in the YZ plane", "G19\nG0 Z5\n"},
        {"G28", "G0 Z5\nG28 G91 Z0\n"},
        {"G28 on its own", "G0 Z5\nG28\n"},
        {"G30", "G0 Z5\nG30\n"},
        {"Z by a parameter", "#1 = 20\nG0 Z#1\n"},
        {"Z by an expression", "G0 Z[5 + 2]\n"},
        {"a cycle's R by a parameter", "G81 X0 Y0 Z-3 R#2 F100\n"},
        {"M98 calls a subprogram", "G0 Z5\nM98 P1000\n"},
        {"G65 calls a macro", "G0 Z5\nG65 P9000 A1\n"},
        {"o call", "G0 Z5\no100 call [1]\n"},
        {"o call by name, upper case", "G0 Z5\nO<park> CALL\n"},
        {"gosub", "G0 Z5\ngosub home_all\n"},
        {"a G code by a parameter", "G#1 Z5\n"},
        {"a word without a number", "G0 Z\n"},
        {"a line that is no G-code", "G0 Z5\n5 5\n"},
    };
    for (const HiddenCase& c : cases) {
        SCOPED_TRACE(c.name);
        const JobHeights heights = ScanJobText(c.job);
        EXPECT_FALSE(heights.known);
        EXPECT_EQ(kNoHeight, heights.MachineZ(0.0));
    }
}

TEST(JobHeights, TheMachineHeightTakesTheOffsetsAtTheBox)
{
    struct Case {
        const char* name;
        const char* job;
        double zOffset;
        double machineZ;
    } cases[] = {
        {"work Z with the offsets", "G0 Z5\n", -20, -15},
        {"a G53 height above the work heights", "G53 G0 Z-1\nG0 Z5\n", -20, -1},
        {"work heights above the G53 one", "G53 G0 Z-30\nG0 Z5\n", -20, -15},
        {"no Z", "G0 X1\n", -20, kNoHeight},
        {"offsets unknown", "G0 Z5\n", std::nan(""), kNoHeight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.machineZ, ScanJobText(c.job).MachineZ(c.zOffset));
    }
}

// The file is read in pieces; a line across two of them counts whole, and a
// file that cannot be read gives no height.
TEST(JobHeights, ScansTheWholeFile)
{
    const wxString path = wxFileName::CreateTempFileName("korvex-job");
    std::string job;
    while (job.size() < 700000)
        job += "G1 X12.5 Y-3.25 Z-1 F800\n";
    job += "G0 Z42.125\n";
    job += "G1 X0 Y0";
    FILE* file = std::fopen(path.utf8_str(), "wb");
    ASSERT_TRUE(file);
    std::fwrite(job.data(), 1, job.size(), file);
    std::fclose(file);

    const JobHeights heights = ScanJobFile(path);
    EXPECT_TRUE(heights.known);
    EXPECT_EQ(42.125, heights.workZ);

    wxRemoveFile(path);
    EXPECT_FALSE(ScanJobFile(path).known);
}
