// SPDX-License-Identifier: MIT
// The stepper: Conway's rule 64 cells a word over the rows of the live cells' box that can change,
// and the exact recurrence of a pattern, which lets an evolution skip the periods of one that
// repeats.
#include "step.h"

#include "text.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace
{

using word = uint64_t;

// A row of the plane is rowwords words with its cells interleaved: cell x is bit x / rowwords of
// word x % rowwords. A cell's west and east neighbours are then the same bit of the words beside
// its own (but at the row's two ends), so a generation shifts no word into another. A row's 1,152
// cells hold the widest box evolved, the ring around it where cells can be born, and room to move
// before the box is moved back to the middle.
constexpr int rowwords = 18;
constexpr int rowcells = 64 * rowwords;
// In memory each row stands between the words that its end cells see beyond it: its last word a
// cell on, before it, and its first word a cell back, after it.
constexpr int stride = rowwords + 2;
// Rows enough for the tallest box, its ring, and room to move.
constexpr int planerows = 2 * evolvedside;
static_assert(rowcells >= evolvedside + 2 + 2 * rowwords, "a row holds the widest box and ring");

// The live cells of a pattern, and where they lie.
struct plane {
    std::vector<word> cells = std::vector<word>(size_t(stride) * planerows); // dead outside the box
    // Whether each row changed in the last generation; 1 also where it is not known.
    std::vector<uint8_t> changed = std::vector<uint8_t>(planerows, 1);
    long originx = 0, originy = 0; // where the plane's cell 0, 0 lies from the pattern's top-left
    bool live = false;             // whether any cell is
    int left = 0, top = 0, right = 0, bottom = 0; // the box of the live cells, inclusive
};

word *row(plane &u, int y)
{
    return &u.cells[size_t(y) * stride + 1];
}

const word *row(const plane &u, int y)
{
    return &u.cells[size_t(y) * stride + 1];
}

// The words beyond a row's ends, as its end cells see them.
void setends(word *r)
{
    r[-1] = r[rowwords - 1] << 1;
    r[rowwords] = r[0] >> 1;
}

// Each cell's live neighbours in its own row, west and east (h1 h0, in binary), and those with the
// cell itself (s1 s0).
struct sums {
    word h0[rowwords], h1[rowwords], s0[rowwords], s1[rowwords];
};

inline void sumrow(const word *__restrict r, sums *__restrict s)
{
    for (int k = 0; k < rowwords; k++) {
        const word west = r[k - 1], cell = r[k], east = r[k + 1];
        const word h0 = west ^ east, h1 = west & east;
        s->h0[k] = h0;
        s->h1[k] = h1;
        s->s0[k] = h0 ^ cell;
        s->s1[k] = h1 | (h0 & cell);
    }
}

// Makes row r its next generation from the sums of the rows above and below it and its own, ORs
// each of its words into column, and the changes into *changes; returns the OR of its words.
inline word nextrow(word *__restrict r, const sums *__restrict above, const sums *__restrict own,
                    const sums *__restrict below, word *__restrict column, word *changes)
{
    word any = 0, changed = 0;
    for (int k = 0; k < rowwords; k++) {
        // The eight neighbours: three above (a1 a0), two beside (m1 m0), three below (b1 b0).
        const word a0 = above->s0[k], a1 = above->s1[k], m0 = own->h0[k], m1 = own->h1[k];
        const word b0 = below->s0[k], b1 = below->s1[k];
        // a0 + m0 + b0 = x0 + 2 carry, so the count is x0 + 2 (a1 + m1 + b1 + carry): two or three
        // when exactly one of those four is set.
        const word t = a0 ^ m0, x0 = t ^ b0, carry = (a0 & m0) | (t & b0);
        const word p = a1 ^ m1, q = a1 & m1, u = b1 ^ carry, v = b1 & carry;
        const word next = (x0 | r[k]) & (p ^ u) & ~(q | v);
        changed |= next ^ r[k];
        r[k] = next;
        any |= next;
        column[k] |= next;
    }
    *changes = changed;
    return any;
}

// On x86 the generation is built twice, and the one for the processor chosen when the program
// starts: with AVX2 the compiler updates four words at a time, not two.
#if defined(__x86_64__) || defined(__i386__)
#define widest __attribute__((target_clones("avx2", "default")))
#else
#define widest
#endif

// One generation, over the rows of the box and the row beyond it on each side, in place: each
// row's sums are taken before it is overwritten. A row that did not change in the last generation,
// nor the rows beside it, cannot change in this one, and is skipped.
widest void step(plane &u)
{
    sums buffers[3];
    sums *above = &buffers[0], *own = &buffers[1], *below = &buffers[2];
    bool flowing = false; // whether above and own hold the sums of the rows before and at y
    word column[rowwords] = {};
    int top = -1, bottom = -1;
    uint8_t changedabove = u.changed[u.top - 2];
    for (int y = u.top - 1; y <= u.bottom + 1; y++) {
        word *r = row(u, y);
        const uint8_t changedhere = u.changed[y];
        word any = 0;
        if (changedabove | changedhere | u.changed[y + 1]) {
            if (!flowing) {
                sumrow(row(u, y - 1), above);
                sumrow(r, own);
            }
            sumrow(row(u, y + 1), below);
            word changes;
            any = nextrow(r, above, own, below, column, &changes);
            u.changed[y] = changes != 0;
            setends(r);
            sums *const oldest = above;
            above = own;
            own = below;
            below = oldest;
            flowing = true;
        } else {
            for (int k = 0; k < rowwords; k++) {
                any |= r[k];
                column[k] |= r[k];
            }
            flowing = false;
        }
        if (any) {
            if (top < 0)
                top = y;
            bottom = y;
        }
        changedabove = changedhere;
    }
    u.live = top >= 0;
    if (!u.live)
        return;
    u.top = top;
    u.bottom = bottom;
    u.left = rowcells;
    u.right = -1;
    for (int k = 0; k < rowwords; k++)
        if (column[k]) {
            u.left = std::min(u.left, __builtin_ctzll(column[k]) * rowwords + k);
            u.right = std::max(u.right, (63 - __builtin_clzll(column[k])) * rowwords + k);
        }
}

// Moves the box back to the middle of the plane when the ring around it reaches an edge, by a
// multiple of rowwords across (a shift of every word) and by whole rows down.
void recentre(plane &u)
{
    if (u.left < 1 || u.right > rowcells - 2) {
        const int bits = ((rowcells - (u.right - u.left + 1)) / 2 - u.left) / rowwords;
        for (int y = u.top; y <= u.bottom; y++) {
            word *r = row(u, y);
            for (int k = 0; k < rowwords; k++)
                r[k] = bits > 0 ? r[k] << bits : r[k] >> -bits;
            setends(r);
        }
        u.left += bits * rowwords;
        u.right += bits * rowwords;
        u.originx -= bits * rowwords;
    }
    if (u.top < 2 || u.bottom > planerows - 3) {
        const int rows = u.bottom - u.top + 1, to = (planerows - rows) / 2;
        std::memmove(row(u, to) - 1, row(u, u.top) - 1, sizeof(word) * stride * rows);
        const int from = u.top;
        for (int y = from; y < from + rows; y++)
            if (y < to || y >= to + rows)
                std::fill_n(row(u, y) - 1, stride, 0);
        u.originy -= to - from;
        u.top = to;
        u.bottom = to + rows - 1;
        std::fill(u.changed.begin(), u.changed.end(), 1); // rows are not where they were
    }
}

// Why live cells that span width x height are not evolved.
std::string outgrown(long width, long height)
{
    const std::string side = std::to_string(evolvedside);
    return "its live cells span " + std::to_string(width) + " x " + std::to_string(height) +
           ", more than the " + side + " x " + side + " that lifeseed evolves";
}

// Puts p's live cells in the middle of the plane; why not, when they span too much.
std::string place(plane &u, const pattern &p)
{
    long left = LONG_MAX, top = LONG_MAX, right = -1, bottom = -1;
    for (long y = 0; y < p.height; y++)
        for (long x = 0; x < p.width; x++)
            if (p.cells[size_t(y) * p.width + x]) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = y;
            }
    if (right < 0)
        return "";
    if (right - left >= evolvedside || bottom - top >= evolvedside)
        return outgrown(right - left + 1, bottom - top + 1);
    u.live = true;
    u.left = (rowcells - int(right - left + 1)) / 2;
    u.top = (planerows - int(bottom - top + 1)) / 2;
    u.right = u.left + int(right - left);
    u.bottom = u.top + int(bottom - top);
    u.originx = left - u.left;
    u.originy = top - u.top;
    for (int y = u.top; y <= u.bottom; y++) {
        word *r = row(u, y);
        for (int x = u.left; x <= u.right; x++)
            if (p.cells[size_t(y + u.originy) * p.width + size_t(x + u.originx)])
                r[x % rowwords] |= word(1) << (x / rowwords);
        setends(r);
    }
    return "";
}

// The next generation, unless it would pass the work bound; then, or when its live cells span
// too much, why not. *generation counts the generations made.
std::string advance(plane &u, long *generation, long *spent, long work)
{
    recentre(u);
    const long cost = long(u.bottom - u.top + 3) * rowwords;
    if (cost > work - *spent)
        return "the work bound is spent (it allows " + std::to_string(evolvedgenerations) +
               " generations of " + std::to_string(evolvedside) + " x " +
               std::to_string(evolvedside) + " cells)";
    *spent += cost;
    step(u);
    ++*generation;
    if (u.live && (u.right - u.left >= evolvedside || u.bottom - u.top >= evolvedside))
        return outgrown(u.right - u.left + 1, u.bottom - u.top + 1);
    return "";
}

// A generation as it was: where its box lay, and the box's rows.
struct snapshot {
    long generation = 0;
    int left = 0, width = 0, height = 0; // the box, in the plane of the time
    long x = 0, y = 0;                   // its top-left cell from the pattern's
    std::vector<word> rows;              // height rows of rowwords words
    // The row that differed last, where a comparison starts: mostly it differs again.
    int differed = 0;
};

snapshot snap(const plane &u, long generation)
{
    snapshot s;
    s.generation = generation;
    if (!u.live)
        return s;
    s.left = u.left;
    s.width = u.right - u.left + 1;
    s.height = u.bottom - u.top + 1;
    s.x = u.originx + u.left;
    s.y = u.originy + u.top;
    for (int y = u.top; y <= u.bottom; y++)
        s.rows.insert(s.rows.end(), row(u, y), row(u, y) + rowwords);
    return s;
}

// v >> t, or v << -t for a negative t: bit b + t of v as bit b.
word shifted(word v, int t)
{
    if (t >= 64 || t <= -64)
        return 0;
    return t >= 0 ? v >> t : v << -t;
}

// Whether the plane holds the snapshot's live cells again, moved or not.
bool same(const plane &u, snapshot &s)
{
    if (!u.live || u.right - u.left + 1 != s.width || u.bottom - u.top + 1 != s.height)
        return false;
    // Cell x of the snapshot's row is cell x + shift of this one: bit b of its word k is bit
    // b + q of word k + r, or, where that passes the row's last word, bit b + q + 1 of word
    // k + r - rowwords. Both rows are dead outside their boxes, so the bits shifted out and in
    // are dead.
    const int shift = u.left - s.left;
    const int q = shift >= 0 ? shift / rowwords : -((-shift + rowwords - 1) / rowwords);
    const int r = shift - q * rowwords;
    for (int i = 0; i < s.height; i++) {
        const int j = (s.differed + i) % s.height;
        const word *now = row(u, u.top + j), *then = &s.rows[size_t(j) * rowwords];
        word differ = 0;
        for (int k = 0; k < rowwords - r; k++)
            differ |= then[k] ^ shifted(now[k + r], q);
        for (int k = rowwords - r; k < rowwords; k++)
            differ |= then[k] ^ shifted(now[k + r - rowwords], q + 1);
        if (differ) {
            s.differed = j;
            return false;
        }
    }
    return true;
}

// a + b c in *out, false when that is not well within a long.
bool moved(long a, long b, long c, long *out)
{
    long m;
    return !__builtin_mul_overflow(b, c, &m) && !__builtin_add_overflow(a, m, out) &&
           *out > LONG_MIN / 2 && *out < LONG_MAX / 2;
}

pattern crop(const plane &u, long *left, long *top)
{
    *left = *top = 0;
    pattern p;
    if (!u.live)
        return p;
    p.width = u.right - u.left + 1;
    p.height = u.bottom - u.top + 1;
    p.cells.assign(size_t(p.width) * p.height, 0);
    for (int y = 0; y < p.height; y++) {
        const word *r = row(u, u.top + y);
        for (int x = 0; x < p.width; x++) {
            const int at = u.left + x;
            p.cells[size_t(y) * p.width + x] = r[at % rowwords] >> (at / rowwords) & 1;
        }
    }
    *left = u.originx + u.left;
    *top = u.originy + u.top;
    return p;
}

} // namespace

const long evolvework = evolvedgenerations * (evolvedside + 2) * rowwords;

pattern evolve(const pattern &p, long n, const std::string &name, long *left, long *top, long work)
{
    plane u;
    long generation = 0, spent = 0;
    const auto fail = [&](const std::string &why) {
        throw patternerror(name + ": at generation " + std::to_string(generation) + " of " +
                           std::to_string(n) + ", " + why);
    };
    if (const std::string why = place(u, p); !why.empty())
        fail(why);
    // Brent's cycle finding: each generation is compared with the one last kept, which is kept
    // anew whenever the distance to it reaches a power of two. Once one comes back, every period
    // on moves the cells as that one did, and the whole periods left are skipped.
    snapshot kept = snap(u, 0);
    long power = 1;
    bool skipped = false;
    while (generation < n && u.live) {
        if (const std::string why = advance(u, &generation, &spent, work); !why.empty())
            fail(why);
        if (skipped)
            continue;
        if (same(u, kept)) {
            const long period = generation - kept.generation, periods = (n - generation) / period;
            if (!moved(u.originx, periods, u.originx + u.left - kept.x, &u.originx) ||
                !moved(u.originy, periods, u.originy + u.top - kept.y, &u.originy))
                fail("it moves farther than lifeseed can count");
            generation += periods * period;
            skipped = true;
        } else if (generation - kept.generation == power) {
            kept = snap(u, generation);
            power *= 2;
        }
    }
    return crop(u, left, top);
}

recurrence recur(const pattern &p, const std::string &name, long work)
{
    plane u;
    long generation = 0, spent = 0;
    const auto fail = [&](const std::string &why) {
        throw patternerror(
            name + ": at generation " + std::to_string(generation) + ", " + why +
            (generation ? ", and it has not come back to its first generation" : ""));
    };
    if (const std::string why = place(u, p); !why.empty())
        fail(why);
    recurrence r;
    if (!u.live) {
        r.period = 1; // nothing stays nothing
        return r;
    }
    // Each generation is compared with the first, and, to know when the first can never come
    // back, with a later one kept as in evolve: when that comes back first, the first lies
    // before the cycle.
    snapshot first = snap(u, 0);
    snapshot kept = first;
    long power = 1;
    for (;;) {
        if (const std::string why = advance(u, &generation, &spent, work); !why.empty())
            fail(why);
        if (!u.live) {
            r.diesat = generation;
            return r;
        }
        if (same(u, first)) {
            r.period = generation;
            r.dx = u.originx + u.left - first.x;
            r.dy = u.originy + u.top - first.y;
            return r;
        }
        if (kept.generation > 0 && same(u, kept))
            return r;
        if (generation - kept.generation == power) {
            kept = snap(u, generation);
            power *= 2;
        }
    }
}

std::string describe(const recurrence &r)
{
    const std::string period = std::to_string(r.period);
    if (r.period == 0)
        return r.diesat ? "a pattern that dies out at generation " + std::to_string(r.diesat)
                        : "a pattern that never returns to its first generation";
    if (r.dx || r.dy)
        return "a spaceship of period " + period;
    return r.period == 1 ? "a still life" : "an oscillator of period " + period;
}

// ---- The bounded board ----

namespace
{

// For each cell of a board row, its live neighbours west and east (h1 h0, in binary), and those
// with the cell itself (s1 s0).
struct boardsums {
    uint64_t h0[boardwords], h1[boardwords], s0[boardwords], s1[boardwords];
};

void sumboardrow(const uint64_t *r, boardsums *s)
{
    for (int k = 0; k < boardwords; k++) {
        const uint64_t cell = r[k];
        const uint64_t west = cell << 1 | (k > 0 ? r[k - 1] >> 63 : 0);
        const uint64_t east = cell >> 1 | (k + 1 < boardwords ? r[k + 1] << 63 : 0);
        const uint64_t h0 = west ^ east, h1 = west & east;
        s->h0[k] = h0;
        s->h1[k] = h1;
        s->s0[k] = h0 ^ cell;
        s->s1[k] = h1 | (h0 & cell);
    }
}

// The live cells past the board's last column, which has none, would be bits past boardwidth.
static_assert(boardwidth % 64 == 0, "a board row is whole words");

} // namespace

boundedboard boardof(const pattern &p)
{
    boundedboard b;
    for (int y = 0; y < p.height && y < boardheight; y++)
        for (int x = 0; x < p.width && x < boardwidth; x++)
            if (p.cells[size_t(y) * p.width + x])
                setboardcell(b, x, y);
    return b;
}

pattern boardcells(const boundedboard &b)
{
    pattern p;
    p.width = boardwidth;
    p.height = boardheight;
    p.cells.assign(size_t(boardwidth) * boardheight, 0);
    for (int y = b.top; y < b.bottom; y++)
        for (int x = 0; x < boardwidth; x++)
            p.cells[size_t(y) * boardwidth + x] = boardcell(b, x, y);
    return p;
}

void stepboard(boundedboard &b)
{
    const int from = std::max(0, b.top - 1), to = std::min(boardheight, b.bottom + 1);
    if (b.top >= b.bottom)
        return;
    boardsums buffers[3] = {};
    boardsums *above = &buffers[0], *own = &buffers[1], *below = &buffers[2];
    if (from > 0)
        sumboardrow(&b.words[size_t(from - 1) * boardwords], above);
    sumboardrow(&b.words[size_t(from) * boardwords], own);
    int top = -1, bottom = -1;
    for (int y = from; y < to; y++) {
        if (y + 1 < boardheight)
            sumboardrow(&b.words[size_t(y + 1) * boardwords], below);
        else
            *below = boardsums{};
        uint64_t *r = &b.words[size_t(y) * boardwords];
        uint64_t any = 0;
        for (int k = 0; k < boardwords; k++) {
            const uint64_t a0 = above->s0[k], a1 = above->s1[k], m0 = own->h0[k], m1 = own->h1[k];
            const uint64_t b0 = below->s0[k], b1 = below->s1[k];
            const uint64_t t = a0 ^ m0, x0 = t ^ b0, carry = (a0 & m0) | (t & b0);
            const uint64_t p = a1 ^ m1, q = a1 & m1, u = b1 ^ carry, v = b1 & carry;
            r[k] = (x0 | r[k]) & (p ^ u) & ~(q | v);
            any |= r[k];
        }
        if (any) {
            if (top < 0)
                top = y;
            bottom = y + 1;
        }
        boardsums *const oldest = above;
        above = own;
        own = below;
        below = oldest;
    }
    b.top = top < 0 ? 0 : top;
    b.bottom = top < 0 ? 0 : bottom;
}

bool sameboard(const boundedboard &a, const boundedboard &b)
{
    if (a.top == a.bottom || b.top == b.bottom)
        return population(a) == 0 && population(b) == 0;
    // Rows outside [top, bottom) are dead; the bounds need not be tight, so all the rows either
    // board may hold are compared.
    const int from = std::min(a.top, b.top), to = std::max(a.bottom, b.bottom);
    return std::equal(a.words.begin() + size_t(from) * boardwords,
                      a.words.begin() + size_t(to) * boardwords,
                      b.words.begin() + size_t(from) * boardwords);
}

uint64_t boardhash(const boundedboard &b)
{
    uint64_t h = 0;
    for (size_t i = size_t(b.top) * boardwords; i < size_t(b.bottom) * boardwords; i++)
        if (b.words[i]) {
            uint64_t w = (b.words[i] ^ (i * 0x9e3779b97f4a7c15)) * 0xbf58476d1ce4e5b9;
            h = (h ^ (w ^ w >> 31)) * 0x94d049bb133111eb;
            h ^= h >> 29;
        }
    return h;
}

long population(const boundedboard &b)
{
    long n = 0;
    for (size_t i = size_t(b.top) * boardwords; i < size_t(b.bottom) * boardwords; i++)
        n += __builtin_popcountll(b.words[i]);
    return n;
}

bool bornoutside(const boundedboard &b)
{
    // A cell beyond an edge has its live neighbours on the edge alone, three at most: it is born
    // beside three edge cells in a line. Beyond a corner there is one.
    const auto threeinrow = [&](int y) {
        const uint64_t *r = &b.words[size_t(y) * boardwords];
        for (int k = 0; k < boardwords; k++) {
            const uint64_t west = r[k] << 1 | (k > 0 ? r[k - 1] >> 63 : 0);
            const uint64_t east = r[k] >> 1 | (k + 1 < boardwords ? r[k + 1] << 63 : 0);
            if (west & r[k] & east)
                return true;
        }
        return false;
    };
    if (b.top == 0 && b.bottom > 0 && threeinrow(0))
        return true;
    if (b.bottom == boardheight && threeinrow(boardheight - 1))
        return true;
    for (int y = std::max(1, b.top); y + 1 < std::min(boardheight, b.bottom + 1); y++)
        for (const int x : {0, boardwidth - 1})
            if (boardcell(b, x, y - 1) && boardcell(b, x, y) && boardcell(b, x, y + 1))
                return true;
    return false;
}

settling settle(const boundedboard &seed, long limit, boundedboard *end)
{
    constexpr long keptevery = 1024;
    std::unordered_multimap<uint64_t, long> seen;
    seen.reserve(size_t(std::min(limit, settlelimit)) + 1);
    std::vector<boundedboard> kept;
    boundedboard b = seed;
    for (long g = 0;; g++) {
        if (g % keptevery == 0)
            kept.push_back(b);
        const uint64_t h = boardhash(b);
        const auto [first, last] = seen.equal_range(h);
        for (auto at = first; at != last; ++at) {
            const long s = at->second;
            boundedboard then = kept[size_t(s / keptevery)];
            for (long i = s / keptevery * keptevery; i < s; i++)
                stepboard(then);
            if (sameboard(then, b)) {
                if (end)
                    *end = b;
                return settling{s, g - s};
            }
        }
        if (g == limit) {
            if (end)
                *end = b;
            return settling{};
        }
        seen.emplace(h, g);
        stepboard(b);
    }
}

boundedboard boardafter(const boundedboard &seed, long n, const std::string &name)
{
    if (n > settlelimit) {
        const settling s = settle(seed, settlelimit);
        if (!s.settled())
            throw patternerror(name + ": the board has not settled by generation " +
                               std::to_string(settlelimit) + ", so generation " +
                               std::to_string(n) + " is not worked out");
        n = s.mu + (n - s.mu) % s.period;
    }
    boundedboard b = seed;
    for (long g = 0; g < n; g++)
        stepboard(b);
    return b;
}
