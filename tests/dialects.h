// SPDX-License-Identifier: MIT
// The dialects of the formats that real files use, each with what lifeseed reads of it: the reader
// tests check those cells, and the Golly tests that Golly reads the same, or refuses alike.
#pragma once

#include <ostream>

#include "patterncheck.h"

// Each dialect of the formats that real files use, read by both; as Golly reads them, or refused
// where Golly reads another rule, or no cells from a file that holds some.
struct dialect {
    const char *name;
    const char *ext; // ".rle" for a pattern whose frame is the header's, as Golly's is
    const char *text;
    bool alike;   // read alike; or refused by lifeseed
    picture want; // what lifeseed reads, when it reads it
};

inline const dialect dialects[] = {
    // Life 1.05's "#P" without its numbers, or with one, as in Golly's own acorn.lif: what is
    // missing goes on from where the last block ended, its column and the row below it.
    {"a bare #P",
     ".lif",
     "#Life 1.05\n#D Acorn\n#P\n.*\n...*\n**..***\n",
     true,
     {".O.....", "...O...", "OO..OOO"}},
    {"#P with one number",
     ".lif",
     "#Life 1.05\n#P 5 7\n*\n#P 2\n**\n#P\n.*\n#P -3 1\n*\n",
     true,
     {"O........", ".........", ".........", ".........", ".........", ".........", "........O",
      ".....OO..", "......O.."}},
    // Life 1.05 without its "#Life 1.05" line, as search programs write it.
    {"#P first",
     ".lif",
     "#P -1 -1\n.*\n..*\n***\n#P 4 0\n**\n**\n",
     true,
     {".O.....", "..O..OO", "OOO..OO"}},
    {"#P first, a rule after it",
     ".lif",
     "#P 0 0\n*\n#R 23/3\n#P 3 3\n**\n",
     true,
     {"O....", ".....", ".....", "...OO"}},
    {"#D before #P with no #Life line", ".lif", "#D glider\n#P 0 0\n.*\n..*\n***\n", false, {}},
    {"#N before #P with no #Life line", ".lif", "#N\n#P 0 0\n.*\n..*\n***\n", false, {}},
    // RLE without a header line.
    {"no header", ".rle", "#N Glider\n#C no header\nbo$2bo$3o!\n", true, {".O.", "..O", "OOO"}},
    {"no header, empty rows first", ".rle", "#C\n\n$2bo$3o!\n", true, {"...", "..O", "OOO"}},
    {"no header, no '!'",
     ".rle",
     "#C\nbo$\n#C among the runs\n2bo$3o\n",
     true,
     {".O.", "..O", "OOO"}},
    {"no header, rows of plaintext", ".rle", "#N glider\n.O\n..O\nOOO\n", false, {}},
    // RLE runs alone, as people paste them: no header and no '#' line.
    {"runs alone", ".rle", "bo$2bo$3o!\n", true, {".O.", "..O", "OOO"}},
    {"runs alone after blank lines and blanks",
     ".rle",
     "\n\n  bo$2bo$3o!\n",
     true,
     {".O.", "..O", "OOO"}},
    {"runs alone across lines", ".rle", "bo$2bo$\n3o!\n", true, {".O.", "..O", "OOO"}},
    {"runs alone without '!'", ".rle", "bo$2bo$3o\n", true, {".O.", "..O", "OOO"}},
    {"runs alone, a count first", ".rle", "2o$\n2o!\n", true, {"OO", "OO"}},
    {"runs alone, text after '!'", ".rle", "3o$3o!\nthanks\n", true, {"OOO", "OOO"}},
    // Golly's pictures of text: '.' dead, '*', 'O' and 'o' live.
    {"a picture of text in '*'", ".txt", "*.*\n.*.\n", true, {"O.O", ".O."}},
    {"a picture of text in 'o'", ".txt", "o.o\n.o.\n", true, {"O.O", ".O."}},
    {"a picture of text in all three", ".txt", "O.o\n.*.\n", true, {"O.O", ".O."}},
    {"a picture of text, a blank row, blanks first",
     ".txt",
     "  .*\n\n  *.\n",
     true,
     {".O", "..", "O."}},
    // Letters for live cells beside 'o', and the states of rules of more than two states.
    {"letters Golly reads as live",
     ".rle",
     "x = 5, y = 2\nbAxyq$pwo2r!\n",
     true,
     {".OOOO", "OOOOO"}},
    {"a cell of state 2", ".rle", "x = 3, y = 1\noBo!\n", false, {}},
    {"a cell of state 25", ".rle", "x = 3, y = 1\nopAo!\n", false, {}},
    // Header keys beyond x, y and rule.
    {"skip and fps",
     ".rle",
     "x = 5, y = 18, skip = 21, fps = 40\nbo$2bo$3o!\n",
     true,
     {".O...", "..O..", "OOO..", ".....", ".....", ".....", ".....", ".....", ".....", ".....",
      ".....", ".....", ".....", ".....", ".....", ".....", ".....", "....."}},
    {"keys in any order",
     ".rle",
     "x = 3, y = 3, fps = 40, rule = B3/S23, skip = 2\nbo$2bo$3o!\n",
     true,
     {".O.", "..O", "OOO"}},
    {"keys without blanks",
     ".rle",
     "x=3,y=3,gen=4,rule=b3s23\nbo$2bo$3o!\n",
     true,
     {".O.", "..O", "OOO"}},
    // A header smaller than its cells.
    {"x = 0, y = 0", ".rle", "x = 0, y = 0\nbo$2bo$3o!\n", true, {".O.", "..O", "OOO"}},
    {"a header one row short", ".rle", "x = 3, y = 2\nbo$2bo$3o!\n", true, {".O.", "..O", "OOO"}},
    {"a dead run past x = 0", ".rle", "#N Empty\nx = 0, y = 0\nb!\n", true, {}},
    {"cells below and right of the header's box",
     ".rle",
     "x = 2, y = 2\n$$5o$bo!\n",
     true,
     {".....", ".....", "OOOOO", ".O..."}},
    // Rule spellings that mean Conway's Life.
    {"b3s23", ".rle", "x = 3, y = 3, rule = b3s23\nbo$2bo$3o!\n", true, {".O.", "..O", "OOO"}},
    {"B3S23", ".rle", "x = 3, y = 3, rule = B3S23\nbo$2bo$3o!\n", true, {".O.", "..O", "OOO"}},
    {"S23B3", ".rle", "x = 3, y = 3, rule = S23B3\nbo$2bo$3o!\n", true, {".O.", "..O", "OOO"}},
    {"an unbounded torus",
     ".rle",
     "x = 3, y = 3, rule = B3/S23:T0,0\nbo$2bo$3o!\n",
     true,
     {".O.", "..O", "OOO"}},
    {"an empty grid",
     ".rle",
     "x = 3, y = 3, rule = B3/S23:\nbo$2bo$3o!\n",
     true,
     {".O.", "..O", "OOO"}},
    {"#R b3s23", ".lif", "#Life 1.05\n#R b3s23\n#P 0 0\n***\n", true, {"OOO"}},
    // Another rule, wherever Golly takes one; the last rule line wins.
    {"#r before the header", ".rle", "#r 34/34\nx = 3, y = 3\nbo$2bo$3o!\n", false, {}},
    {"#r after the header", ".rle", "x = 3, y = 3\n#r 34/34\nbo$2bo$3o!\n", false, {}},
    {"#r among the runs", ".rle", "x = 3, y = 3\nbo$2bo$\n#r B34/S34\n3o!\n", false, {}},
    {"#r without a header", ".rle", "#C\n#r 34/34\nbo$2bo$3o!\n", false, {}},
    {"#r 34/34, then rule = B3/S23",
     ".rle",
     "#r 34/34\nx = 3, y = 3, rule = B3/S23\nbo$2bo$3o!\n",
     true,
     {".O.", "..O", "OOO"}},
    {"rule = B34/S34, then #r 23/3",
     ".rle",
     "x = 3, y = 3, rule = B34/S34\n#r 23/3\nbo$2bo$3o!\n",
     true,
     {".O.", "..O", "OOO"}},
    {"#r after the '!'",
     ".rle",
     "x = 3, y = 3\nbo$2bo$3o!\n#r 34/34\n",
     true,
     {".O.", "..O", "OOO"}},
    {"#R is a comment in RLE",
     ".rle",
     "#R 34/34\nx = 3, y = 3\nbo$2bo$3o!\n",
     true,
     {".O.", "..O", "OOO"}},
    {"a rule cut at a blank", ".rle", "x = 3, y = 3, rule = B3 /S23\nbo$2bo$3o!\n", false, {}},
    {"a key holding \"rule\"", ".rle", "x = 3, y = 3, myrule = B34/S34\nbo$2bo$3o!\n", false, {}},
    {"a torus", ".rle", "x = 3, y = 3, rule = B3/S23:T72,48\nbo$2bo$3o!\n", false, {}},
    {"a tube", ".rle", "x = 3, y = 3, rule = B3/S23:T0,20\nbo$2bo$3o!\n", false, {}},
    {"#R 34/34, then #N", ".lif", "#Life 1.05\n#R 34/34\n#N\n#P 0 0\n***\n", true, {"OOO"}},
    {"#N, then #R 34/34", ".lif", "#Life 1.05\n#N\n#R 34/34\n#P 0 0\n***\n", false, {}},
    {"#R twice", ".lif", "#Life 1.05\n#R 34/34\n#P 0 0\n***\n#R 23/3\n", true, {"OOO"}},
    {"#r is a comment in Life 1.05", ".lif", "#Life 1.05\n#r 34/34\n#P 0 0\n***\n", true, {"OOO"}},
    {"Life 1.06, #R last", ".lif", "#Life 1.06\n#R B3/S23\n0 0\n1 0\n#R 34/34\n", false, {}},
    {"Life 1.06, #N last", ".lif", "#Life 1.06\n#R 34/34\n0 0\n1 0\n#N\n", true, {"OO"}},
    {"macrocell, #R twice", ".mc", "[M2]\n#R 34/34\n#R B3/S23\n**$\n4 1 0 0 0\n", true, {"OO"}},
    {"macrocell, #R last", ".mc", "[M2]\n#R 23/3\n**$\n4 1 0 0 0\n#R 34/34\n", false, {}},
    {"macrocell, #N is no rule", ".mc", "[M2]\n#R 34/34\n#N\n**$\n4 1 0 0 0\n", false, {}},
    // What Golly 3.3 misreads, compared with its reading of a normalised copy.
    {"blanks before lines",
     ".rle",
     "  #N indented\n  x = 3, y = 3\n  bo$2bo$\n\t3o!\n",
     true,
     {".O.", "..O", "OOO"}},
    {"a byte-order mark",
     ".rle",
     "\xef\xbb\xbfx = 3, y = 3\nbo$2bo$3o!\n",
     true,
     {".O.", "..O", "OOO"}},
    {"a byte-order mark and blanks, Life 1.05",
     ".lif",
     "\xef\xbb\xbf#Life 1.05\n  #P 1 1\n  .*\n  ..*\n  ***\n",
     true,
     {".O.", "..O", "OOO"}},
};

// A dialect's name, not a dump of its bytes, in a test's description.
inline void PrintTo(const dialect &d, std::ostream *os)
{
    *os << d.name;
}
