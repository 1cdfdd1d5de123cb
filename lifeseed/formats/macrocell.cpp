// SPDX-License-Identifier: MIT
// The macrocell reader: a quadtree of 8 x 8 leaves and nodes, its live cells' box found first.
#include <cctype>
#include <climits>
#include <vector>

#include "cellset.h"
#include "formats.h"
#include "input.h"

namespace
{

// A node as the tree keeps it: whether it is a leaf, whether it has no live cell, and the offset
// of its line in the text (a leaf) or its place among the inner nodes.
constexpr uint32_t leafbit = 1u << 31, emptybit = 1u << 30, indexbits = emptybit - 1;

struct inner {
    uint32_t level;
    uint32_t child[4]; // north-west, north-east, south-west, south-east; 0 for no live cell
};

// What a node's line must hold before and as each child, for messages.
const char *const beforechild[] = {
    "expected a blank before the north-west child", "expected a blank before the north-east child",
    "expected a blank before the south-west child", "expected a blank before the south-east child"};
const char *const childwhat[] = {"the node's north-west child", "the node's north-east child",
                                 "the node's south-west child", "the node's south-east child"};

// The cells of the leaf at the start of s, bit 8 * row + column, and where it stops: at the
// first character that is not '.', '*' or '$', or, with why set, where it holds too much.
struct leaf {
    uint64_t cells = 0;
    size_t stop = 0;
    const char *why = nullptr;
};

leaf readleaf(std::string_view s)
{
    leaf f;
    int x = 0, y = 0;
    for (; f.stop < s.size(); f.stop++) {
        const char c = s[f.stop];
        if (c == '$') {
            if (y == 8)
                return f.why = "a leaf of more than 8 rows", f;
            y++;
            x = 0;
        } else if (c == '.' || c == '*') {
            if (y == 8)
                return f.why = "a leaf of more than 8 rows", f;
            if (x == 8)
                return f.why = "a leaf row of more than 8 cells", f;
            if (c == '*')
                f.cells |= uint64_t(1) << (8 * y + x);
            x++;
        } else {
            break;
        }
    }
    return f;
}

// A place in the tree at one level: a node and its column and row in nodes of that level.
struct place {
    uint32_t node;
    long x, y;
};

// "more than 1025 columns": what live cells in nodes of side 2^level, k apart, show of a size;
// at high levels, a power of two.
std::string morethan(long k, uint32_t level, const char *what)
{
    if (level < 40)
        return "more than " + std::to_string((k - 1) * (long(1) << level) + 1) + " " + what;
    long times = k - 1;
    for (; times % 2 == 0; times /= 2)
        level++;
    return "more than " + (times == 1 ? "" : std::to_string(times) + " x ") + "2^" +
           std::to_string(level) + " " + what;
}

// The tree as the file holds it: every node, the leaves by their lines' offsets in the text.
struct tree {
    std::vector<uint32_t> nodes{emptybit}; // node 0 stands for any square without a live cell
    std::vector<inner> inners;
};

// Reads a leaf's line, "." "*" and "$" from s.at, into t.
void readleafline(linescan &s, std::string_view text, tree *t)
{
    const size_t start = s.at;
    const leaf f = readleaf(s.text.substr(start));
    s.at = start + f.stop;
    if (f.why)
        s.fail(f.why);
    s.blanks();
    if (!s.done())
        s.fail("unexpected " + quoted(s.text[s.at]) + " in a leaf; expected '.', '*' or '$'");
    t->nodes.push_back(leafbit | (f.cells ? 0 : emptybit) |
                       uint32_t(s.text.data() + start - text.data()));
}

// Reads a node's line, "LEVEL NW NE SW SE" from s.at, into t: its children defined before it, one
// level below it.
void readnodeline(linescan &s, tree *t)
{
    inner n{};
    n.level = uint32_t(s.integer(INT_MAX, false, "a node's level"));
    if (n.level < 4) {
        s.at = firstchar(s.text);
        s.fail("a node of level " + std::to_string(n.level) +
               "; nodes above the 8 x 8 leaves (level 3) are of level 4 or more");
    }
    bool empty = true;
    for (int q = 0; q < 4; q++) {
        s.gap(beforechild[q]);
        const size_t here = s.at;
        const long child = s.integer(INT_MAX, false, childwhat[q]);
        const auto refuse = [&](const std::string &why) {
            s.at = here;
            s.fail(why);
        };
        if (size_t(child) >= t->nodes.size())
            refuse("node " + std::to_string(child) +
                   " is not defined before this line, as a child must be");
        const uint32_t ref = t->nodes[size_t(child)];
        const uint32_t level = child == 0      ? n.level - 1
                               : ref & leafbit ? 3
                                               : t->inners[ref & indexbits].level;
        if (level != n.level - 1)
            refuse("node " + std::to_string(child) + " is of level " + std::to_string(level) +
                   ", not " + std::to_string(n.level - 1) + " as the child of a level " +
                   std::to_string(n.level) + " node must be");
        n.child[q] = uint32_t(child);
        empty = empty && (ref & emptybit);
    }
    s.end("expected the end of the line after the node's four children");
    t->nodes.push_back((empty ? emptybit : 0) | uint32_t(t->inners.size()));
    t->inners.push_back(n);
}

// The whole tree of a macrocell file, its rule Conway's, its root a node above the leaves.
tree readtree(const std::string &text, const std::string &name)
{
    if (text.size() > maxinput) // a leaf's offset must fit beside its two flags
        throw patternerror(name + ": larger than " + mebibytes(maxinput) +
                           ", too large for a pattern");
    lines in(text);
    readheader(in, name, "[M2]");
    tree t;
    // A node takes a line of two bytes or more, an inner one ten or more: no growth, no copy.
    t.nodes.reserve(text.size() / 2 + 2);
    t.inners.reserve(text.size() / 10 + 1);
    ruleinforce rule; // "#R"; "#G" generation, "#C" comments and the like are skipped
    std::string_view line;
    withrule(rule, name, [&] {
        while (cellline(in, name, &line, &rule)) {
            linescan s{line, name, in.number, firstchar(line)};
            const char first = line[s.at];
            if (first == '.' || first == '*' || first == '$')
                readleafline(s, text, &t);
            else if (std::isdigit(static_cast<unsigned char>(first)))
                readnodeline(s, &t);
            else
                s.fail("unexpected " + quoted(first) +
                       "; expected a leaf of '.', '*' and '$', a node \"LEVEL NW NE SW SE\" or a "
                       "'#' line");
        }
    });
    if (t.nodes.size() == 1)
        throw patternerror(name + ": no tree: the file ends before its first node");
    // The root places the pattern by its children (the south-east one's corner is at 0, 1); Golly
    // reads a leaf alone as no cells, so one is refused rather than drawn otherwise.
    if (t.nodes.back() & leafbit)
        throw patternerror(name + ": the last node, the tree's root, is a leaf, not a node of "
                                  "level 4 or more");
    return t;
}

// The places of the leaves with live cells, in leaves from the top-left one of their box. Down
// from the root, level by level, only the places of nodes with live cells are kept. Their span
// bounds the pattern's size long before the leaves, so a pattern far larger than the board is
// refused after a few levels; at the leaves there are at most some 81 x 61 places.
std::vector<place> liveleaves(const tree &t, const std::string &name, const patternbound &bound)
{
    const uint32_t root = uint32_t(t.nodes.size() - 1);
    std::vector<place> now, below;
    if (!(t.nodes[root] & emptybit))
        now.push_back({root, 0, 0});
    uint32_t level = t.inners[t.nodes[root] & indexbits].level;
    for (; level > 3 && !now.empty(); level--) {
        below.clear();
        long right = 0, bottom = 0, left = LONG_MAX, top = LONG_MAX;
        for (const place &p : now) {
            const inner &n = t.inners[t.nodes[p.node] & indexbits];
            for (int q = 0; q < 4; q++) {
                if (t.nodes[n.child[q]] & emptybit)
                    continue;
                const place c{n.child[q], 2 * p.x + (q & 1), 2 * p.y + (q >> 1)};
                below.push_back(c);
                left = std::min(left, c.x);
                top = std::min(top, c.y);
                right = std::max(right, c.x);
                bottom = std::max(bottom, c.y);
            }
        }
        for (place &p : below) {
            p.x -= left;
            p.y -= top;
        }
        right -= left;
        bottom -= top;
        // Live cells in nodes k apart span at least k - 1 nodes and 2 cells. Up to twice the
        // board's size the leaves are reached and the message gives the exact size.
        const auto beyond = [&](long k, long most) {
            return k >= 2 && (level - 1 >= 20 || (k - 1) * (long(1) << (level - 1)) + 2 > most);
        };
        const bool wide = beyond(right, 2 * bound.width), tall = beyond(bottom, 2 * bound.height);
        if (wide || tall) {
            std::string why;
            if (wide)
                why = morethan(right, level - 1, "columns");
            if (tall)
                why += (wide ? " and " : "") + morethan(bottom, level - 1, "rows");
            const bool board = bound.width == boardwidth && bound.height == boardheight;
            throw patternerror(name + ": the pattern does not fit the " +
                               std::to_string(bound.width) + " x " + std::to_string(bound.height) +
                               (board ? " board" : " that :clip reads at most") +
                               ": its live cells span " + why);
        }
        now.swap(below);
    }
    return now;
}

} // namespace

pattern parsemacrocell(const std::string &text, const std::string &name, patternbound bound)
{
    const tree t = readtree(text, name);
    cellset cells(bound);
    for (const place &p : liveleaves(t, name, bound)) {
        const uint64_t bits =
            readleaf(std::string_view(text).substr(t.nodes[p.node] & indexbits)).cells;
        for (int i = 0; i < 64; i++)
            if (bits >> i & 1)
                cells.add(8 * p.x + i % 8, 8 * p.y + i / 8);
    }
    return cells.crop(name);
}
