// SPDX-License-Identifier: MIT
// The Life 1.06 reader: one "X Y" pair of a live cell a line.
#include "cellset.h"
#include "text.h"

pattern parselife106(const std::string &text, const std::string &name)
{
    lines l{text, name};
    l.header("#Life 1.06");
    cellset cells;
    while (l.content()) {
        const std::string_view s = l.line;
        size_t at = 0;
        const long x = l.integer(&at, farthest, true, "a cell's column, or a '#' line");
        const size_t gap = at;
        l.skipblanks(&at);
        if (at == gap && at < s.size())
            l.fail(at, "expected a blank between the cell's column and row");
        const long y = l.integer(&at, farthest, true, "the cell's row after its column");
        l.skipblanks(&at);
        if (at != s.size())
            l.fail(at, "expected the end of the line after \"X Y\"");
        cells.add(x, y);
    }
    return cells.crop(name);
}
