// Reading a job file into its lines.
#pragma once

#include <string>
#include <vector>

// The lines of a regular, readable file without their line ends (a carriage
// return before a line feed is dropped too); false for anything else.
bool ReadJobFile(const std::string& path, std::vector<std::string>& lines);
