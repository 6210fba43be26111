#include "commands/fixed_decimal.h"

#include <clocale>
#include <cstdio>
#include <cstring>

std::string FixedDecimal(double value)
{
    // The most negative double takes 317 characters with "%f".
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, "%f", value);
    std::string text(buffer);
    const char* point = std::localeconv()->decimal_point;
    if (point && *point && std::strcmp(point, ".") != 0) {
        const std::string::size_type at = text.find(point);
        if (at != std::string::npos)
            text.replace(at, std::strlen(point), ".");
    }
    return text;
}
