#include "common/lowest_set_bit.h"

#include <gtest/gtest.h>

// Every position of a 64-bit word, alone and with every bit above it set:
// both halves, each halving step's edges and the top bit.
TEST(LowestSetBit, FindsEveryPositionWhateverLiesAbove)
{
    for (int position = 0; position < 64; ++position) {
        const uint64_t alone = uint64_t(1) << position;
        EXPECT_EQ(position, LowestSetBit(alone)) << position;
        EXPECT_EQ(position, LowestSetBit(~(alone - 1))) << position;
    }
}
