// One line of G-code as the simulated controller understands it: the words of
// a block, or the reason it refuses the line.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "wire_format.h"

struct GcodeBlock {
    int motion = -1;  // 0 rapid, 1 feed, -1 the modal one
    bool setPosition = false;  // G92: the axis words name the new work position
    std::array<bool, 6> hasAxis = {};
    Axes axis = {};
    bool hasFeed = false;
    double feed = 0.0;
    bool hasSpeed = false;
    double speed = 0.0;
    int tool = -1;  // T word, -1 when absent
    std::vector<int> mcodes;
    // Axis mask of a homing subroutine (bit 0 X ... bit 5 C), 0 for none.
    unsigned homeAxes = 0;

    bool HasAnyAxis() const;
    bool Has(int mcode) const;
};

// Parses one line; false with `error` set for a word or subroutine the
// controller does not know or a number it cannot read. Letters may stand in
// either case and blanks may separate a letter from its number; comments in
// parentheses or after ';' and N words are skipped.
bool ParseGcodeLine(const std::string& line, GcodeBlock& block, std::string& error);
