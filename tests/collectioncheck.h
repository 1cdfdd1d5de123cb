// SPDX-License-Identifier: MIT
// What the collection's tests share: a collection file's kind line, read in its fixed form, and
// the check, by evolution under any stepper, that a pattern does what its kind line says.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <utility>

#include "formats.h"
#include "input.h"
#include "orient.h"
#include "readpattern.h"

using cellset = std::set<std::pair<long, long>>; // live cells, as column and row

// The live cells of a pattern, from its top-left corner.
cellset cellsof(const pattern &p);

// Generation n of the pattern whose generation 0 is start, in start's frame; throws
// std::runtime_error, saying why, when the stepper cannot go so far.
using stepper = std::function<cellset(const cellset &start, long n)>;

// What a kind line says, as one of
//   still life
//   oscillator, period P
//   spaceship, SPEED DIRECTION, period P      (SPEED c/N or Mc/N; DIRECTION orthogonal,
//                                              diagonal or oblique)
//   SPACESHIP gun, period P                   (SPACESHIP the name of a spaceship of the collection)
//   methuselah, lifespan L, final population N
struct kind {
    std::string what; // "still life", "oscillator", "spaceship", "gun" or "methuselah"; empty
                      // when the line is in none of the forms
    long period = 0;  // of an oscillator, a spaceship or a gun
    std::string speed, direction; // of a spaceship
    std::string emits;            // a gun's spaceship
    long lifespan = 0, population = 0;
};
kind readkind(const std::string &line);

// A collection file's kind line: the first of the '#C' lines before its header.
std::string kindline(const std::string &text);

// Empty when start evolves under step as k says; else what it does instead. ship is the kind of
// the spaceship that a gun's kind names.
std::string behaves(const cellset &start, const kind &k, const stepper &step,
                    const kind &ship = {});

// The cells' box, as "W x H".
std::string boxof(const cellset &cells);
