#include "gcode_line.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char kAxisLetters[] = "XYZABC";

// Modal set-up codes that posted files carry and that change nothing in a
// simulation working in millimetres, absolute, in the XY plane.
const int kAcceptedGcodes[] = {17, 21, 40, 49, 54, 80, 90, 94};
const int kKnownMcodes[] = {0, 1, 2, 3, 5, 6, 7, 8, 9, 30};

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string StripComments(const std::string& line)
{
    std::string kept;
    int depth = 0;
    for (char c : line) {
        if (c == ';' && depth == 0)
            break;
        if (c == '(')
            ++depth;
        else if (c == ')' && depth > 0)
            --depth;
        else if (depth == 0)
            kept += c;
    }
    return kept;
}

bool ParseGosub(const std::string& text, GcodeBlock& block, std::string& error)
{
    static const std::string names[] = {"home_x", "home_y", "home_z", "home_a", "home_b", "home_c"};
    std::string name = text;
    name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); }),
               name.end());
    if (name == "home_all") {
        block.homeAxes = 0x3f;
        return true;
    }
    for (unsigned axis = 0; axis < kCncAxisCount; ++axis)
        if (name == names[axis]) {
            block.homeAxes = 1u << axis;
            return true;
        }
    error = "Unknown subroutine '" + name + "'";
    return false;
}

bool ApplyWord(char letter, double number, GcodeBlock& block, std::string& error)
{
    const char* axisLetter = std::strchr(kAxisLetters, letter);
    if (axisLetter && *axisLetter) {
        size_t axis = static_cast<size_t>(axisLetter - kAxisLetters);
        block.hasAxis[axis] = true;
        block.axis[axis] = number;
        return true;
    }
    int code = static_cast<int>(number);
    bool whole = number == code;
    switch (letter) {
    case 'F':
        block.hasFeed = true;
        block.feed = number;
        return true;
    case 'S':
        block.hasSpeed = true;
        block.speed = number;
        return true;
    case 'N':
        return true;
    case 'T':
        if (whole && code >= 0) {
            block.tool = code;
            return true;
        }
        break;
    case 'G':
        if (whole && (code == 0 || code == 1)) {
            block.motion = code;
            return true;
        }
        if (whole && code == 92) {
            block.setPosition = true;
            return true;
        }
        if (whole && std::find(std::begin(kAcceptedGcodes), std::end(kAcceptedGcodes), code) != std::end(kAcceptedGcodes))
            return true;
        break;
    case 'M':
        if (whole && std::find(std::begin(kKnownMcodes), std::end(kKnownMcodes), code) != std::end(kKnownMcodes)) {
            block.mcodes.push_back(code);
            return true;
        }
        break;
    }
    char word[64];
    std::snprintf(word, sizeof word, "%c%g", letter, number);
    error = std::string("Unsupported word '") + word + "'";
    return false;
}

}  // namespace

bool GcodeBlock::HasAnyAxis() const { return std::find(hasAxis.begin(), hasAxis.end(), true) != hasAxis.end(); }

bool GcodeBlock::Has(int mcode) const { return std::find(mcodes.begin(), mcodes.end(), mcode) != mcodes.end(); }

bool ParseGcodeLine(const std::string& line, GcodeBlock& block, std::string& error)
{
    block = GcodeBlock();
    std::string text = StripComments(line);
    std::string lowered = Lower(text);
    size_t first = lowered.find_first_not_of(" \t\r");
    if (first != std::string::npos && lowered.compare(first, 5, "gosub") == 0)
        return ParseGosub(lowered.substr(first + 5), block, error);

    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isspace(c)) {
            ++i;
            continue;
        }
        if (!std::isalpha(c)) {
            error = std::string("Unexpected character '") + text[i] + "'";
            return false;
        }
        char letter = static_cast<char>(std::toupper(c));
        ++i;
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        // Only plain decimal numbers: no hexadecimal, exponents, inf or nan.
        size_t start = i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.'))
            ++i;
        std::string digits = text.substr(start, i - start);
        char* end = nullptr;
        double number = std::strtod(digits.c_str(), &end);
        if (digits.empty() || *end != '\0' || !std::isfinite(number)) {
            error = std::string("Bad number after '") + letter + "'";
            return false;
        }
        if (!ApplyWord(letter, number, block, error))
            return false;
    }
    return true;
}
