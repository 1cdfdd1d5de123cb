// SPDX-License-Identifier: MIT
// A seed's future on life's own board, stepped by the stepper's bounded mode: where it settles,
// and its generations.
#include "future.h"

#include <climits>
#include <unordered_map>
#include <vector>

#include "board.h"
#include "text.h"

// Steps a seed's board one generation at a time, either to find its first repeat or to reach a
// chosen generation. settle looks up each generation's fingerprint among the earlier ones and
// confirms a match on the cells. boardafter uses that result to shorten a distant request, then
// replays from the seed.
pattern boardof(const universe &u)
{
    return window(u, 0, 0, boardwidth, boardheight);
}

void stepboard(universe &u)
{
    long spent = 0;
    stepuniverse(u, &spent, LONG_MAX);
}

settling settle(const pattern &seed, long limit, pattern *end)
{
    constexpr long keptevery = 1024;
    std::unordered_multimap<uint64_t, long> seen;
    seen.reserve(size_t(std::min(limit, settlelimit)) + 1);
    std::vector<universeptr> kept;
    const universeptr held = boundedboard(seed);
    universe &u = *held;
    for (long g = 0;; g++) {
        if (g % keptevery == 0)
            kept.push_back(copyuniverse(u));
        const uint64_t h = fingerprint(u);
        const auto [first, last] = seen.equal_range(h);
        for (auto at = first; at != last; ++at) {
            const long s = at->second;
            const universeptr then = copyuniverse(*kept[size_t(s / keptevery)]);
            // For s = 2500 this starts from kept[2], generation 2048, and takes 452 steps.
            for (long i = s / keptevery * keptevery; i < s; i++)
                stepboard(*then);
            if (samecells(*then, u)) {
                if (end)
                    *end = boardof(u);
                // g is the first generation to repeat an earlier one, so s is mu and g - s the
                // smallest period.
                return settling{s, g - s};
            }
        }
        if (g == limit) {
            if (end)
                *end = boardof(u);
            return settling{};
        }
        // Added only after the lookup, so that a generation cannot match itself.
        seen.emplace(h, g);
        stepboard(u);
    }
}

pattern boardafter(const pattern &seed, long n, const std::string &name)
{
    if (n > settlelimit) {
        const settling s = settle(seed, settlelimit);
        if (!s.settled())
            throw patternerror(name + ": the board has not settled by generation " +
                               std::to_string(settlelimit) + ", so generation " +
                               std::to_string(n) + " is not worked out");
        // With mu 10 and period 3, n = 100001 becomes 10 + 99991 % 3 = 11.
        n = s.mu + (n - s.mu) % s.period;
    }
    const universeptr u = boundedboard(seed);
    for (long g = 0; g < n; g++)
        stepboard(*u);
    return boardof(*u);
}
