#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/safe_number.h"

TEST(TruncateToInt32, TruncatesTowardZeroAndSaturates)
{
    struct Case {
        double in;
        int32_t out;
    } cases[] = {
        {1.9, 1},
        {-0.5, 0},
        {-1.9, -1},
        {2.9, 2},
        {std::nan(""), 0},
        {1e300, INT32_MAX},
        {-1e300, INT32_MIN},
        {std::numeric_limits<double>::infinity(), INT32_MAX},
        {-std::numeric_limits<double>::infinity(), INT32_MIN},
        {2147483646.7, 2147483646},
        {-2147483648.0, INT32_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.out, TruncateToInt32(c.in)) << c.in;
}
