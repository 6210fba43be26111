// The scan of a posted job for the highest Z it commands, which the safety
// move's lift has to clear.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <wx/filename.h>

#include "job/job_heights.h"

namespace {
// A mill post's job: a header, a first return, a tool change, the cuts and a
// last return. Its clearance is 25.
const std::string kPostHeader = "%\nO1000 (RECALL SHEET 2)\n(T1 D=6. FLAT END MILL)\nG90 G94 G17 G49 G40 G80\nG21\n";
const std::string kFirstReturn = "G28 G91 Z0.\nG90\n";
const std::string kToolChange = "T1 M06\nS8000 M03\nG54\nG00 X10. Y5.\nG43 Z25. H01\n";
const std::string kCuts = "G00 Z5.\nG01 Z-1. F300.\nX40.\nG00 Z25.\nM05\n";
const std::string kLastReturn = "G28 G91 Z0.\nG90\nG28 G91 X0. Y0.\nG90\nM30\n%\n";
// The same up to the cuts, which a row writes.
const std::string kBeforeTheCuts = kPostHeader + kFirstReturn + kToolChange;

struct HeightCase {
    const char* name;
    std::string job;
    bool known;                  // false: the text alone does not tell the heights
    double workZ = kNoHeight;    // kNoHeight: none commanded
    double machineZ = kNoHeight; // from G53 lines
};
}  // namespace

TEST(JobHeights, TheHighestZWhereTheTextTellsItAndNoneWhereItDoesNot)
{
    const HeightCase cases[] = {
        // What every job may hold.
        {"rapid, feed and arcs with Z", "G0 Z5\nG1 Z-1 F100\nG2 X10 Y0 I5 J0 Z7\nG3 X0 Y0 R5 Z2\n", true, 7},
        {"modal motion without a G word", "G0 X0 Y0 Z2\nX10 Z12.5\nY5\n", true, 12.5},
        {"negative only", "G1 Z-3 F50\nZ-1.5\n", true, -1.5},
        {"no Z at all", "G0 X1 Y2\nM30\n", true},
        {"comments in parentheses and after a semicolon",
         "(safe Z99 here)\nG0 Z5 (up to Z50)\nG0 Z4 ; Z60 would be higher\n", true, 5},
        {"lower case, blanks after letters and signs, line numbers",
         "n10 g0 z 3\nN20 G 1 Z - 2 F 100\nN30z+8.25\n", true, 8.25},
        {"numbers without a leading or trailing figure", "G0 Z.5\nG0 Z-.5\nG0 Z3.\n", true, 3},
        {"a number of many figures", "G0 Z1.0000000000000000000001\nG0 Z0.99999999999999999999\n", true,
         1.0000000000000000000001},
        {"a line with G53 gives machine Z", "G53 G0 Z-2\nG0 Z5\n", true, 5, -2},
        {"G53 holds for its own line only", "G53 G0 Z-2\nZ9\n", true, 9, -2},
        {"block delete, tape marks and blank lines", "%\n\n/G0 Z9\n   %  \n", true, 9},
        {"a tape mark with text", "% job 12\nG0 Z5\n", false},
        {"a sender's $ line", "$H\nG0 Z5\n", false},
        {"Z by a parameter", "#1 = 20\nG0 Z#1\n", false},
        {"a parameter where no height depends on it", "#1 = 5\nG0 X#1 Z3\n", false},
        {"Z by an expression", "G0 Z[5 + 2]\n", false},
        {"a G code by a parameter", "G#1 Z5\n", false},
        {"a word without a number", "G0 Z\n", false},
        {"a number with two points", "G0 X1.2.5 Y0 Z5 F1000\n", false},
        {"a point without figures", "G0 X. Y0 Z5 F1000\n", false},
        {"a sign without figures", "G0 X- Y0 Z5 F1000\n", false},
        {"a line that is no G-code", "G0 Z5\n5 5\n", false},
        {"the same axis twice on a line", "G0 Z5 Z50\n", false},
        {"two motion codes on a line", "G0 G1 Z5\n", false},
        // What a post writes: the returns to the reference point.
        {"a mill post", kBeforeTheCuts + kCuts + kLastReturn, true, 25},
        {"a return with all axes, G91 first", "G0 Z5\nG91 G28 X0 Y0 Z0\nG90\n", true, 5},
        {"a bare G28 and a G30", "G0 Z5\nG28\nG30\n", true, 5},
        {"lines without axis words while G91 holds", "G0 Z5\nG91 G28 Z0.\nM05\nG28 X0. Y0.\nG90\n", true, 5},
        {"a return with a non-zero word under G91", kBeforeTheCuts + "G28 G91 Z5.\n", false},
        {"a return with an R under G91", kBeforeTheCuts + "G28 G91 Z0. R2.\n", false},
        {"relative Z", "G0 Z5\nG91 G0 Z1\n", false},
        {"a move under G91 after a return", "G0 Z5\nG91 G28 Z0\nG0 X10\n", false},
        {"a return's intermediate point in G90 counts", "G0 Z5\nG28 Z50.\n", true, 50},
        // The current Z, and the XZ and YZ arcs that rest on it.
        {"an XZ arc by R", "G0 Z5\nG18 G2 X10 Z5 R4\n", true, 13},
        {"an XZ arc from a Z below the highest", "G0 Z5\nG1 Z-2\nG18 G2 X10 Z-2 R4\n", true, 6},
        {"an XZ arc from a Z given with blanks", "G0 Z5\nG1 Z - 2\nG18 G2 X10 Z-2 R4\n", true, 6},
        {"an XZ arc by a negative R, from its higher end", "G0 Z2\nG18 G3 X10 Z6 R-4\n", true, 14},
        {"an XZ arc by I and K", "G0 Z2\nG18 G2 X6 Z10 I3 K4\n", true, 11},
        {"a full XZ circle by its centre", "G0 Z5\nG18 G2 I0 K3\n", true, 11},
        {"a YZ arc by J and K", "G0 Z5\nG19 G2 Y10 Z5 J5 K0\n", true, 10},
        {"a YZ arc ignores I", "G0 Z5\nG19 G2 Y10 Z5 I50 J5 K0\n", true, 10},
        {"an XZ arc before the first Z", "G18 G2 X1 Z1 I1 K0\n", false},
        {"an XZ arc after G28", "G0 Z5\nG28 G91 Z0\nG90\nG18 G2 X10 Z5 R4\n", false},
        {"an XZ arc after M6", "G0 Z5\nT2 M6\nG18 G2 X10 Z5 R4\n", false},
        {"an XZ arc after a G43 without Z", "G0 Z5\nG43 H2\nG18 G2 X10 Z5 R4\n", false},
        {"an XZ arc after a G53 Z", "G0 Z5\nG53 G0 Z0\nG18 G2 X10 Z5 R4\n", false},
        {"an XZ arc by neither R nor its centre", "G0 Z5\nG18 G2 X10 Z5\n", false},
        {"an XZ arc by both R and its centre", "G0 Z5\nG18 G2 X10 Z5 R4 I5\n", false},
        {"absolute arc centres", "G0 Z5\nG90.1\n", false},
        {"the XY plane again after G18", "G0 Z5\nG18\nG17 G2 X10 Y0 R40\n", true, 5},
        {"a probe may stop short of its target", "G0 Z5\nG38.2 Z-10 F50\nG18 G2 X10 Z-10 R4\n", true, 13},
        // Canned cycles.
        {"a canned cycle's R counts as a Z", "G0 Z2\nG81 X5 Y5 Z-3 R6 F100\nX10\nG80\n", true, 6},
        {"R of an arc is no height", "G0 Z2\nG2 X10 Y0 R40\n", true, 2},
        {"a cycle ended by G0 takes no more R", "G0 Z1\nG83 Z-5 R3 Q1\nG0 X20\nG2 X0 R30\n", true, 3},
        {"a cycle's R by a parameter", "G0 Z5\nG81 X0 Y0 Z-3 R#2 F100\n", false},
        {"a G98 cycle after G28", "G0 Z5\nG28 G91 Z0\nG90 G98 G81 X0 Y0 Z-3 R2 F100\n", false},
        {"a G98 cycle after M6", "G0 Z5\nT2 M6\nG98 G81 X0 Y0 Z-3 R2 F100\n", false},
        {"a G98 cycle before the first Z", "G98 G81 X0 Y0 Z-3 R2 F100\n", false},
        {"a cycle in the controller's own retract mode before the first Z", "G81 X0 Y0 Z-3 R2 F100\n", false},
        {"a G99 cycle after M6 goes back to its R", "G0 Z5\nT2 M6\nG99 G81 X0 Y0 Z-3 R2 F100\nG18 G2 X5 Z2 R1\n",
         true, 5},
        {"a G98 cycle goes back to where it started", "G0 Z20\nG98 G81 X0 Y0 Z-3 R2 F100\nG80\nG18 G2 X5 Z20 R1\n",
         true, 22},
        {"a cycle in the XZ plane", "G0 Z5\nG18 G81 X0 Y-3 Z0 R2 F100\n", false},
        {"a cycle's R does not outlive its cycle",
         "G0 Z5\nG99 G81 X0 Y0 Z-3 R2 F100\nG0 X5\nT2 M6\nG81 X1 Y1 Z-3\nG18 G2 X2 Z0 R1\n", false},
        // Work offsets.
        {"one work offset, selected twice", "G54\nG0 Z4\nG54 Z1\n", true, 4},
        {"a work offset after a machine Z", "G53 G0 Z0\nG55\nG0 Z4\n", true, 4, 0},
        {"two work offsets", "G54\nG0 Z5\nG55\nG0 Z5\n", false},
        {"two work offsets on one line", "G54 G59 G0 Z5\n", false},
        {"a work offset after the first Z", "G0 Z10\nG54\nG0 Z-20\n", false},
        {"G54.1 P1 and P2", "G90 G54.1 P1\nG0 Z10\nG54.1 P2\nG0 Z-20\n", false},
        {"G10 sets an offset", "G0 Z5\nG10 L2 P1 Z-3\n", false},
        {"G52 sets an offset", "G52 Z10\nG0 Z5\n", false},
        {"G92 sets an offset", "G92 Z0\nG0 Z5\n", false},
        {"G92.1 clears it", "G0 Z5\nG92.1\n", false},
        {"G92.2", "G0 Z5\nG92.2\n", false},
        {"G92.3", "G0 Z5\nG92.3\n", false},
        // Known codes only, as the table writes them.
        {"leading zeros", "G00 Z5\nG0001 Z6 M05\nM009\n", true, 6},
        {"known dotted codes", "G0 Z5\nG61.1\nG50.1\nG91.1 G0 Z7\n", true, 7},
        {"a point where the table has none", "G1.0 Z5\n", false},
        {"a point the table does not list", "G54.2\nG0 Z5\n", false},
        {"two figures after the point", "G0 Z5\nG38.20 Z-1\n", false},
        {"an unknown G code", "G0 Z5\nG5 X1 Y1\n", false},
        {"G43.1 gives an offset as its Z", "G0 Z5\nG43.1 Z40\n", false},
        {"G51 scales", "G51 X0 Y0 Z0 P2\nG0 Z5\n", false},
        {"G51.1 mirrors", "G51.1 Z0\nG0 Z-5\n", false},
        {"G66 calls a macro on every move", "G66 P9000\nG0 Z5\n", false},
        {"G65 calls a macro", "G0 Z5\nG65 P9000 A1\n", false},
        {"G68 rotates", "G68 X0 Y0 R30\nG0 Z5\n", false},
        {"M70 saves the modes", "G0 Z5\nM70\nG91\nM72\n", false},
        {"M98 calls a subprogram", "G0 Z5\nM98 P1000\n", false},
        {"M198 calls a subprogram", "G0 Z5\nM198 P1000\n", false},
        {"a controller's own M code", "G0 Z5\nM101\n", false},
        {"inches", kPostHeader + "G20\n" + kFirstReturn + kToolChange + kCuts + kLastReturn, false},
        // Subprograms, and comments that decide nothing.
        {"a comment with \"call\" after a program number", "O1000 (RECALL SHEET 2)\nG0 Z5 ; call\n", true, 5},
        {"o call", "G0 Z5\no100 call [1]\n", false},
        {"o call by name, upper case", "G0 Z5\nO<park> CALL\n", false},
        {"o flow control", "O1000\no100 if [1]\nG0 Z4\no100 endif\n", false},
        {"gosub", "G0 Z5\ngosub home_all\n", false},
        // Line ends.
        {"CR LF line ends, no end on the last line", "G0 Z1\r\nG0 Z6\r\nG0 Z2", true, 6},
        {"lone CR line ends", "G0 Z1\rG81 X5 Y5 Z-3 R40 F100\rG53 G0 Z-2\rG0 Z5\r", true, 40, -2},
        {"a lone CR in an LF file", "G0 Z1\nG0 Z6\rG0 Z2\n", false},
        {"a lone CR in a comment of an LF file", "G0 Z1\n(up\rZ9)\n", false},
        {"a lone CR at the end of an LF file", "G0 Z1\nG0 Z2\r", false},
        {"an LF in a lone-CR file", "G0 Z1\rG0 Z6\r\n", false},
        {"an open ( at a line's end", "G0 Z5\n(unclosed Z70\nG0 Z1\n", false},
        {"a line of 4 KB", "G0 Z5 (" + std::string(4096 - 8, 'x') + ")\n", true, 5},
        {"a line over 4 KB", "G0 Z5 (" + std::string(4096 - 7, 'x') + ")\n", false},
    };
    for (const HeightCase& c : cases) {
        SCOPED_TRACE(c.name);
        const JobHeights heights = ScanJobText(c.job);
        EXPECT_EQ(c.known, heights.known);
        EXPECT_EQ(c.known ? c.workZ : kNoHeight, heights.workZ);
        EXPECT_EQ(c.known ? c.machineZ : kNoHeight, heights.machineZ);
        if (!c.known) {
            EXPECT_EQ(kNoHeight, heights.MachineZ(0.0));
        }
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

// The file is read in chunks of 256 KB: a line across two of them counts
// whole, whatever its line ends, as long as it is no longer than 4 KB, and a
// Z that one chunk leaves the tool at holds in the next; a file that cannot
// be read gives no height.
TEST(JobHeights, ScansTheWholeFile)
{
    constexpr size_t kChunkBytes = 1 << 18;
    const std::string cut = "G1 X12.5 Y-3.25 Z-1 F800";
    // Lines of `cut` after a first rapid whose length puts the line end's first
    // byte `before` bytes before the end of the first chunk; `across` is the
    // line that ends there or crosses into the next chunk, `after` the line
    // after it.
    auto job = [&](const std::string& end, size_t before, const std::string& across,
                   const std::string& after = "G1 X0") {
        const size_t line = cut.size() + end.size();
        const size_t first = (kChunkBytes - before + end.size()) % line + line;
        std::string text = "G0 Z5 (" + std::string(first - 8 - end.size(), 'x') + ")" + end;
        while (text.size() + line < kChunkBytes)
            text += cut + end;
        text += across + end;
        if (across.size() == cut.size()) {
            EXPECT_EQ(end[0], text[kChunkBytes - before]);
        }
        text += after + end;
        while (text.size() < kChunkBytes + 40000)
            text += cut + end;
        return text + "G0 Z42.125" + end + "G1 X0 Y0";
    };
    const std::string longLine = "G1 X1 (" + std::string(4096 - 8, 'x') + ")";
    struct Case {
        std::string name;
        std::string job;
        bool known;
        double workZ;
    };
    std::vector<Case> cases = {
        {"a line of 4 KB across the chunks", job("\n", 1, longLine), true, 42.125},
        {"a line over 4 KB across the chunks", job("\n", 1, longLine + " "), false, kNoHeight},
        {"the Z of the chunk's last line under an XZ arc in the next", job("\n", 1, cut, "G18 G2 X1 Z-1 R30"), true,
         59},
        {"a lone CR near the file's end", job("\n", 1, cut) + "\rG0 Z1", false, kNoHeight},
    };
    // The chunk's end at every byte of a line, each kind of line end.
    const std::pair<const char*, std::string> lineEnds[] = {{"LF", "\n"}, {"CR LF", "\r\n"}, {"lone CR", "\r"}};
    for (const auto& [name, end] : lineEnds)
        for (size_t before = 1; before <= cut.size() + end.size(); ++before)
            cases.push_back({std::string(name) + ", the chunk's last byte " + std::to_string(before - 1) +
                                 " bytes after the line end's first",
                             job(end, before, cut), true, 42.125});
    const wxString path = wxFileName::CreateTempFileName("korvex-job");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FILE* file = std::fopen(path.utf8_str(), "wb");
        ASSERT_TRUE(file);
        std::fwrite(c.job.data(), 1, c.job.size(), file);
        std::fclose(file);
        const JobHeights heights = ScanJobFile(path);
        EXPECT_EQ(c.known, heights.known);
        EXPECT_EQ(c.workZ, heights.workZ);
    }
    wxRemoveFile(path);
    EXPECT_FALSE(ScanJobFile(path).known);
}
