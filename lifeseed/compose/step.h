// SPDX-License-Identifier: MIT
// The stepper: a pattern's generations under Conway's rule on an unbounded plane, how its first
// generation comes back, and apgcodes checked by them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "board.h"
#include "pattern.h"

// The most cells a pattern's live cells may span, across and down, in any generation it is
// evolved through.
constexpr int evolvedside = 1024;

// The generations that the work bound allows a pattern whose live cells span evolvedside x
// evolvedside throughout: every evolution of at most this many generations within that box is
// accepted.
constexpr long evolvedgenerations = 100000;

// The work bound of one evolution, counted in updates of a word of 64 cells: as many as
// evolvedgenerations generations of the largest box take. Counted, not timed, so that what is
// accepted is the same on every machine.
extern const long evolvework;

// The live cells of p after n >= 0 generations, cropped to their box (an empty pattern when none
// is left), with *left, *top where that box's top-left cell lies from p's top-left cell; the box
// may be larger than the board. Throws, naming name, at the generation where the live cells span
// more than evolvedside either way or where the work bound would be passed.
pattern evolve(const pattern &p, long n, const std::string &name, long *left, long *top,
               long work = evolvework);

// How a pattern's generation 0 comes back.
struct recurrence {
    long period = 0; // the first generation at which generation 0 is back, moved or not; 0 never
    long dx = 0, dy = 0; // how far it has moved by then, right and down
    long diesat = 0;     // when it never comes back: the generation at which no cell is left, or 0
};

// The recurrence of p, told exactly: a still life (period 1), an oscillator (not moved), a
// spaceship (moved), or a pattern that never comes back, because it dies out or turns into
// something else. Throws, naming name, where evolve would before it can tell.
recurrence recur(const pattern &p, const std::string &name, long work = evolvework);

// What a recurrence says a pattern is: "a still life", "an oscillator of period 2", "a spaceship
// of period 4", "a pattern that dies out at generation 130" or "a pattern that never returns to its
// first generation".
std::string describe(const recurrence &r);

// An apgcode's pattern (parseapgcode), once its evolution shows that it is what its prefix says: a
// still life of that many cells, or an oscillator or a spaceship of exactly that period. Throws,
// naming the code, when it is not, saying what it is, or when the bounds of evolve come first.
pattern apgcodepattern(const std::string &code, long work = evolvework);

// ---- The bounded board ----
// Life's own board: boardwidth x boardheight cells, the cells outside it dead and never born, as
// life steps its seed. The preview and the report follow it.

// A row of the board is boardwords words, cell x bit x % 64 of word x / 64.
constexpr int boardwords = (boardwidth + 63) / 64;

struct boundedboard {
    std::vector<uint64_t> words = std::vector<uint64_t>(size_t(boardwords) * boardheight);
    // The rows that may hold live cells, [top, bottom); none when top == bottom.
    int top = 0, bottom = 0;
};

// The board holding p with its top-left cell at the board's; p must fit the board.
boundedboard boardof(const pattern &p);

// The board's cells as a boardwidth x boardheight pattern.
pattern boardcells(const boundedboard &b);

inline bool boardcell(const boundedboard &b, int x, int y)
{
    return b.words[size_t(y) * boardwords + size_t(x / 64)] >> (x % 64) & 1;
}

inline void setboardcell(boundedboard &b, int x, int y)
{
    b.words[size_t(y) * boardwords + size_t(x / 64)] |= uint64_t(1) << (x % 64);
    b.top = b.top == b.bottom ? y : std::min(b.top, y);
    b.bottom = std::max(b.bottom, y + 1);
}

// One generation on the board, in place.
void stepboard(boundedboard &b);

// Whether two boards hold the same live cells.
bool sameboard(const boundedboard &a, const boundedboard &b);

// A hash of the live cells, for finding boards that may be the same.
uint64_t boardhash(const boundedboard &b);

long population(const boundedboard &b);

// Whether a cell just outside the board would be born in the next generation, on the open plane.
bool bornoutside(const boundedboard &b);

// How a seed on the board settles: mu is the first generation that a later one repeats, period
// the smallest such distance; both 0 when no generation up to limit repeats an earlier one.
struct settling {
    long mu = 0, period = 0;
    bool settled() const
    {
        return period > 0;
    }
};

// Exact: boards of equal hashes are compared cell for cell, the earlier one made again from a
// board kept every 1,024 generations. Memory is a hash a generation and a board every 1,024.
// *end, when given, is the last board looked at: generation mu + period, which is generation mu,
// or generation limit.
settling settle(const boundedboard &seed, long limit, boundedboard *end = nullptr);

// The most generations the board is stepped through to find where it settles.
constexpr long settlelimit = 100000;

// The board after n >= 0 generations; past settlelimit, found by its period. Throws, naming name,
// when n is past settlelimit and the board has not settled by then.
boundedboard boardafter(const boundedboard &seed, long n, const std::string &name);
