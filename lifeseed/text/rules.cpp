// SPDX-License-Identifier: MIT
// Life rules as the text formats write them: whether one is Conway's on this board, and if not why.
#include <algorithm>
#include <cctype>
#include <set>

#include "text.h"

namespace
{

std::set<int> digits(const std::string &s)
{
    std::set<int> out;
    for (char ch : s)
        out.insert(ch - '0');
    return out;
}

// One side of a bounded grid, as in "30", "30*" or "30+5": its size, 0 for an infinite one, then
// an optional twist and shift; plain when it has neither.
bool gridside(const std::string &s, size_t *at, long *size, bool *plain)
{
    const long most = 2000000000; // as large as a bounded grid can be
    if (!number(s, at, most, size) || *size > most)
        return false;
    if (*at < s.size() && s[*at] == '*') {
        *plain = false;
        ++*at;
    }
    if (*at < s.size() && (s[*at] == '+' || s[*at] == '-')) {
        long shift;
        ++*at;
        if (!number(s, at, most, &shift))
            return false;
        *plain = false;
    }
    return true;
}

// A bounded grid, from a rule's suffix (the part after ':') such as "T30,20", "K30*+1,20" or "S30".
struct grid {
    char letter = 0;            // 'P', 'T', 'K', 'C' or 'S'
    const char *kind = nullptr; // "plane", "torus" and so on
    long width = 0, height = 0; // 0 for an infinite side
    bool plain = true;          // no twist, no shift
};

// False when the suffix is no bounded grid. One side given is both, a square, as Golly reads it.
bool readgrid(const std::string &suffix, grid *g)
{
    const char *kinds[][2] = {{"P", "plane"},
                              {"T", "torus"},
                              {"K", "Klein bottle"},
                              {"C", "cross-surface"},
                              {"S", "sphere"}};
    const char kind =
        char(std::toupper(static_cast<unsigned char>(suffix.empty() ? 0 : suffix[0])));
    for (const auto &k : kinds)
        if (kind == k[0][0])
            g->kind = k[1];
    g->letter = kind;
    size_t at = 1;
    if (!g->kind || !gridside(suffix, &at, &g->width, &g->plain))
        return false;
    g->height = g->width;
    if (kind != 'S' && at < suffix.size() &&
        (suffix[at++] != ',' || !gridside(suffix, &at, &g->height, &g->plain)))
        return false;
    if (kind == 'T' && (g->width == 0) != (g->height == 0))
        g->kind = "tube";
    // Only a torus or a Klein bottle may twist or shift its edges.
    return at == suffix.size() && (g->plain || kind == 'T' || kind == 'K');
}

// "a 72 x 48 torus", "an 80 x 48 torus", "an infinite x 20 tube".
std::string gridname(const grid &g)
{
    const auto side = [](long n) { return n == 0 ? std::string("infinite") : std::to_string(n); };
    const std::string w = side(g.width);
    const bool an =
        w[0] == '8' || w[0] == 'i' ||
        ((w.compare(0, 2, "11") == 0 || w.compare(0, 2, "18") == 0) && w.size() % 3 == 2);
    return (an ? "an " : "a ") + w + " x " + side(g.height) + " " + g.kind;
}

} // namespace

bool conwayrule(const std::string &rule)
{
    std::string r;
    for (char ch : rule)
        r += char(std::tolower(static_cast<unsigned char>(ch)));
    // Two halves: either side of the slash, or without one ("b3s23", as Catagolue writes rules)
    // from the second letter on.
    std::string first, second;
    if (const size_t slash = r.find('/'); slash != std::string::npos) {
        first = r.substr(0, slash);
        second = r.substr(slash + 1);
    } else if (!r.empty() && (r[0] == 'b' || r[0] == 's')) {
        const size_t split = r.find(r[0] == 'b' ? 's' : 'b');
        if (split == std::string::npos)
            return false;
        first = r.substr(0, split);
        second = r.substr(split);
    } else {
        return false;
    }
    std::string birth, survival;
    if (!first.empty() && (first[0] == 'b' || first[0] == 's')) {
        if (second.empty() || second[0] == first[0] || (second[0] != 'b' && second[0] != 's'))
            return false;
        if (first[0] == 's')
            std::swap(first, second);
        birth = first.substr(1);
        survival = second.substr(1);
    } else {
        survival = first; // S/B notation
        birth = second;
    }
    const auto isdigits = [](const std::string &s) {
        return std::all_of(s.begin(), s.end(), [](char ch) { return ch >= '0' && ch <= '8'; });
    };
    return isdigits(birth) && isdigits(survival) && digits(birth) == std::set<int>{3} &&
           digits(survival) == std::set<int>{2, 3};
}

std::string ruleproblem(std::string_view rule)
{
    const std::string shown = "rule \"" + excerpt(rule) + "\": ";
    const std::string other = shown + "this display runs only Conway's rule, B3/S23";
    if (rule.size() > 64)
        return other; // far longer than any way of writing Conway's rule on this board
    const std::string r(rule);
    if (r.empty())
        return ""; // no rule means Conway's
    const size_t colon = r.find(':');
    if (!conwayrule(r.substr(0, colon)))
        return other;
    if (colon == std::string::npos || colon + 1 == r.size())
        return ""; // no suffix, or an empty one: the unbounded plane
    const std::string suffix = r.substr(colon + 1);
    grid g;
    if (!readgrid(suffix, &g))
        return shown + "\":" + excerpt(suffix) + "\" names no bounded grid";
    const bool unbounded = g.width == 0 && g.height == 0 && g.plain;
    const bool board = g.width == boardwidth && g.height == boardheight;
    // An unbounded plane or torus is the plane itself, which Golly reads as no bounded grid at all;
    // a plane of the board's size has dead cells all round it, as the board does.
    if ((g.letter == 'P' || g.letter == 'T') && unbounded)
        return "";
    if (g.letter == 'P' && board)
        return "";
    return shown + gridname(g) + " is not this " + std::to_string(boardwidth) + " x " +
           std::to_string(boardheight) + " board";
}
