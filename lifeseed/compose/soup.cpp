// SPDX-License-Identifier: MIT
// Soups: random patterns drawn cell by cell from a generator of lifeseed's own.
#include "soup.h"

uint64_t splitmix64(uint64_t *state)
{
    uint64_t z = (*state += 0x9e3779b97f4a7c15);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
    z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
    return z ^ (z >> 31);
}

pattern soup(long width, long height, int percent, uint64_t random)
{
    pattern p = blankthatfits(width, height, "soup");
    // percent * 2^32 / 100, so that 100 makes every cell live and 0 none.
    const uint64_t below = (uint64_t(percent) << 32) / 100;
    uint64_t state = random;
    for (uint8_t &cell : p.cells)
        cell = (splitmix64(&state) >> 32) < below;
    return p;
}
