// The one road from a host's double to an integer. Doubles from the host may
// be NaN or far outside int32; a plain cast of those is undefined behaviour.
#pragma once

#include <cmath>
#include <cstdint>

// Truncates toward zero; NaN gives 0 and values beyond int32 saturate.
inline int32_t TruncateToInt32(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}
