// SPDX-License-Identifier: MIT
// A seed's future on life's own board, stepped by the stepper's bounded mode: where it settles,
// and its generations.
#pragma once

#include <string>

#include "pattern.h"
#include "step.h"

// The most generations a board is stepped through to find where it settles.
constexpr long settlelimit = 100000;

// How a seed on the board settles: mu is the first generation that a later one repeats, period
// the smallest such distance; both 0 when no generation up to the limit repeats an earlier one.
struct settling {
    long mu = 0, period = 0;
    bool settled() const
    {
        return period > 0;
    }
};

// The settling of seed, a boardwidth x boardheight pattern on the board, looked for up to
// generation limit. Exact: boards of equal fingerprints are compared cell for cell, the earlier
// one made again from a board kept every 1,024 generations, so memory is a hash a generation and
// a board every 1,024. *end, when given, is the last board looked at: generation mu + period,
// which is generation mu, or generation limit.
settling settle(const pattern &seed, long limit, pattern *end = nullptr);

// The board after n >= 0 generations; past settlelimit, found by its period. Throws, naming name,
// when n is past settlelimit and the board has not settled by then.
pattern boardafter(const pattern &seed, long n, const std::string &name);

// The whole board of a bounded universe.
pattern boardof(const universe &u);

// Steps a universe of the board one generation: its cells are bounded, so no bound of the
// stepper's is ever reached.
void stepboard(universe &u);
