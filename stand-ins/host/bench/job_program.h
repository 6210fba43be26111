// The job the bench posts: a G-code program cut with the host's first two
// round tools, and the tool path read back from a program for the 3-D view.
#pragma once

#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

class Tools;

// The program's lines, one G-code block each.
wxArrayString JobProgram(const Tools& tools);

struct PathPoint {
    double x, y, z;
};

struct PathSegment {
    PathPoint from, to;
    bool rapid;
    int line;  // program line, counted from 0
};

// The straight moves of a program in work coordinates, starting from the
// origin. Lines without motion add nothing.
std::vector<PathSegment> ReadToolPath(const wxArrayString& program);
