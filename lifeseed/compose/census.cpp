// SPDX-License-Identifier: MIT
// What a settled board leaves: its objects, each by its canonical apgcode, and the cells that
// only the board's edge holds.
#include "census.h"

#include <algorithm>
#include <numeric>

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

// The board's live cells in the box of x +- 2, y +- 2, clipped to the board.
bool near(const boundedboard &b, int x, int y)
{
    for (int v = std::max(0, y - 2); v <= std::min(boardheight - 1, y + 2); v++)
        for (int u = std::max(0, x - 2); u <= std::min(boardwidth - 1, x + 2); u++)
            if (boardcell(b, u, v))
                return true;
    return false;
}

// Gathers the pieces into their groups, by the root of each: each group's cells at the settled
// generation, in the order of the groups' first pieces.
void joinpieces(const std::vector<boundedboard> &pieces, std::vector<int> &parent,
                std::vector<int> *roots, std::vector<boundedboard> *groups)
{
    roots->clear();
    groups->clear();
    for (size_t i = 0; i < pieces.size(); i++) {
        const int r = root(parent, int(i));
        const auto at = std::find(roots->begin(), roots->end(), r);
        if (at == roots->end()) {
            roots->push_back(r);
            groups->push_back(pieces[i]);
            continue;
        }
        boundedboard &g = (*groups)[size_t(at - roots->begin())];
        for (size_t w = 0; w < g.words.size(); w++)
            g.words[w] |= pieces[i].words[w];
        g.top = std::min(g.top, pieces[i].top);
        g.bottom = std::max(g.bottom, pieces[i].bottom);
    }
}

// Evolves the groups apart beside the board over a period; at the first generation where together
// they make another board, joins the groups within 2 cells of a cell that differs, in that
// generation or the one before, and says whether any were joined.
bool joinwhere(const boundedboard &settled, long period, const std::vector<boundedboard> &start,
               const std::vector<int> &roots, std::vector<int> &parent)
{
    std::vector<boundedboard> groups = start, before;
    boundedboard own = settled;
    for (long gen = 1; gen <= period; gen++) {
        before = groups;
        stepboard(own);
        boundedboard together;
        together.bottom = boardheight;
        for (boundedboard &g : groups) {
            stepboard(g);
            for (size_t w = 0; w < g.words.size(); w++)
                together.words[w] |= g.words[w];
        }
        if (sameboard(together, own))
            continue;
        bool joined = false;
        for (int y = 0; y < boardheight; y++)
            for (int x = 0; x < boardwidth; x++) {
                if (boardcell(together, x, y) == boardcell(own, x, y))
                    continue;
                int first = -1;
                for (size_t k = 0; k < groups.size(); k++) {
                    if (!near(groups[k], x, y) && !near(before[k], x, y))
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

census takecensus(const boundedboard &settled, long period)
{
    census result;
    // The cells live in any generation of the period, and their 8-connected pieces.
    boundedboard everlive = settled, now = settled;
    for (long g = 1; g < period; g++) {
        stepboard(now);
        for (size_t i = 0; i < now.words.size(); i++)
            everlive.words[i] |= now.words[i];
        everlive.top = std::min(everlive.top, now.top);
        everlive.bottom = std::max(everlive.bottom, now.bottom);
    }
    std::vector<int> piece(size_t(boardwidth) * boardheight, -1);
    std::vector<boundedboard> pieces; // each piece's cells at the settled generation
    std::vector<int> stack;
    for (int y = everlive.top; y < everlive.bottom; y++)
        for (int x = 0; x < boardwidth; x++) {
            if (!boardcell(everlive, x, y) || piece[size_t(y) * boardwidth + x] >= 0)
                continue;
            const int id = int(pieces.size());
            pieces.emplace_back();
            piece[size_t(y) * boardwidth + x] = id;
            stack.assign(1, y * boardwidth + x);
            while (!stack.empty()) {
                const int at = stack.back(), cx = at % boardwidth, cy = at / boardwidth;
                stack.pop_back();
                if (boardcell(settled, cx, cy))
                    setboardcell(pieces.back(), cx, cy);
                for (int v = std::max(0, cy - 1); v <= std::min(boardheight - 1, cy + 1); v++)
                    for (int u = std::max(0, cx - 1); u <= std::min(boardwidth - 1, cx + 1); u++)
                        if (boardcell(everlive, u, v) && piece[size_t(v) * boardwidth + u] < 0) {
                            piece[size_t(v) * boardwidth + u] = id;
                            stack.push_back(v * boardwidth + u);
                        }
            }
        }

    // Pieces evolved apart until they make the board's own generations, joined where they do not.
    std::vector<int> parent(pieces.size());
    std::iota(parent.begin(), parent.end(), 0);
    std::vector<int> roots;
    std::vector<boundedboard> groups;
    for (;;) {
        joinpieces(pieces, parent, &roots, &groups);
        if (!joinwhere(settled, period, groups, roots, parent))
            break;
    }

    // An object that would give birth past the edge is held by it; any other repeats alone on
    // the open plane as on the board, and its phases name it.
    for (const boundedboard &object : groups) {
        boundedboard b = object;
        bool held = false;
        std::vector<pattern> phases;
        for (long gen = 0; gen < period; gen++) {
            if ((held = bornoutside(b)))
                break;
            if (gen > 0 && sameboard(b, object)) // its own period, a divisor of the board's
                break;
            phases.push_back(boardcells(b));
            stepboard(b);
        }
        if (held) {
            result.edgecells += population(object);
            continue;
        }
        result.objects[canonicalapgcode(phases)]++;
    }
    return result;
}
