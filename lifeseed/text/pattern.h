// SPDX-License-Identifier: MIT
// The pattern every reader makes: a box of cells, no larger than the board.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct pattern {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> cells; // width * height, row by row from the top; 1 live, 0 dead
    // A seed: a BMP read as life reads it, its box the whole picture, placed at 0, 0 unless told.
    bool seed = false;
};

// Empty when a width x height pattern fits on the board, else by how much it does not ("1 column
// too wide and 2 rows too tall").
std::string toolarge(long width, long height);

// A width x height pattern of dead cells, for a reader to draw into, once the size is known to fit
// the board; throws, naming name, by how much it does not.
pattern blankthatfits(long width, long height, const std::string &name);
