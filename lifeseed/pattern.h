// SPDX-License-Identifier: MIT
// Life patterns read from RLE or plaintext files, or from PNG pictures.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

constexpr int boardwidth = 320;
constexpr int boardheight = 240;

struct pattern {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> cells; // width * height, row by row from the top; 1 live, 0 dead
};

// What a reader throws: a message that says where (name:line:column) and why.
struct patternerror : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// True when rule, in B/S ("B3/S23") or S/B ("23/3") notation and in any case, is Conway's.
bool conwayrule(const std::string &rule);

// An RLE pattern: optional '#' lines, "x = W, y = H[, rule = R]", then runs of b, o and $ up to
// '!' (or the end of the text); whitespace and line breaks may fall anywhere in the runs.
pattern parserle(const std::string &text, const std::string &name);

// A plaintext pattern: '!' comment lines, then rows of '.' dead and 'O' live; short rows end dead.
pattern parseplaintext(const std::string &text, const std::string &name);

// A PNG picture: a pixel is live when its luminance, alpha-weighted against white, is below 50%.
pattern readpng(const std::string &path);

// Whichever of the three the file holds, told by its content.
pattern readpattern(const std::string &path);

// Empty when a width x height pattern fits on the board, else the reason why not.
std::string toolarge(int width, int height);

// Empty when the pattern's box lies on the board with its top-left cell at x, y; else by how much
// it does not.
std::string offboard(const pattern &p, long x, long y);
