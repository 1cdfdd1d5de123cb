// SPDX-License-Identifier: MIT
// What a settled board leaves: its objects, each by its canonical apgcode, and the cells that
// only the board's edge holds.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "future.h"
#include "pattern.h"

// The most work a census does, counted as a pass over the period costs it: the period times the
// groups evolved in it and 40 more (each generation's whole board), and 100 for each group made.
// Counted, not timed: a unit costs about 0.1 us here, so the bound is some 0.4 s, which with the
// settling's budget keeps a report within 2 s on a machine half as fast.
constexpr long censuswork = 4000000;

struct census {
    bool told = true; // false when telling the objects apart would pass the work bound
    long pieces = 0;  // the pieces of the cells live in the period
    long work = 0;    // the work it did, counted as censuswork counts it
    std::map<std::string, long> objects; // how many of each, by canonical apgcode
    long edgecells = 0;                  // the live cells of the objects that the edge holds
};

// The objects of a board (boardwidth x boardheight) that repeats every period generations
// (settle's, at generation mu):
// the 8-connected pieces of the cells live in any generation of the period, each evolved alone on
// the board over a period; wherever together they make a board other than the board's own, the
// pieces within 2 cells of such a cell are joined, until none differs. An object that would give
// birth past the edge on the open plane is held by the edge; any other is a still life or an
// oscillator.
census takecensus(const pattern &settled, long period, long work = censuswork);

// The canonical apgcode of a still life (one phase) or an oscillator (its phases in order, as
// many as its period): "xs" and the population or "xp" and the period, '_', then the extended
// Wechsler code of fewest characters, ties going to the earlier string, over the eight
// orientations of every phase.
std::string canonicalapgcode(const std::vector<pattern> &phases);

// The extended Wechsler code of a pattern's live cells, from the top-left of their box.
std::string wechsler(const pattern &p);
