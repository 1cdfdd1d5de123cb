// SPDX-License-Identifier: MIT
// Soups: random patterns, the same cells for the same numbers on every machine.
#pragma once

#include <cstdint>

#include "pattern.h"

// SplitMix64 (Steele, Lea and Flood, 2014): the state advances by 0x9e3779b97f4a7c15 and each
// value is the state mixed by two multiplications and three shifts. Its values are fixed by its
// arithmetic alone, so a soup does not depend on the C library or the machine.
uint64_t splitmix64(uint64_t *state);

// A width x height soup (each 1 to the board's side) whose cells are live with a chance of
// percent in 100 (0 to 100), chosen by random, the generator's first state: one value a cell, row
// by row from the top-left, live when its top 32 bits are below percent * 2^32 / 100. Its box is
// the whole width x height, dead edges and all.
pattern soup(long width, long height, int percent, uint64_t random);
