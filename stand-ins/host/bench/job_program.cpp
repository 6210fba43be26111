#include "stand-ins/host/bench/job_program.h"

#include <cctype>
#include <cstdlib>

#include <hostcore/tools.h>

namespace {
// The numbers of the first two round tools; 1 and 2 when the list has fewer.
void CuttingTools(const Tools& tools, int& first, int& second)
{
    std::vector<int> numbers;
    const GrowArrayNoNew<ToolBase>& list = tools.List();
    for (int i = 0; i < list.Count() && numbers.size() < 2; ++i)
        if (list[i] && list[i]->IsKindOf(wxCLASSINFO(RoundTool)))
            numbers.push_back(list[i]->number);
    first = numbers.size() > 0 ? numbers[0] : 1;
    second = numbers.size() > 1 ? numbers[1] : 2;
}
}  // namespace

wxArrayString JobProgram(const Tools& tools)
{
    int first = 1, second = 2;
    CuttingTools(tools, first, second);
    wxArrayString lines;
    auto add = [&lines](const wxString& line) { lines.Add(line); };
    add("(bench job: a pocket outline, then a slot with the second tool)");
    add("G21 G90 G17");
    // The first tool is taken to be in the spindle; the second is changed to.
    // Each tool goes up to the clearance height before its spindle starts
    // and before it moves across: a new tool's length puts its tip lower in
    // work coordinates, where the last one left off.
    add(wxString::Format("(cut with tool %d, then tool %d)", first, second));
    add("G0 Z5");
    add("S 12000 M3");
    add("G0 X0 Y0");
    add("G1 Z-1 F2400");
    add("G1 X40 Y0");
    add("G1 X40 Y30");
    add("G1 X0 Y30");
    add("G1 X0 Y0");
    add("G0 Z5");
    add("M5");
    add(wxString::Format("T%d M6", second));
    add("G0 Z5");
    add("S 9000 M3");
    add("G0 X10 Y15");
    add("G1 Z-2 F1800");
    add("G1 X30 Y15");
    add("G0 Z5");
    add("M5");
    add("G0 X0 Y0");
    add("M30");
    return lines;
}

std::vector<PathSegment> ReadToolPath(const wxArrayString& program)
{
    std::vector<PathSegment> path;
    PathPoint at = {0.0, 0.0, 0.0};
    bool rapid = true;
    for (size_t line = 0; line < program.size(); ++line) {
        // The buffer may point into the string: the string must outlive it.
        const wxString upper = program[line].Upper();
        const wxScopedCharBuffer text = upper.utf8_str();
        const char* c = text.data();
        PathPoint to = at;
        bool moves = false;
        int depth = 0;
        for (; *c; ++c) {
            if (*c == '(')
                ++depth;
            if (*c == ')')
                --depth;
            if (depth > 0 || !std::isalpha(static_cast<unsigned char>(*c)))
                continue;
            char* end = nullptr;
            const double number = std::strtod(c + 1, &end);
            if (end == c + 1)
                continue;
            switch (*c) {
            case 'G':
                if (number == 0.0 || number == 1.0)
                    rapid = number == 0.0;
                break;
            case 'X':
                to.x = number;
                moves = true;
                break;
            case 'Y':
                to.y = number;
                moves = true;
                break;
            case 'Z':
                to.z = number;
                moves = true;
                break;
            default: break;
            }
            c = end - 1;
        }
        if (moves) {
            path.push_back({at, to, rapid, static_cast<int>(line)});
            at = to;
        }
    }
    return path;
}
