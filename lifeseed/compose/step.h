// SPDX-License-Identifier: MIT
// The stepper: a pattern's generations under Conway's rule on an unbounded plane, how its first
// generation comes back, and apgcodes checked by them.
#pragma once

#include <string>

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
