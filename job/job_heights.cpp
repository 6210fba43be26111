#include "job/job_heights.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>
#include <string>

#include <wx/crt.h>

namespace {
constexpr size_t kChunkBytes = 1 << 18;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// G codes in tenths: G92.1 is 921.
bool StartsCannedCycle(int g) { return g == 730 || g == 740 || g == 760 || (g >= 810 && g <= 890 && g % 10 == 0); }
bool EndsCannedCycle(int g) { return g == 0 || g == 10 || g == 20 || g == 30 || g == 800 || g / 10 == 38; }
bool SelectsWorkOffset(int g) { return g >= 540 && g <= 593; }
// After these, a Z word no longer says where the tool goes: the job sets
// offsets of its own (G10, G52, G92 and its variants), works in inches (G20)
// or in relative distances (G91; not G91.1, which only concerns arc
// centres), cuts arcs in another plane (G18, G19), returns through stored
// positions (G28, G30) or calls a macro (G65).
bool HidesHeights(int g)
{
    return g == 100 || g == 520 || g / 10 == 92 || g == 200 || g == 910 || g == 180 || g == 190 || g / 10 == 28 ||
           g / 10 == 30 || g == 650;
}

// The scan so far, line by line.
class HeightScan {
public:
    // False once the job's heights can no longer be told.
    bool Line(std::string_view line);
    JobHeights Result() const { return heights; }

private:
    bool GiveUp()
    {
        heights = JobHeights();
        failed = true;
        return false;
    }
    bool Word(char letter, double value);
    void SkipBlanks(std::string_view line, size_t& at) const
    {
        while (at < line.size() && IsBlank(line[at]))
            ++at;
    }
    bool ReadNumber(std::string_view line, size_t& at, double& value) const;
    bool SkipExpression(std::string_view line, size_t& at) const;

    JobHeights heights{true, kNoHeight, kNoHeight};
    bool failed = false;
    bool cannedCycle = false;  // the modal motion is a drilling cycle, whose R is a height
    int workOffset = 0;        // the one G54..G59 the job selects; 0 none yet
    // The line's own words, which count only once the whole line is read.
    double lineZ = kNoHeight, lineR = kNoHeight;
    bool lineMachine = false, lineRExpression = false;
};

// A number after a word's letter: blanks, a sign, blanks, digits with at
// most one point.
bool HeightScan::ReadNumber(std::string_view line, size_t& at, double& value) const
{
    SkipBlanks(line, at);
    bool negative = false;
    if (at < line.size() && (line[at] == '+' || line[at] == '-')) {
        negative = line[at] == '-';
        ++at;
        SkipBlanks(line, at);
    }
    const size_t start = at;
    while (at < line.size() && (IsDigit(line[at]) || line[at] == '.'))
        ++at;
    const char* first = line.data() + start;
    const char* last = line.data() + at;
    const std::from_chars_result read = std::from_chars(first, last, value, std::chars_format::fixed);
    if (start == at || read.ec != std::errc() || read.ptr != last)
        return false;
    value = negative ? -value : value;
    return true;
}

// A parameter or a bracketed expression: #1, #<name>, ##2, [#1 + 2].
bool HeightScan::SkipExpression(std::string_view line, size_t& at) const
{
    if (at >= line.size())
        return false;
    if (line[at] == '#') {
        ++at;
        SkipBlanks(line, at);
        if (at < line.size() && line[at] == '<') {
            at = line.find('>', at);
            if (at == std::string_view::npos)
                return false;
            ++at;
            return true;
        }
        if (at < line.size() && (line[at] == '#' || line[at] == '['))
            return SkipExpression(line, at);
        double number = 0.0;
        return ReadNumber(line, at, number);
    }
    if (line[at] != '[')
        return false;
    int depth = 0;
    for (; at < line.size(); ++at) {
        depth += line[at] == '[' ? 1 : line[at] == ']' ? -1 : 0;
        if (depth == 0) {
            ++at;
            return true;
        }
    }
    return false;
}

bool HeightScan::Word(char letter, double value)
{
    switch (letter) {
    case 'g': {
        if (!(value >= 0.0 && value < 1000.0))
            return GiveUp();
        const double tenths = value * 10.0;
        const int g = static_cast<int>(tenths + 0.5);
        if (tenths != static_cast<double>(g) || HidesHeights(g))
            return GiveUp();
        if (SelectsWorkOffset(g)) {
            if (workOffset != 0 && workOffset != g)
                return GiveUp();
            workOffset = g;
        }
        cannedCycle = StartsCannedCycle(g) || (cannedCycle && !EndsCannedCycle(g));
        lineMachine = lineMachine || g == 530;
        return true;
    }
    case 'm':
        return value == 98.0 ? GiveUp() : true;
    case 'z':
        lineZ = std::max(lineZ, value);
        return true;
    case 'r':
        lineR = std::max(lineR, value);
        return true;
    default:
        return true;
    }
}

bool HeightScan::Line(std::string_view line)
{
    if (failed)
        return false;
    lineZ = lineR = kNoHeight;
    lineMachine = lineRExpression = false;
    size_t at = 0;
    while (at < line.size()) {
        const char c = line[at];
        if (IsBlank(c) || c == '/' || c == '%') {
            ++at;
        } else if (c == '(') {
            at = line.find(')', at);
            at = at == std::string_view::npos ? line.size() : at + 1;
        } else if (c == ';') {
            break;
        } else if (c == '#') {
            // An assignment: #1 = 5, #<depth> = [#1 - 2].
            if (!SkipExpression(line, at))
                return GiveUp();
            SkipBlanks(line, at);
            if (at >= line.size() || line[at] != '=')
                return GiveUp();
            ++at;
            SkipBlanks(line, at);
            double number = 0.0;
            if (!SkipExpression(line, at) && !ReadNumber(line, at, number))
                return GiveUp();
        } else if (IsLetter(c)) {
            const char letter = Lower(c);
            ++at;
            if (letter == 'o') {
                // A numbered block of flow control or a program number:
                // what it does is the rest of the line, and a call hides heights.
                std::string rest(line.substr(at));
                std::transform(rest.begin(), rest.end(), rest.begin(), Lower);
                return rest.find("call") == std::string::npos ? true : GiveUp();
            }
            SkipBlanks(line, at);
            if (at < line.size() && (line[at] == '#' || line[at] == '[')) {
                // A computed value: harmless for a position across, not for a
                // height or a code, and for R only where it is a height.
                if (letter == 'z' || letter == 'g' || letter == 'm' || !SkipExpression(line, at))
                    return GiveUp();
                lineRExpression = lineRExpression || letter == 'r';
                continue;
            }
            // A letter without a number, such as the keyword of gosub's
            // subprogram call, is nothing this scan can follow.
            double value = 0.0;
            if (!ReadNumber(line, at, value) || !Word(letter, value))
                return GiveUp();
        } else {
            return GiveUp();
        }
    }
    if (cannedCycle && lineRExpression)
        return GiveUp();
    double& highest = lineMachine ? heights.machineZ : heights.workZ;
    highest = std::max(highest, lineZ);
    if (cannedCycle)
        heights.workZ = std::max(heights.workZ, lineR);
    return true;
}

// Feeds `text` line by line; a line not ended yet stays in `pending`.
template <typename Text>
bool FeedLines(HeightScan& scan, Text text, std::string& pending, bool last)
{
    size_t start = 0;
    for (size_t end = text.find('\n'); end != Text::npos; end = text.find('\n', start)) {
        std::string_view line(text.data() + start, end - start);
        if (!pending.empty()) {
            pending.append(line);
            line = pending;
        }
        const bool going = scan.Line(line);
        pending.clear();
        if (!going)
            return false;
        start = end + 1;
    }
    pending.append(text.data() + start, text.size() - start);
    if (last && !pending.empty())
        return scan.Line(pending);
    return true;
}
}  // namespace

JobHeights ScanJobText(std::string_view text)
{
    HeightScan scan;
    std::string pending;
    FeedLines(scan, text, pending, true);
    return scan.Result();
}

JobHeights ScanJobFile(const wxString& path)
{
    const std::unique_ptr<FILE, int (*)(FILE*)> file(wxFopen(path, wxT("rb")), std::fclose);
    if (!file)
        return JobHeights();
    HeightScan scan;
    std::string pending;
    std::unique_ptr<char[]> chunk(new char[kChunkBytes]);
    for (;;) {
        const size_t read = std::fread(chunk.get(), 1, kChunkBytes, file.get());
        if (std::ferror(file.get()))
            return JobHeights();
        const bool last = read < kChunkBytes;
        if (!FeedLines(scan, std::string_view(chunk.get(), read), pending, last) || last)
            return scan.Result();
    }
}
