// SPDX-License-Identifier: MIT
// The stepper: a pattern's generations under Conway's rule, on the unbounded plane or on a bounded
// board, how its first generation comes back, and apgcodes checked by them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pattern.h"

// The stepper holds the live cells in tiles of 64 x 16 cells, two generations each, and computes
// only the rows of a tile that can change: those beside cells, in it or in its neighbours, that
// changed against two generations before. Its work is counted in tile updates: one for each tile
// computed, one for each generation, and one for each tile a cycle check copies or compares.
constexpr int tilewidth = 64;
constexpr int tileheight = 16;

// The work bound of one evolution in tile updates. Counted, not timed, so that what is accepted is
// the same on every machine; the costliest evolution within it takes 0.5 to 0.85 s of CPU on the
// README's machine.
extern const long evolvework;

// How far from generation 0's top-left cell a live cell may lie, either way, in any generation
// that is stepped (not those a found cycle skips).
constexpr long evolvedreach = 1L << 30;

// The most tiles held at once, and the most cells that the box of the cells given back may hold:
// together they keep an evolution within 100 MB.
constexpr long evolvedtiles = 65536;
constexpr long evolvedcells = 1L << 24;

// The live cells of p after n >= 0 generations on the unbounded plane, cropped to their box (an
// empty pattern when none is left), with *left, *top where that box's top-left cell lies from p's
// top-left cell; the box may be larger than the board. Throws, naming name, at the generation
// where a bound above would be passed: the work, the reach, the tiles, or at the end the box.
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

// The stepper's cells, generation by generation, for callers that follow every generation: on the
// unbounded plane, or on a bounded board (dead edges: cells outside it are dead and never born),
// such as life's own board. Places are cells from the plane's 0, 0.
struct universe;
struct universefree {
    void operator()(universe *u) const;
};
using universeptr = std::unique_ptr<universe, universefree>;

// p's live cells on the unbounded plane, its top-left cell at left, top (each within
// evolvedreach), so that the reach is counted from 0, 0.
universeptr openplane(const pattern &p, long left = 0, long top = 0);
// p on a board of p.width x p.height cells, outside which cells are dead and never born.
universeptr boundedboard(const pattern &p);
// A copy, to step on its own.
universeptr copyuniverse(const universe &u);

// One generation on, adding its tile updates to *spent, unless that would pass work, or unless its
// live cells would pass a bound of evolve; then why not, naming no pattern, and u is as it was
// when the bound is the work, or at the generation that passed any other. "" when stepped.
std::string stepuniverse(universe &u, long *spent, long work);
// The generations stepped.
long generation(const universe &u);
long population(const universe &u);
// A hash of the live cells and their places: equal cells give equal hashes, unequal ones almost
// never do (samecells tells for sure). It costs the tiles changed since it was last asked for.
uint64_t fingerprint(universe &u);
// Whether a and b hold the same live cells at the same places: by their fingerprints, and when
// those agree, tile by tile.
bool samecells(universe &a, universe &b);
// The box of the live cells, false when there are none.
bool livebox(const universe &u, long *left, long *top, long *width, long *height);
// The cells of a window of width x height cells (each at most 2^15) whose top-left cell is at
// left, top, dead where no cell is: for a bounded board, window(u, 0, 0, width, height) is it.
pattern window(const universe &u, long left, long top, int width, int height);
