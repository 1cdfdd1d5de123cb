// SPDX-License-Identifier: MIT
// The pattern every reader makes: a box of cells, no larger than the board.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board.h"

struct pattern {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> cells; // width * height, row by row from the top; 1 live, 0 dead
    // A seed: a BMP read as life reads it, its box the whole picture, placed at 0, 0 unless told.
    bool seed = false;
};

// The largest pattern a reader makes: the board, or with :clip, which draws the part of a pattern
// that lies on the board, clipside x clipside. Its cells, a byte each, and a reader's working
// copies of them stay within tens of MiB.
constexpr long clipside = 2048;
struct patternbound {
    long width = boardwidth, height = boardheight;
};
constexpr patternbound clipbound{clipside, clipside};

// Empty when a width x height pattern fits within bound, else by how much it does not ("1 column
// too wide and 2 rows too tall").
std::string toolarge(long width, long height, const patternbound &bound = {});

// A width x height pattern of dead cells, for a reader to draw into, once the size is known to fit
// bound; throws, naming name, by how much it does not.
pattern blankthatfits(long width, long height, const std::string &name,
                      const patternbound &bound = {});
