// The position of the lowest set bit of a word that is not zero, by halving
// the word that is left: every compiler takes it. GNU's builtin is unknown to
// Microsoft's compiler, whose own scan has no 64-bit form for 32-bit x86.
#pragma once

#include <cstdint>

inline int LowestSetBit(uint64_t word)
{
    int position = 0;
    for (int width = 32; width > 0; width /= 2) {
        const uint64_t below = (uint64_t(1) << width) - 1;
        if ((word & below) == 0) {
            word >>= width;
            position += width;
        }
    }
    return position;
}
