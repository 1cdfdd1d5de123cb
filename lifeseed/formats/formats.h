// SPDX-License-Identifier: MIT
// lifeseed's text formats: one reader for each, each making the pattern that a file or code holds.
#pragma once

#include <string>

#include "pattern.h"
#include "text.h"

// An RLE pattern: optional '#' lines, "x = W, y = H[, rule = R]", then runs of cells ('b' or '.'
// dead; 'o', 'A' and 'p' to 'y' live, as Golly reads a rule of two states) and '$' ends of rows,
// up to '!' or the end of the text; line breaks may fall anywhere in the runs, blanks between
// them, and '#' lines among them are comments.
pattern parserle(const std::string &text, const std::string &name, patternbound bound);
inline pattern parserle(const std::string &text, const std::string &name)
{
    return parserle(text, name, patternbound());
}

// A plaintext pattern: '!' comment lines, then rows of '.' dead and 'O' live; short rows end dead.
// A text that does not begin with a '!' line is one of Golly's pictures of text, where '*' and
// 'o' are live too.
pattern parseplaintext(const std::string &text, const std::string &name, patternbound bound);
inline pattern parseplaintext(const std::string &text, const std::string &name)
{
    return parseplaintext(text, name, patternbound());
}

// Life 1.05: "#Life 1.05", '#D' and other '#' comment lines, "#N" (Conway's rule) or "#R RULE",
// and "#P X Y" blocks of rows of '.' dead and '*' live, each block's top-left cell at X, Y.
pattern parselife105(const std::string &text, const std::string &name, patternbound bound);
inline pattern parselife105(const std::string &text, const std::string &name)
{
    return parselife105(text, name, patternbound());
}

// Life 1.06: "#Life 1.06", then an "X Y" pair of a live cell a line; '#' lines are comments but
// "#R RULE".
pattern parselife106(const std::string &text, const std::string &name, patternbound bound);
inline pattern parselife106(const std::string &text, const std::string &name)
{
    return parselife106(text, name, patternbound());
}

// Macrocell: "[M2]", "#R RULE" and other '#' lines, 8 x 8 leaves of '.', '*' and '$', and
// "LEVEL NW NE SW SE" nodes; the last node is the whole pattern, of which the live cells' box is
// found in the tree before any of it is drawn.
pattern parsemacrocell(const std::string &text, const std::string &name, patternbound bound);
inline pattern parsemacrocell(const std::string &text, const std::string &name)
{
    return parsemacrocell(text, name, patternbound());
}

// Each reader refuses a pattern larger than bound: the board, unless :clip asks for more.
// In every text format, LF, CRLF and CR end lines, blanks before a line's first character are
// ignored, a UTF-8 byte-order mark at the start is skipped, and a rule must be Conway's on this
// board (ruleproblem).

// gzip data decompressed, in one member or several; refused when it holds more than maxinput
// bytes.
std::string gunzip(const std::string &bytes, const std::string &name);

// True when name begins as an apgcode does, in any case: "xs", "xp" or "xq", then a digit or '_'.
bool apgcodelike(const std::string &name);

// What an apgcode's prefix says its object is: 's' a still life of number cells, 'p' an
// oscillator of period number, 'q' a spaceship of period number.
struct apgclaim {
    char kind = 0;
    long number = 0;
};

// An apgcode, the extended Wechsler format of still lifes (xs), oscillators (xp) and spaceships
// (xq): the population or period, '_', then columns of five cells '0'-'9' and 'a'-'v', 'w', 'x'
// and 'y?' for runs of empty columns, and 'z' for the next strip of five rows; at least one cell
// live. Its prefix's claim in *claim, when claim is given; it is not checked here.
pattern parseapgcode(const std::string &code, apgclaim *claim = nullptr);
