// SPDX-License-Identifier: MIT
// apgcodes checked by evolution: the object a code draws must be what its prefix says it is.
#include <algorithm>

#include "formats.h"
#include "step.h"

pattern apgcodepattern(const std::string &code, long work)
{
    apgclaim claim;
    const pattern p = parseapgcode(code, &claim);
    const std::string shown = "apgcode " + excerpt(code), number = std::to_string(claim.number);
    const std::string claimed =
        claim.kind == 's'
            ? "a still life"
            : "a period-" + number + (claim.kind == 'p' ? " oscillator" : " spaceship");
    recurrence r;
    try {
        r = recur(p, shown, work);
    } catch (const patternerror &e) {
        throw patternerror(std::string(e.what()) + ", so it is not known to be " + claimed);
    }
    const bool moves = r.dx != 0 || r.dy != 0;
    // A still life is no period-1 oscillator: apgcodes name it xs.
    if (claim.kind == 's'
            ? r.period != 1 || moves
            : r.period != claim.number || r.period == 1 || moves != (claim.kind == 'q'))
        throw patternerror(shown + ": " + recurrencename(r) + ", not " + claimed);
    const long cells = std::count(p.cells.begin(), p.cells.end(), 1);
    if (claim.kind == 's' && cells != claim.number)
        throw patternerror(shown + ": a still life of " + many(cells, "cell") + ", not " + number);
    return p;
}
