// SPDX-License-Identifier: MIT
// Life patterns read from files of the Life formats or from PNG pictures, and from apgcodes.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

constexpr int boardwidth = 320;
constexpr int boardheight = 240;

// The most any input may hold, compressed or not: large enough for any pattern that fits the
// board, with its comments.
constexpr size_t maxinput = 16 << 20;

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

// Life 1.05: "#Life 1.05", '#D' and other '#' comment lines, "#N" (Conway's rule) or "#R RULE",
// and "#P X Y" blocks of rows of '.' dead and '*' live, each block's top-left cell at X, Y.
pattern parselife105(const std::string &text, const std::string &name);

// Life 1.06: "#Life 1.06", then an "X Y" pair of a live cell a line; '#' lines are comments but
// "#R RULE".
pattern parselife106(const std::string &text, const std::string &name);

// Macrocell: "[M2]", "#R RULE" and other '#' lines, 8 x 8 leaves of '.', '*' and '$', and
// "LEVEL NW NE SW SE" nodes; the last node is the whole pattern, of which the live cells' box is
// found in the tree before any of it is drawn.
pattern parsemacrocell(const std::string &text, const std::string &name);

// gzip data decompressed, refused when it holds more than maxinput bytes.
std::string gunzip(const std::string &bytes, const std::string &name);

// True when name begins as an apgcode does: "xs", "xp" or "xq", digits, '_'.
bool apgcodelike(const std::string &name);

// An apgcode, the extended Wechsler format of still lifes (xs), oscillators (xp) and spaceships
// (xq): columns of five cells '0'-'9' and 'a'-'v', 'w', 'x' and 'y?' for runs of empty columns,
// and 'z' for the next strip of five rows.
pattern parseapgcode(const std::string &code);

// A PNG picture: a pixel is live when its luminance, alpha-weighted against white, is below 50%.
pattern readpng(const std::string &path);

// Whichever of the formats the file holds, told by its content: a PNG picture, or any of the text
// formats plain or gzipped.
pattern readpattern(const std::string &path);

// Empty when a width x height pattern fits on the board, else the reason why not.
std::string toolarge(int width, int height);

// Empty when the pattern's box lies on the board with its top-left cell at x, y; else by how much
// it does not.
std::string offboard(const pattern &p, long x, long y);
