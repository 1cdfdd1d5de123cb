// SPDX-License-Identifier: MIT
// What a settled board leaves: its objects, each by its canonical apgcode, and the cells that
// only the board's edge holds.
#include "census.h"

#include <algorithm>
#include <numeric>

#include "board.h"
#include "orient.h"

namespace
{

const char columns[] = "0123456789abcdefghijklmnopqrstuvwxyz";

// The live cells' box of p, cut out; empty when none is live.
pattern cropped(const pattern &p)
{
    int left = p.width, right = -1, top = p.height, bottom = -1;
    for (int y = 0; y < p.height; y++)
        for (int x = 0; x < p.width; x++)
            if (p.cells[size_t(y) * p.width + x]) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = y;
            }
    pattern c;
    if (right < 0)
        return c;
    c.width = right - left + 1;
    c.height = bottom - top + 1;
    c.cells.resize(size_t(c.width) * c.height);
    for (int y = 0; y < c.height; y++)
        for (int x = 0; x < c.width; x++)
            c.cells[size_t(y) * c.width + x] = p.cells[size_t(y + top) * p.width + x + left];
    return c;
}

long livecells(const pattern &p)
{
    return std::accumulate(p.cells.begin(), p.cells.end(), 0L);
}

// The root of a's group, halving the path on the way.
int root(std::vector<int> &parent, int a)
{
    while (parent[size_t(a)] != a)
        a = parent[size_t(a)] = parent[size_t(parent[size_t(a)])];
    return a;
}

// A universe's live cells: the box they span on the board, and its cells.
struct boxcells {
    long left = 0, top = 0;
    pattern p;
};

boxcells boxof(const universe &u)
{
    boxcells c;
    long width, height;
    if (livebox(u, &c.left, &c.top, &width, &height))
        c.p = window(u, c.left, c.top, int(width), int(height));
    return c;
}

bool cellat(const boxcells &c, long x, long y)
{
    x -= c.left;
    y -= c.top;
    return x >= 0 && y >= 0 && x < c.p.width && y < c.p.height &&
           c.p.cells[size_t(y) * c.p.width + size_t(x)];
}

// Whether a live cell lies within 2 cells of x, y, across and down.
bool near(const boxcells &c, long x, long y)
{
    if (x + 2 < c.left || y + 2 < c.top || x - 2 >= c.left + c.p.width ||
        y - 2 >= c.top + c.p.height)
        return false;
    for (long v = y - 2; v <= y + 2; v++)
        for (long u = x - 2; u <= x + 2; u++)
            if (cellat(c, u, v))
                return true;
    return false;
}

// Whether a cell just outside the board would be born in the next generation on the open plane.
// A cell beyond an edge has its live neighbours on that edge alone, so it is born beside three
// edge cells in a line; beyond a corner there is one.
bool bornoutside(const boxcells &c)
{
    const int w = c.p.width, h = c.p.height;
    const auto live = [&](int x, int y) { return c.p.cells[size_t(y) * w + size_t(x)] != 0; };
    const auto alongrow = [&](int y) {
        for (int x = 1; x + 1 < w; x++)
            if (live(x - 1, y) && live(x, y) && live(x + 1, y))
                return true;
        return false;
    };
    const auto alongcolumn = [&](int x) {
        for (int y = 1; y + 1 < h; y++)
            if (live(x, y - 1) && live(x, y) && live(x, y + 1))
                return true;
        return false;
    };
    if (w == 0)
        return false;
    return (c.top == 0 && alongrow(0)) || (c.top + h == boardheight && alongrow(h - 1)) ||
           (c.left == 0 && alongcolumn(0)) || (c.left + w == boardwidth && alongcolumn(w - 1));
}

// The board with the cells at the given places live.
pattern boardwith(const std::vector<int> &cells)
{
    pattern p;
    p.width = boardwidth;
    p.height = boardheight;
    p.cells.assign(size_t(boardwidth) * boardheight, 0);
    for (const int at : cells)
        p.cells[size_t(at)] = 1;
    return p;
}

// The pieces' groups, by the root of each: each group's board at the settled generation, in the
// order of the groups' first pieces.
std::vector<universeptr> joinpieces(const std::vector<std::vector<int>> &pieces,
                                    std::vector<int> &parent, std::vector<int> *roots)
{
    roots->clear();
    std::vector<std::vector<int>> cells;
    for (size_t i = 0; i < pieces.size(); i++) {
        const int r = root(parent, int(i));
        auto at = std::find(roots->begin(), roots->end(), r);
        if (at == roots->end()) {
            roots->push_back(r);
            cells.emplace_back();
            at = roots->end() - 1;
        }
        std::vector<int> &into = cells[size_t(at - roots->begin())];
        into.insert(into.end(), pieces[i].begin(), pieces[i].end());
    }
    std::vector<universeptr> groups;
    for (const std::vector<int> &c : cells)
        groups.push_back(boundedboard(boardwith(c)));
    return groups;
}

// Evolves the groups apart beside the board over a period; at the first generation where together
// they make another board, joins the groups within 2 cells of a cell that differs, in that
// generation or the one before, and says whether any were joined.
bool joinwhere(const pattern &settled, long period, std::vector<universeptr> &groups,
               const std::vector<int> &roots, std::vector<int> &parent)
{
    const universeptr own = boundedboard(settled);
    std::vector<boxcells> before, now;
    for (const universeptr &g : groups)
        before.push_back(boxof(*g));
    std::vector<uint8_t> together(size_t(boardwidth) * boardheight);
    for (long gen = 1; gen <= period; gen++) {
        stepboard(*own);
        now.clear();
        std::fill(together.begin(), together.end(), 0);
        for (universeptr &g : groups) {
            stepboard(*g);
            now.push_back(boxof(*g));
            const boxcells &c = now.back();
            for (int y = 0; y < c.p.height; y++)
                for (int x = 0; x < c.p.width; x++)
                    together[size_t(c.top + y) * boardwidth + size_t(c.left + x)] |=
                        c.p.cells[size_t(y) * c.p.width + size_t(x)];
        }
        const pattern board = boardof(*own);
        if (board.cells == together) {
            before.swap(now);
            continue;
        }
        bool joined = false;
        for (int y = 0; y < boardheight; y++)
            for (int x = 0; x < boardwidth; x++) {
                const size_t at = size_t(y) * boardwidth + size_t(x);
                if (board.cells[at] == together[at])
                    continue;
                int first = -1;
                for (size_t k = 0; k < groups.size(); k++) {
                    if (!near(now[k], x, y) && !near(before[k], x, y))
                        continue;
                    const int r = root(parent, roots[k]);
                    if (first < 0)
                        first = r;
                    else if (r != root(parent, first)) {
                        parent[size_t(r)] = root(parent, first);
                        joined = true;
                    }
                }
            }
        // Cells more than a cell apart change alone, so a difference has two groups near it;
        // were it ever otherwise, the groups stay as they are rather than loop for ever.
        return joined;
    }
    return false;
}

} // namespace

std::string wechsler(const pattern &p)
{
    const pattern c = cropped(p);
    std::string code;
    for (int strip = 0; strip * 5 < c.height; strip++) {
        if (strip > 0)
            code += 'z';
        int zeros = 0;
        for (int x = 0; x < c.width; x++) {
            int v = 0;
            for (int k = 0; k < 5 && strip * 5 + k < c.height; k++)
                v |= c.cells[size_t(strip * 5 + k) * c.width + x] << k;
            if (v == 0) {
                zeros++;
                continue;
            }
            // Runs of empty columns: '0' one, 'w' two, 'x' three, 'y' and a column character
            // 4 to 39; the empty columns at a strip's end are left out.
            while (zeros > 0) {
                if (zeros < 4) {
                    code += "0wx"[zeros - 1];
                    zeros = 0;
                } else {
                    const int n = std::min(zeros, 39);
                    code += 'y';
                    code += columns[n - 4];
                    zeros -= n;
                }
            }
            code += columns[v];
        }
    }
    return code;
}

std::string canonicalapgcode(const std::vector<pattern> &phases)
{
    std::string best;
    for (const pattern &phase : phases) {
        const pattern c = cropped(phase);
        for (int o = identity; o <= swap_xy_flip; o++) {
            const std::string code = wechsler(orient(c, orientation(o)));
            if (best.empty() || code.size() < best.size() ||
                (code.size() == best.size() && code < best))
                best = code;
        }
    }
    const std::string prefix =
        phases.size() == 1 ? "xs" + std::to_string(phases.empty() ? 0 : livecells(phases[0]))
                           : "xp" + std::to_string(phases.size());
    return prefix + "_" + best;
}

census takecensus(const pattern &settled, long period, long work)
{
    census result;
    long spent = 0;
    // Whether a pass over the period of so many groups is within the work left; it is spent if so.
    const auto within = [&](size_t groups) {
        const long g = long(groups), cost = period * (g + 40) + 100 * g;
        if (cost > work - spent)
            return result.told = false;
        spent += cost;
        result.work = spent;
        return true;
    };
    if (!within(0))
        return result;
    // The cells live in any generation of the period, and their 8-connected pieces.
    std::vector<uint8_t> everlive(size_t(boardwidth) * boardheight);
    {
        const universeptr u = boundedboard(settled);
        for (long g = 0; g < period; g++) {
            const boxcells c = boxof(*u);
            for (int y = 0; y < c.p.height; y++)
                for (int x = 0; x < c.p.width; x++)
                    everlive[size_t(c.top + y) * boardwidth + size_t(c.left + x)] |=
                        c.p.cells[size_t(y) * c.p.width + size_t(x)];
            stepboard(*u);
        }
    }
    std::vector<int> piece(everlive.size(), -1);
    std::vector<std::vector<int>> pieces; // each piece's live cells at the settled generation
    std::vector<int> stack;
    for (int start = 0; start < int(everlive.size()); start++) {
        if (!everlive[size_t(start)] || piece[size_t(start)] >= 0)
            continue;
        const int id = int(pieces.size());
        pieces.emplace_back();
        piece[size_t(start)] = id;
        stack.assign(1, start);
        while (!stack.empty()) {
            const int at = stack.back(), cx = at % boardwidth, cy = at / boardwidth;
            stack.pop_back();
            if (settled.cells[size_t(at)])
                pieces.back().push_back(at);
            for (int v = std::max(0, cy - 1); v <= std::min(boardheight - 1, cy + 1); v++)
                for (int u = std::max(0, cx - 1); u <= std::min(boardwidth - 1, cx + 1); u++) {
                    const int next = v * boardwidth + u;
                    if (everlive[size_t(next)] && piece[size_t(next)] < 0) {
                        piece[size_t(next)] = id;
                        stack.push_back(next);
                    }
                }
        }
    }

    result.pieces = long(pieces.size());

    // Pieces evolved apart until they make the board's own generations, joined where they do not.
    std::vector<int> parent(pieces.size());
    std::iota(parent.begin(), parent.end(), 0);
    std::vector<int> roots;
    for (;;) {
        if (!within(pieces.size()))
            return result;
        std::vector<universeptr> groups = joinpieces(pieces, parent, &roots);
        if (!joinwhere(settled, period, groups, roots, parent))
            break;
    }

    // An object that would give birth past the edge is held by it; any other repeats alone on
    // the open plane as on the board, and its phases name it.
    std::vector<universeptr> objects = joinpieces(pieces, parent, &roots);
    if (!within(objects.size()))
        return result;
    for (const universeptr &object : objects) {
        const universeptr u = copyuniverse(*object);
        bool held = false;
        std::vector<pattern> phases;
        for (long gen = 0; gen < period; gen++) {
            const boxcells c = boxof(*u);
            if ((held = bornoutside(c)))
                break;
            if (gen > 0 && samecells(*u, *object)) // its own period, a divisor of the board's
                break;
            phases.push_back(c.p);
            stepboard(*u);
        }
        if (held)
            result.edgecells += population(*object);
        else
            result.objects[canonicalapgcode(phases)]++;
    }
    return result;
}
