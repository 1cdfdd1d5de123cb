// SPDX-License-Identifier: MIT
// The stepper: Conway's rule on tiles of 64 x 16 cells, computing only the tiles that can change,
// on the unbounded plane or on a bounded board; and the exact recurrence of a pattern, which lets
// an evolution skip the periods of one that repeats.
#include "step.h"

#include "text.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace
{

using word = uint64_t;
constexpr int rows = tileheight;
static_assert(tilewidth == 64, "a tile's row is a word");

// Where each tile is, by its place: open addressing, a tile's index or 0 in each slot.
struct tilemap {
    std::vector<uint64_t> keys = std::vector<uint64_t>(16);
    std::vector<int32_t> values = std::vector<int32_t>(16);
    int shift = 60; // 64 - log2 of the slots
    long count = 0;
};

uint64_t keyof(long x, long y)
{
    return uint64_t(uint32_t(x)) << 32 | uint32_t(y);
}

size_t home(const tilemap &m, uint64_t key)
{
    return size_t((key * 0x9E3779B97F4A7C15u) >> m.shift);
}

int32_t lookup(const tilemap &m, uint64_t key)
{
    const size_t mask = m.keys.size() - 1;
    for (size_t i = home(m, key);; i = (i + 1) & mask)
        if (!m.values[i] || m.keys[i] == key)
            return m.values[i];
}

void insert(tilemap &m, uint64_t key, int32_t value)
{
    if (size_t(m.count + 1) * 2 > m.keys.size()) {
        tilemap larger;
        larger.keys.assign(m.keys.size() * 2, 0);
        larger.values.assign(m.keys.size() * 2, 0);
        larger.shift = m.shift - 1;
        for (size_t i = 0; i < m.keys.size(); i++)
            if (m.values[i])
                insert(larger, m.keys[i], m.values[i]);
        m = std::move(larger);
    }
    const size_t mask = m.keys.size() - 1;
    size_t i = home(m, key);
    while (m.values[i])
        i = (i + 1) & mask;
    m.keys[i] = key;
    m.values[i] = value;
    m.count++;
}

// Removes a key that is there, moving back the keys after it that would no longer be found.
void erase(tilemap &m, uint64_t key)
{
    const size_t mask = m.keys.size() - 1;
    size_t i = home(m, key);
    while (m.keys[i] != key || !m.values[i])
        i = (i + 1) & mask;
    for (size_t j = (i + 1) & mask; m.values[j]; j = (j + 1) & mask) {
        const size_t k = home(m, m.keys[j]);
        // The key at j stays unless its home lies cyclically outside (i, j].
        if (i <= j ? (k <= i || k > j) : (k <= i && k > j)) {
            m.keys[i] = m.keys[j];
            m.values[i] = m.values[j];
            i = j;
        }
    }
    m.values[i] = 0;
    m.count--;
}

// The eight neighbours of a tile, clockwise from north, and the opposite of each is four on.
constexpr int north = 0, northeast = 1, east = 2, southeast = 3, south = 4, southwest = 5, west = 6,
              northwest = 7;
constexpr int towardx[8] = {0, 1, 1, 1, 0, -1, -1, -1}, towardy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

// 64 x 16 cells: bit i of row r is the cell i right of the tile's left edge, r below its top. A
// tile holds two generations, the last (in cells[g & 1] at generation g) and the one before: a
// generation is computed over the one before it, so that where it comes back after two, a
// still life or an oscillator of period 2, nothing needs to be computed nor written.
struct tile {
    word cells[2][rows];
    int32_t x = 0, y = 0; // its place, in tiles: its top-left cell is at 64 x, 16 y
    int32_t next[8] = {}; // the neighbours' indices, 0 where there is none
    uint32_t stamp = 0;   // the generation it was last listed to compute in
    // The rows to compute then, only those can change, by that generation's parity: while one
    // generation is computed, the next is listed.
    int32_t from[2] = {}, to[2] = {};
    int32_t at = 0;         // its index in the list of tiles held
    word mask = ~word(0);   // the cells of a row on the board
    int32_t onboard = rows; // the rows on the board
    bool beyond = false;    // whether some of its cells lie beyond the reach
    // For each of the two: its population and its shares of the sums of places and of the
    // fingerprint; those across and the fingerprint's are worked out only when asked for, and
    // changed says they are not yet.
    int32_t population[2] = {};
    long sumx[2] = {}, sumy[2] = {};
    uint64_t print[2] = {};
    bool changed[2] = {};
    bool unsnapped = false; // whether it changed since the snapshot kept up to date was taken
};

} // namespace

struct universe {
    std::vector<tile> tiles = std::vector<tile>(1); // tiles[0] is none: dead, never written
    std::vector<int32_t> unused;                    // indices of tiles to use again
    std::vector<int32_t> held;                      // indices of the tiles held, in no order
    tilemap map;
    std::vector<int32_t> listed, following; // the tiles to compute now, and in the next generation
    std::vector<int32_t> emptied;
    uint32_t stamp = 1; // the generation the tiles are being listed for
    bool bounded = false;
    long width = 0, height = 0; // a bounded board's
    long generation = 0;
    // For each of the two generations held: the population, the sums of the live cells' places
    // (to tell how a generation may have moved) and the fingerprint, those two over the tiles
    // not changed, and the tiles changed (or let go since).
    long population[2] = {}, sumx[2] = {}, sumy[2] = {};
    uint64_t print[2] = {};
    std::vector<int32_t> changed[2];
    std::vector<uint64_t> unsnapped; // the places of the tiles changed since that snapshot
    bool beyond = false;             // whether a live cell passed the reach
    bool toomany = false;            // whether a tile was wanted past the bound
};

void universefree::operator()(universe *u) const
{
    delete u;
}

namespace
{

// Where the cells of a word lie, summed: bit k of each place, counted.
inline __attribute__((always_inline)) long placesum(word w)
{
    const word masks[6] = {0xAAAAAAAAAAAAAAAA, 0xCCCCCCCCCCCCCCCC, 0xF0F0F0F0F0F0F0F0,
                           0xFF00FF00FF00FF00, 0xFFFF0000FFFF0000, 0xFFFFFFFF00000000};
    long sum = 0;
    for (int k = 0; k < 6; k++)
        sum += long(__builtin_popcountll(w & masks[k])) << k;
    return sum;
}

inline __attribute__((always_inline)) uint64_t mixed(uint64_t v)
{
    v ^= v >> 30;
    v *= 0xBF58476D1CE4E5B9u;
    v ^= v >> 27;
    v *= 0x94D049BB133111EBu;
    return v ^ (v >> 31);
}

// Which of a tile's two generations is u's last.
int now(const universe &u)
{
    return int(u.generation & 1);
}

// A tile's share of the fingerprint in generation p: 0 when empty, so that tiles held or not make
// no difference.
inline __attribute__((always_inline)) uint64_t printof(const tile &t, int p)
{
    if (!t.population[p])
        return 0;
    uint64_t h = keyof(t.x, t.y) * 0xD6E8FEB86659FD93u;
    for (int r = 0; r < rows; r++)
        h += t.cells[p][r] * (0x9E3779B97F4A7C15u * uint64_t(2 * r + 1));
    return mixed(h);
}

// A new empty tile at x, y, linked to its neighbours; 0 off a bounded board.
int32_t maketile(universe &u, long x, long y)
{
    if (u.bounded && (x < 0 || y < 0 || x * tilewidth >= u.width || y * rows >= u.height))
        return 0;
    // Past the bound no tile is made, and the generation is refused: so memory stays bounded
    // within a generation too.
    if (u.map.count >= evolvedtiles) {
        u.toomany = true;
        return 0;
    }
    int32_t i;
    if (!u.unused.empty()) {
        i = u.unused.back();
        u.unused.pop_back();
        u.tiles[size_t(i)] = tile();
    } else {
        i = int32_t(u.tiles.size());
        if (u.tiles.size() == u.tiles.capacity())
            u.tiles.reserve(u.tiles.size() * 2 >= size_t(evolvedtiles) ? size_t(evolvedtiles) + 1
                                                                       : u.tiles.size() * 2);
        u.tiles.emplace_back();
    }
    tile &t = u.tiles[size_t(i)];
    std::memset(t.cells, 0, sizeof t.cells);
    t.x = int32_t(x);
    t.y = int32_t(y);
    if (u.bounded) {
        const long across = u.width - x * tilewidth, down = u.height - y * rows;
        if (across < tilewidth)
            t.mask = (word(1) << across) - 1;
        if (down < rows)
            t.onboard = int32_t(down);
    } else {
        t.beyond = x * tilewidth < -evolvedreach || x * tilewidth + tilewidth - 1 > evolvedreach ||
                   y * rows < -evolvedreach || y * rows + rows - 1 > evolvedreach;
    }
    for (int k = 0; k < 8; k++) {
        const int32_t n = lookup(u.map, keyof(x + towardx[k], y + towardy[k]));
        t.next[k] = n;
        if (n)
            u.tiles[size_t(n)].next[(k + 4) & 7] = i;
    }
    insert(u.map, keyof(x, y), i);
    t.at = int32_t(u.held.size());
    u.held.push_back(i);
    return i;
}

void freetile(universe &u, int32_t i)
{
    tile &t = u.tiles[size_t(i)];
    for (int k = 0; k < 8; k++)
        if (t.next[k])
            u.tiles[size_t(t.next[k])].next[(k + 4) & 7] = 0;
    erase(u.map, keyof(t.x, t.y));
    // Empty in both generations: its shares are 0, or out of the sums since it changed.
    t.changed[0] = t.changed[1] = false;
    const int32_t last = u.held.back();
    u.held[size_t(t.at)] = last;
    u.tiles[size_t(last)].at = t.at;
    u.held.pop_back();
    u.unused.push_back(i);
}

// Lists rows from to to of tile i to compute in the generation being listed for.
inline __attribute__((always_inline)) void list(universe &u, int32_t i, int from, int to)
{
    tile &t = u.tiles[size_t(i)];
    const int p = int(u.stamp & 1);
    if (t.stamp != u.stamp) {
        t.stamp = u.stamp;
        t.from[p] = from;
        t.to[p] = to;
        u.following.push_back(i);
    } else {
        t.from[p] = std::min(t.from[p], from);
        t.to[p] = std::max(t.to[p], to);
    }
}

// Lists rows from to to of tile i's neighbour k, made if there is none.
inline __attribute__((always_inline)) void wake(universe &u, int32_t i, int k, int from, int to)
{
    int32_t n = u.tiles[size_t(i)].next[k];
    if (!n) {
        const tile &t = u.tiles[size_t(i)];
        n = maketile(u, long(t.x) + towardx[k], long(t.y) + towardy[k]);
    }
    if (n)
        list(u, n, from, to);
}

// Lists what a change of tile i's cells, by the bits of change, can change next: the rows of
// the tile itself beside those changed, and those of each neighbour along whose side or at whose
// corner a cell changed.
inline __attribute__((always_inline)) void wakeby(universe &u, int32_t i, const word *change)
{
    // Bit r of each: whether row r changed, and at its west and east ends.
    unsigned changed = 0, westend = 0, eastend = 0;
    for (int r = 0; r < rows; r++) {
        changed |= unsigned(change[r] != 0) << r;
        westend |= unsigned(change[r] & 1) << r;
        eastend |= unsigned(change[r] >> 63) << r;
    }
    if (!changed)
        return;
    const auto first = [](unsigned bits) { return std::max(__builtin_ctz(bits) - 1, 0); };
    const auto last = [](unsigned bits) { return std::min(32 - __builtin_clz(bits), rows - 1); };
    list(u, i, first(changed), last(changed));
    const word top = change[0], bottom = change[rows - 1];
    if (top) {
        wake(u, i, north, rows - 1, rows - 1);
        if (top & 1)
            wake(u, i, northwest, rows - 1, rows - 1);
        if (top >> 63)
            wake(u, i, northeast, rows - 1, rows - 1);
    }
    if (bottom) {
        wake(u, i, south, 0, 0);
        if (bottom & 1)
            wake(u, i, southwest, 0, 0);
        if (bottom >> 63)
            wake(u, i, southeast, 0, 0);
    }
    if (westend)
        wake(u, i, west, first(westend), last(westend));
    if (eastend)
        wake(u, i, east, first(eastend), last(eastend));
}

// Four rows at a time: the compiler makes each operation one instruction with AVX2, two without.
// (Such vectors are passed only to functions that are always inlined: no call's ABI changes.)
#pragma GCC diagnostic ignored "-Wpsabi"
typedef word lanes __attribute__((vector_size(32)));

inline __attribute__((always_inline)) lanes load(const word *p)
{
    lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline __attribute__((always_inline)) void store(word *p, const lanes &v)
{
    std::memcpy(p, &v, sizeof v);
}

// The next generation of every tile listed, written over the one before it, from the cells of
// the tile and its neighbours; each cell's neighbours are counted 64 at a time by bitwise
// adders. What changed from two generations before lists what to compute next, and keeps the
// population.
inline __attribute__((always_inline)) void compute(universe &u)
{
    const int q = now(u), p = q ^ 1; // the generation read, and the one written
    u.emptied.clear();
    for (size_t a = 0; a < u.listed.size(); a++) {
        const int32_t i = u.listed[a];
        const tile *tiles = u.tiles.data();
        tile &t = u.tiles[size_t(i)];
        // Rows 1 to 16 the tile's, 0 and 17 those beside it, 18 and 19 none; each with the cells
        // west and east of it.
        word c[rows + 4], wc[rows + 4], ec[rows + 4];
        c[0] = tiles[t.next[north]].cells[q][rows - 1];
        wc[0] = tiles[t.next[northwest]].cells[q][rows - 1];
        ec[0] = tiles[t.next[northeast]].cells[q][rows - 1];
        std::memcpy(c + 1, t.cells[q], sizeof t.cells[q]);
        std::memcpy(wc + 1, tiles[t.next[west]].cells[q], sizeof t.cells[q]);
        std::memcpy(ec + 1, tiles[t.next[east]].cells[q], sizeof t.cells[q]);
        c[rows + 1] = tiles[t.next[south]].cells[q][0];
        wc[rows + 1] = tiles[t.next[southwest]].cells[q][0];
        ec[rows + 1] = tiles[t.next[southeast]].cells[q][0];
        c[rows + 2] = c[rows + 3] = wc[rows + 2] = wc[rows + 3] = ec[rows + 2] = ec[rows + 3] = 0;
        // Only the groups of four rows that hold rows to compute, and the rows beside them.
        const int firstrow = t.from[p] & ~3, lastrow = t.to[p] | 3;
        // Each cell's live neighbours in its own row, west and east (h1 h0, in binary), and with
        // the cell itself (s1 s0).
        word h0[rows + 4], h1[rows + 4], s0[rows + 4], s1[rows + 4];
        for (int r = firstrow; r <= lastrow + 2; r += 4) {
            const lanes cell = load(c + r);
            const lanes left = cell << 1 | load(wc + r) >> 63;
            const lanes right = cell >> 1 | load(ec + r) << 63;
            const lanes x0 = left ^ right, x1 = left & right;
            store(h0 + r, x0);
            store(h1 + r, x1);
            store(s0 + r, x0 ^ cell);
            store(s1 + r, x1 | (x0 & cell));
        }
        word *out = t.cells[p], change[rows];
        const lanes none = {0, 0, 0, 0};
        lanes any = none;
        for (int r = 0; r < rows; r += 4)
            store(change + r, none); // not = {}, which becomes a string instruction
        int more = 0;                // cells, against two generations before
        long moresumy = 0;
        for (int r = firstrow; r <= lastrow; r += 4) {
            // The eight neighbours: three above (a1 a0), two beside (m1 m0), three below (b1 b0).
            const lanes a0 = load(s0 + r), a1 = load(s1 + r), m0 = load(h0 + r + 1),
                        m1 = load(h1 + r + 1), b0 = load(s0 + r + 2), b1 = load(s1 + r + 2);
            // a0 + m0 + b0 = x0 + 2 carry, so the count is x0 + 2 (a1 + m1 + b1 + carry): two or
            // three when exactly one of those four is set.
            const lanes x = a0 ^ m0, x0 = x ^ b0, carry = (a0 & m0) | (x & b0);
            const lanes pp = a1 ^ m1, qq = a1 & m1, v = b1 ^ carry, z = b1 & carry;
            const lanes onboard = {r < t.onboard ? t.mask : 0, r + 1 < t.onboard ? t.mask : 0,
                                   r + 2 < t.onboard ? t.mask : 0, r + 3 < t.onboard ? t.mask : 0};
            const lanes next = (x0 | load(c + r + 1)) & (pp ^ v) & ~(qq | z) & onboard;
            const lanes before = load(out + r), d = next ^ before;
            store(change + r, d);
            store(out + r, next);
            any |= d;
            for (int k = 0; k < 4; k++) {
                const int count = __builtin_popcountll(next[k]) - __builtin_popcountll(before[k]);
                more += count;
                moresumy += long(count) * (r + k);
            }
        }
        if (!(any[0] | any[1] | any[2] | any[3])) {
            if (!t.population[0] && !t.population[1])
                u.emptied.push_back(i);
            continue;
        }
        const int population = t.population[p] + more;
        const long sumy = long(more) * t.y * rows + moresumy;
        u.population[p] += more;
        t.population[p] = population;
        u.sumy[p] += sumy;
        t.sumy[p] += sumy;
        if (!t.unsnapped) {
            t.unsnapped = true;
            u.unsnapped.push_back(keyof(t.x, t.y));
        }
        if (!t.changed[p]) {
            // Its other shares come out of the sums until they are asked for.
            t.changed[p] = true;
            u.changed[p].push_back(i);
            u.sumx[p] -= t.sumx[p];
            u.print[p] -= t.print[p];
        }
        if (t.beyond && population) {
            // The cells beyond the reach, across and down.
            const long left = long(t.x) * tilewidth, top = long(t.y) * rows;
            word outside = 0;
            for (int r = 0; r < rows; r++)
                if (top + r < -evolvedreach || top + r > evolvedreach)
                    outside |= out[r];
            word inside = ~word(0);
            const long outleft = -evolvedreach - left,
                       outright = left + tilewidth - 1 - evolvedreach;
            if (outleft > 0)
                inside &= outleft < tilewidth ? ~word(0) << outleft : 0;
            if (outright > 0)
                inside &= outright < tilewidth ? ~word(0) >> outright : 0;
            for (int r = 0; r < rows; r++)
                outside |= out[r] & ~inside;
            u.beyond = u.beyond || outside;
        }
        wakeby(u, i, change);
    }
    // A tile empty in both generations that nothing lists again is let go.
    for (int32_t i : u.emptied)
        if (u.tiles[size_t(i)].stamp != u.stamp)
            freetile(u, i);
}

// The sums of places and the fingerprint, with the shares of the tiles changed since last asked.
inline __attribute__((always_inline)) void countchangedhere(universe &u)
{
    const int p = now(u);
    for (int32_t i : u.changed[p]) {
        tile &t = u.tiles[size_t(i)];
        if (!t.changed[p])
            continue; // let go, or counted already
        t.changed[p] = false;
        t.sumx[p] = long(t.population[p]) * t.x * tilewidth;
        for (int r = 0; r < rows; r++)
            t.sumx[p] += placesum(t.cells[p][r]);
        t.print[p] = printof(t, p);
        u.sumx[p] += t.sumx[p];
        u.print[p] += t.print[p];
    }
    u.changed[p].clear();
}

// On x86 the generation is built twice, and the one for the processor chosen when the program
// starts: with AVX2 the compiler computes four rows at a time, not two, and counts cells with the
// processor's own instruction.
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2,popcnt"))) void computewide(universe &u)
{
    compute(u);
}

__attribute__((target("avx2,popcnt"))) void countwide(universe &u)
{
    countchangedhere(u);
}

const bool wide = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
#endif

void countchanged(universe &u)
{
#if defined(__x86_64__) || defined(__i386__)
    if (wide) {
        countwide(u);
        return;
    }
#endif
    countchangedhere(u);
}

std::string spentwhy()
{
    return "the work bound is spent (it allows " + std::to_string(evolvework) +
           " updates of a tile of " + std::to_string(tilewidth) + " x " +
           std::to_string(tileheight) + " cells)";
}

// Adds cost to *spent; false, leaving it, when that would pass work.
bool spend(long cost, long *spent, long work)
{
    if (cost > work - *spent)
        return false;
    *spent += cost;
    return true;
}

// Whether the tiles held are more than the bound allows; then why.
std::string toomanytiles(const universe &u)
{
    if (!u.toomany)
        return "";
    return "its live cells and those beside them take more than " + std::to_string(evolvedtiles) +
           " tiles of " + std::to_string(tilewidth) + " x " + std::to_string(tileheight) + " cells";
}

long floordiv(long a, long b)
{
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

// 8 cells, a byte each (0 or 1), as the low 8 bits of a word, first cell lowest: the multiplier
// moves bit 0 of byte j to bit 56 + j, and no two of its products meet.
word gathered(const uint8_t *cells)
{
    uint64_t v;
    std::memcpy(&v, cells, 8);
    return (v * 0x0102040810204080u) >> 56;
}

// The bits of b as 8 bytes of cells.
struct spreads {
    uint64_t bytes[256];
};

const spreads &spreadtable()
{
    static const spreads table = [] {
        spreads s;
        for (int b = 0; b < 256; b++) {
            uint8_t cells[8];
            for (int i = 0; i < 8; i++)
                cells[i] = b >> i & 1;
            std::memcpy(&s.bytes[b], cells, 8);
        }
        return s;
    }();
    return table;
}

// Writes the 64 cells of w, the first at x of a row of width cells, where they fall on it.
void spread(word w, long x, uint8_t *row, long width)
{
    const spreads &s = spreadtable();
    for (int g = 0; g < 8 && w; g++, w >>= 8, x += 8) {
        if (!(w & 255) || x + 8 <= 0 || x >= width)
            continue;
        if (x >= 0 && x + 8 <= width) {
            std::memcpy(row + x, &s.bytes[w & 255], 8);
        } else {
            for (int i = 0; i < 8; i++)
                if (x + i >= 0 && x + i < width && (w >> i & 1))
                    row[x + i] = 1;
        }
    }
}

// The tile at x, y, made if there is none; 0 off a bounded board.
int32_t tileat(universe &u, long x, long y, std::vector<int32_t> *made)
{
    int32_t i = lookup(u.map, keyof(x, y));
    if (!i && (i = maketile(u, x, y)))
        made->push_back(i);
    return i;
}

// p's live cells into u, a word at a time, its top-left cell at left, top, their tiles listed to
// compute: each as if it had changed from empty.
void place(universe &u, const pattern &p, long left, long top)
{
    std::vector<int32_t> made;
    for (long y = 0; y < p.height && p.width > 0; y++) {
        const uint8_t *row = &p.cells[size_t(y) * size_t(p.width)];
        const long ty = floordiv(top + y, rows), r = top + y - ty * rows;
        for (long x0 = 0; x0 < p.width; x0 += tilewidth) {
            word w = 0;
            for (long x = x0; x < x0 + tilewidth && x < p.width; x += 8)
                if (x + 8 <= p.width) {
                    w |= gathered(row + x) << (x - x0);
                } else {
                    for (long i = x; i < p.width; i++)
                        w |= word(row[i] != 0) << (i - x0);
                }
            if (!w)
                continue;
            const long tx = floordiv(left + x0, tilewidth);
            const int across = int(left + x0 - tx * tilewidth);
            if (const int32_t i = tileat(u, tx, ty, &made))
                u.tiles[size_t(i)].cells[0][r] |= w << across;
            if (across && w >> (tilewidth - across))
                if (const int32_t i = tileat(u, tx + 1, ty, &made))
                    u.tiles[size_t(i)].cells[0][r] |= w >> (tilewidth - across);
        }
    }
    // The generation before the first is taken to be the first: so a tile that nothing lists in
    // generation 2 is what it was in generation 0 because nothing changed around it in 1.
    for (int32_t i : made) {
        tile &t = u.tiles[size_t(i)];
        std::memcpy(t.cells[1], t.cells[0], sizeof t.cells[0]);
        for (int r = 0; r < rows; r++) {
            const int count = __builtin_popcountll(t.cells[0][r]);
            t.population[0] += count;
            t.sumy[0] += long(count) * (long(t.y) * rows + r);
        }
        for (int p = 0; p < 2; p++) {
            t.population[p] = t.population[0];
            t.sumy[p] = t.sumy[0];
            u.population[p] += t.population[0];
            u.sumy[p] += t.sumy[0];
            t.changed[p] = true;
            u.changed[p].push_back(i);
        }
    }
    for (int32_t i : made) {
        word change[rows];
        std::copy_n(u.tiles[size_t(i)].cells[0], rows, change);
        wakeby(u, i, change);
    }
    u.listed.swap(u.following);
    u.stamp++;
}

// One generation, whatever it costs.
void step(universe &u)
{
#if defined(__x86_64__) || defined(__i386__)
    if (wide)
        computewide(u);
    else
        compute(u);
#else
    compute(u);
#endif
    u.listed.swap(u.following);
    u.following.clear();
    u.stamp++;
    u.generation++;
}

// The live box of the cells: false when there are none.
bool boxof(const universe &u, long *left, long *top, long *right, long *bottom)
{
    *left = *top = LONG_MAX;
    *right = *bottom = LONG_MIN;
    for (int32_t i : u.held) {
        const tile &t = u.tiles[size_t(i)];
        if (!t.population[now(u)])
            continue;
        word any = 0;
        int first = -1, last = -1;
        for (int r = 0; r < rows; r++)
            if (t.cells[now(u)][r]) {
                any |= t.cells[now(u)][r];
                if (first < 0)
                    first = r;
                last = r;
            }
        const long x = long(t.x) * tilewidth, y = long(t.y) * rows;
        *left = std::min(*left, x + __builtin_ctzll(any));
        *right = std::max(*right, x + 63 - __builtin_clzll(any));
        *top = std::min(*top, y + first);
        *bottom = std::max(*bottom, y + last);
    }
    return *right != LONG_MIN;
}

// A generation as it was: its live tiles, found by their places.
struct snapshot {
    long generation = 0, population = 0, sumx = 0, sumy = 0;
    std::vector<word> cells = std::vector<word>(rows); // 16 words a tile, the first 16 dead
    tilemap map;                                       // a tile's place to its index in cells
    size_t differed = 0;   // where in the tiles held the last comparison failed: mostly it fails
                           // there again
    bool uptodate = false; // whether the tiles changed since it was taken are kept for it
};

// u as it is, counting a tile update for each tile held.
snapshot snap(universe &u, long *cost)
{
    countchanged(u);
    snapshot s;
    s.generation = u.generation;
    s.population = u.population[now(u)];
    s.sumx = u.sumx[now(u)];
    s.sumy = u.sumy[now(u)];
    for (int32_t i : u.held) {
        const tile &t = u.tiles[size_t(i)];
        if (!t.population[now(u)])
            continue;
        insert(s.map, keyof(t.x, t.y), int32_t(s.cells.size() / rows));
        s.cells.insert(s.cells.end(), t.cells[now(u)], t.cells[now(u)] + rows);
    }
    *cost = long(u.held.size()) + 1;
    return s;
}

// The snapshot s made u as it is. When s was taken of a generation of the same parity, and kept
// up to date so since, only the tiles changed since are taken again, a tile update each; so a
// settled field costs its snapshots nothing. Else all of u is taken, and kept up to date from
// then.
void resnap(universe &u, snapshot *s, long *cost)
{
    if (!s->uptodate || (s->generation & 1) != now(u)) {
        *s = snap(u, cost);
        s->uptodate = true;
        for (int32_t i : u.held)
            u.tiles[size_t(i)].unsnapped = false;
        u.unsnapped.clear();
        return;
    }
    countchanged(u);
    s->generation = u.generation;
    s->population = u.population[now(u)];
    s->sumx = u.sumx[now(u)];
    s->sumy = u.sumy[now(u)];
    for (uint64_t key : u.unsnapped) {
        const int32_t i = lookup(u.map, key);
        tile &t = u.tiles[size_t(i)];
        t.unsnapped = false;
        int32_t at = lookup(s->map, key);
        if (!at) {
            if (!t.population[now(u)])
                continue; // empty then and now
            at = int32_t(s->cells.size() / rows);
            insert(s->map, key, at);
            s->cells.resize(s->cells.size() + rows);
        }
        std::memcpy(&s->cells[size_t(at) * rows], t.cells[now(u)], sizeof t.cells[0]);
    }
    *cost = long(u.unsnapped.size()) + 1;
    u.unsnapped.clear();
}

// Whether u holds the snapshot's cells again, moved or not, and then by how much in *dx, *dy;
// *cost counts a tile update for each tile compared. Only equal populations whose places sum to
// a whole move of every cell can be; then each live tile is compared with the snapshot's cells
// that it would be, until one differs, and when none does, the cells of u are all in the
// snapshot's, which has as many.
bool same(universe &u, snapshot &s, long *dx, long *dy, long *cost)
{
    *cost = 0;
    if (u.population[now(u)] != s.population)
        return false;
    *dx = *dy = 0;
    if (!u.population[now(u)])
        return true;
    if ((u.sumy[now(u)] - s.sumy) % u.population[now(u)])
        return false;
    countchanged(u);
    const long movedx = u.sumx[now(u)] - s.sumx, movedy = u.sumy[now(u)] - s.sumy;
    if (movedx % u.population[now(u)])
        return false;
    *dx = movedx / u.population[now(u)];
    *dy = movedy / u.population[now(u)];
    const size_t held = u.held.size();
    for (size_t j = 0; j < held; j++) {
        const size_t at = (s.differed + j) % held;
        const tile &t = u.tiles[size_t(u.held[at])];
        ++*cost;
        if (!t.population[now(u)])
            continue;
        // The snapshot's cells that this tile's would be: from the four tiles that they cross.
        const long x = long(t.x) * tilewidth - *dx, y = long(t.y) * rows - *dy;
        const long tx = floordiv(x, tilewidth), ty = floordiv(y, rows);
        const int across = int(x - tx * tilewidth), down = int(y - ty * rows);
        const word *from[2][2];
        for (int j2 = 0; j2 < 2; j2++)
            for (int i2 = 0; i2 < 2; i2++)
                from[j2][i2] = &s.cells[size_t(lookup(s.map, keyof(tx + i2, ty + j2))) * rows];
        for (int r = 0; r < rows; r++) {
            const int sr = down + r, half = sr / rows, sy = sr % rows;
            const word a = from[half][0][sy], b = from[half][1][sy];
            const word then = across ? a >> across | b << (tilewidth - across) : a;
            if (then != t.cells[now(u)][r]) {
                s.differed = at;
                return false;
            }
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

// Why live cells that span width x height are not given back.
std::string toowide(long width, long height)
{
    return "its live cells span " + std::to_string(width) + " x " + std::to_string(height) +
           ", more than the " + std::to_string(evolvedcells) + " cells that lifeseed gives back";
}

// The cells of the box from left, top of width x height cells.
pattern crop(const universe &u, long left, long top, long width, long height)
{
    pattern p;
    p.width = int(width);
    p.height = int(height);
    p.cells.assign(size_t(width) * size_t(height), 0);
    if (p.cells.empty())
        return p;
    const long fromx = floordiv(left, tilewidth), tox = floordiv(left + width - 1, tilewidth);
    const long fromy = floordiv(top, rows), toy = floordiv(top + height - 1, rows);
    const auto one = [&](const tile &t) {
        for (int r = 0; r < rows; r++) {
            const long y = long(t.y) * rows + r - top;
            if (t.cells[now(u)][r] && y >= 0 && y < height)
                spread(t.cells[now(u)][r], long(t.x) * tilewidth - left,
                       &p.cells[size_t(y) * size_t(width)], width);
        }
    };
    // The tiles held or the tiles of the box, whichever are fewer.
    if ((tox - fromx + 1) * (toy - fromy + 1) > long(u.held.size())) {
        for (int32_t i : u.held) {
            const tile &t = u.tiles[size_t(i)];
            if (t.population[now(u)] && t.x >= fromx && t.x <= tox && t.y >= fromy && t.y <= toy)
                one(t);
        }
    } else {
        for (long ty = fromy; ty <= toy; ty++)
            for (long tx = fromx; tx <= tox; tx++)
                if (const int32_t i = lookup(u.map, keyof(tx, ty)))
                    one(u.tiles[size_t(i)]);
    }
    return p;
}

universe *made(const pattern &p, bool bounded, long left, long top)
{
    universe *u = new universe;
    u->bounded = bounded;
    u->width = p.width;
    u->height = p.height;
    place(*u, p, left, top);
    return u;
}

} // namespace

const long evolvework = 8000000;

universeptr openplane(const pattern &p, long left, long top)
{
    return universeptr(made(p, false, left, top));
}

universeptr boundedboard(const pattern &p)
{
    return universeptr(made(p, true, 0, 0));
}

universeptr copyuniverse(const universe &u)
{
    return universeptr(new universe(u));
}

std::string stepuniverse(universe &u, long *spent, long work)
{
    // A tile update for each tile listed, and one for the generation itself.
    if (!spend(long(u.listed.size()) + 1, spent, work))
        return spentwhy();
    step(u);
    if (u.beyond)
        return "a live cell lies more than " + std::to_string(evolvedreach) +
               " cells from generation 0's top-left cell";
    return toomanytiles(u);
}

long generation(const universe &u)
{
    return u.generation;
}

long population(const universe &u)
{
    return u.population[now(u)];
}

uint64_t fingerprint(universe &u)
{
    countchanged(u);
    return u.print[now(u)];
}

bool samecells(universe &a, universe &b)
{
    countchanged(a);
    countchanged(b);
    if (a.population[now(a)] != b.population[now(b)] || a.print[now(a)] != b.print[now(b)])
        return false;
    for (int32_t i : a.held) {
        const tile &t = a.tiles[size_t(i)];
        if (!t.population[now(a)])
            continue;
        const tile &o = b.tiles[size_t(lookup(b.map, keyof(t.x, t.y)))];
        if (!std::equal(t.cells[now(a)], t.cells[now(a)] + rows, o.cells[now(b)]))
            return false;
    }
    return true;
}

bool livebox(const universe &u, long *left, long *top, long *width, long *height)
{
    long right, bottom;
    if (!boxof(u, left, top, &right, &bottom)) {
        *left = *top = *width = *height = 0;
        return false;
    }
    *width = right - *left + 1;
    *height = bottom - *top + 1;
    return true;
}

pattern window(const universe &u, long left, long top, int width, int height)
{
    return crop(u, left, top, std::clamp(width, 0, 1 << 15), std::clamp(height, 0, 1 << 15));
}

pattern evolve(const pattern &p, long n, const std::string &name, long *left, long *top, long work)
{
    long generation = 0, spent = 0;
    const auto fail = [&](const std::string &why) {
        throw patternerror(name + ": at generation " + std::to_string(generation) + " of " +
                           std::to_string(n) + ", " + why);
    };
    universeptr held = openplane(p);
    universe &u = *held;
    if (const std::string why = toomanytiles(u); !why.empty())
        fail(why);
    // Brent's cycle finding: each generation is compared with the one last kept, which is kept
    // anew whenever the distance to it reaches a power of two. Once one comes back, every period
    // on moves the cells as that one did, and the whole periods left are skipped.
    long cost;
    snapshot kept = snap(u, &cost);
    if (!spend(cost, &spent, work))
        fail(spentwhy());
    long power = 1, offsetx = 0, offsety = 0;
    bool skipped = false;
    while (generation < n && u.population[now(u)]) {
        const long before = u.generation;
        const std::string why = stepuniverse(u, &spent, work);
        generation += u.generation - before; // the work stops before a generation, the rest after
        if (!why.empty())
            fail(why);
        if (skipped || generation == n)
            continue; // nothing to look for after the last
        long dx, dy;
        const bool again = same(u, kept, &dx, &dy, &cost);
        if (!spend(cost, &spent, work))
            fail(spentwhy());
        if (again) {
            const long period = generation - kept.generation, periods = (n - generation) / period;
            if (!moved(0, periods, dx, &offsetx) || !moved(0, periods, dy, &offsety))
                fail("it moves farther than lifeseed can count");
            generation += periods * period;
            skipped = true;
        } else if (generation - kept.generation == power) {
            resnap(u, &kept, &cost);
            if (!spend(cost, &spent, work))
                fail(spentwhy());
            power *= 2;
        }
    }
    long boxleft, boxtop, width, height;
    if (!livebox(u, &boxleft, &boxtop, &width, &height)) {
        *left = *top = 0;
        return pattern();
    }
    if (width > evolvedcells / height)
        fail(toowide(width, height));
    if (!moved(boxleft, 1, offsetx, left) || !moved(boxtop, 1, offsety, top))
        fail("it moves farther than lifeseed can count");
    return crop(u, boxleft, boxtop, width, height);
}

recurrence recur(const pattern &p, const std::string &name, long work)
{
    long generation = 0, spent = 0;
    const auto fail = [&](const std::string &why) {
        throw patternerror(
            name + ": at generation " + std::to_string(generation) + ", " + why +
            (generation ? ", and it has not come back to its first generation" : ""));
    };
    universeptr held = openplane(p);
    universe &u = *held;
    if (const std::string why = toomanytiles(u); !why.empty())
        fail(why);
    recurrence r;
    if (!u.population[now(u)]) {
        r.period = 1; // nothing stays nothing
        return r;
    }
    // Each generation is compared with the first, and, to know when the first can never come
    // back, with a later one kept as in evolve: when that comes back first, the first lies
    // before the cycle.
    long cost;
    snapshot first = snap(u, &cost);
    if (!spend(cost, &spent, work))
        fail(spentwhy());
    snapshot kept;
    long power = 1;
    for (;;) {
        const long before = u.generation;
        const std::string why = stepuniverse(u, &spent, work);
        generation += u.generation - before;
        if (!why.empty())
            fail(why);
        if (!u.population[now(u)]) {
            r.diesat = generation;
            return r;
        }
        long dx, dy;
        const bool back = same(u, first, &dx, &dy, &cost);
        if (!spend(cost, &spent, work))
            fail(spentwhy());
        if (back) {
            r.period = generation;
            r.dx = dx;
            r.dy = dy;
            return r;
        }
        if (kept.generation > 0) {
            const bool again = same(u, kept, &dx, &dy, &cost);
            if (!spend(cost, &spent, work))
                fail(spentwhy());
            if (again)
                return r;
        }
        if (generation - kept.generation == power) {
            resnap(u, &kept, &cost);
            if (!spend(cost, &spent, work))
                fail(spentwhy());
            power *= 2;
        }
    }
}

std::string recurrencename(const recurrence &r)
{
    const std::string period = std::to_string(r.period);
    if (r.period == 0)
        return r.diesat ? "a pattern that dies out at generation " + std::to_string(r.diesat)
                        : "a pattern that never returns to its first generation";
    if (r.dx || r.dy)
        return "a spaceship of period " + period;
    return r.period == 1 ? "a still life" : "an oscillator of period " + period;
}
