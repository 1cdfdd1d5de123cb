// SPDX-License-Identifier: MIT
// The report: what life will do with a seed, how it settles and what it leaves, the objects named
// by the collection where it has them.
#include "report.h"

#include <dirent.h>

#include <algorithm>
#include <vector>

#include "census.h"
#include "collection.h"
#include "input.h"
#include "readpattern.h"
#include "text.h"

namespace
{

long livecount(const pattern &p)
{
    return std::count(p.cells.begin(), p.cells.end(), 1);
}

// Whether a pattern file's first '#C' line, among the comments before its cells, begins with
// kind.
bool kindis(const std::string &text, const std::string &kind)
{
    // The first '#C' line decides alone: a kind named on a later one is not seen. Blank lines are
    // passed over, and the first line that is neither blank nor a comment ends the search with
    // false.
    lines in(text);
    std::string_view line;
    while (in.next(&line)) {
        const std::string_view s = line.substr(firstchar(line));
        if (s.empty())
            continue;
        if (s[0] != '#')
            return false;
        if (s.size() >= 2 && (s[1] == 'C' || s[1] == 'c')) {
            const std::string_view c = s.substr(2 + firstchar(s.substr(2)));
            // A prefix is enough, so a comment that goes on after "still life" still matches; case
            // must agree.
            return c.substr(0, kind.size()) == kind;
        }
    }
    return false;
}

} // namespace

std::map<std::string, std::string> collectioncodes(const std::string &folder)
{
    std::map<std::string, std::string> codes;
    if (folder.empty())
        return codes;
    DIR *dir = opendir(folder.c_str());
    // A folder that cannot be opened gives an empty map, and the report then shows bare apgcodes.
    if (!dir)
        return codes;
    std::vector<std::string> names;
    while (const dirent *d = readdir(dir)) {
        const std::string name = d->d_name;
        // "block.rle" is kept as "block"; a file called just ".rle" has no name to give and is
        // passed over.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".rle") == 0)
            names.push_back(name.substr(0, name.size() - 4));
    }
    closedir(dir);
    // readdir promises no order, so sorting is what makes the name kept for a shared code the same
    // on every run.
    std::sort(names.begin(), names.end());
    for (const std::string &name : names) {
        const std::string path = collectionfile(name, folder);
        if (path.empty())
            continue;
        try {
            const std::string text = readinput(path);
            if (!kindis(text, "still life") && !kindis(text, "oscillator"))
                continue;
            const pattern p = parsepattern(text, name);
            const recurrence r = recur(p, name);
            // Only what comes back in place is named here; a pattern that returns shifted is
            // dropped even if its comment calls it an oscillator.
            if (r.period < 1 || r.dx || r.dy)
                continue;
            // Exactly one period of phases, since canonicalapgcode takes the period in its prefix
            // from their number: two phases give "xp2_". Where each phase lies is not kept, as the
            // code is made from its live box alone.
            std::vector<pattern> phases;
            for (long k = 0; k < r.period; k++) {
                long left, top;
                phases.push_back(evolve(p, k, name, &left, &top));
            }
            codes.emplace(canonicalapgcode(phases), name); // the first name, of two for one
        } catch (const patternerror &) {
            // A file of the collection that cannot be read names nothing.
        }
    }
    return codes;
}

std::string report(const pattern &seed, const std::string &shown,
                   const std::map<std::string, std::string> &names, long limit)
{
    const std::string board = std::to_string(boardwidth) + " x " + std::to_string(boardheight);
    std::string out =
        shown + ": " + many(livecount(seed), "live cell") + " on the " + board + " board\n";
    pattern end;
    const settling s = settle(seed, limit, &end);
    const long cells = livecount(end);
    if (!s.settled())
        return out + "has not settled by generation " + std::to_string(limit) + ", with " +
               many(cells, "live cell") + "\n";
    // An empty board counts as settled too, so this comes before the wording about a period.
    if (cells == 0)
        return out + "dies out at generation " + std::to_string(s.mu) + "\n";
    out += "settles at generation " + std::to_string(s.mu) + " into period " +
           std::to_string(s.period) + ", with " + many(cells, "live cell");
    // The census steps end through s.period generations, so the two must come from the same settle
    // call.
    const census c = takecensus(end, s.period);
    if (!c.told)
        return out + "; what they are is not told: " + many(c.pieces, "piece") +
               " over a period of " + std::to_string(s.period) +
               " are more than lifeseed's census follows\n";
    out += ", leaving:\n";
    std::vector<std::pair<long, std::string>> lines;
    for (const auto &[code, count] : c.objects) {
        // A block's code is "xs4_33": 4 live cells, two columns of value 3. A code without an
        // entry is printed as it is.
        const auto named = names.find(code);
        lines.emplace_back(count, named == names.end() ? code : named->second);
    }
    // Most first, then by name.
    std::sort(lines.begin(), lines.end(), [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    // Added after the sort, so it stays last however large its count, which is of cells and not of
    // objects.
    if (c.edgecells > 0)
        lines.emplace_back(c.edgecells, "cells held by the edge");
    // Counts are right-aligned to the longest: with 12 and 3 the width is 2, and 3 gets one more
    // space before it.
    size_t width = 0;
    for (const auto &line : lines)
        width = std::max(width, std::to_string(line.first).size());
    for (const auto &[count, name] : lines) {
        const std::string n = std::to_string(count);
        out += "    " + std::string(width - n.size(), ' ') + n + "  " + name + "\n";
    }
    return out;
}
