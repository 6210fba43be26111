#include "job_file.h"

#include <filesystem>
#include <fstream>

bool ReadJobFile(const std::string& path, std::vector<std::string>& lines)
{
    lines.clear();
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return !file.bad();
}
