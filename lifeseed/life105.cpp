// SPDX-License-Identifier: MIT
// The Life 1.05 reader: "#P X Y" blocks of '.' and '*' rows, with '#' comment and rule lines.
#include "cellset.h"
#include "text.h"

pattern parselife105(const std::string &text, const std::string &name)
{
    lines l{text, name};
    l.header("#Life 1.05");
    cellset cells;
    long left = 0, y = 0; // where the next row starts; rows before any "#P" start at 0, 0
    // Past "#D" description, "#N" for Conway's rule, other comments, and blank lines, which are
    // no rows, as Golly reads them.
    while (l.content("#P")) {
        const std::string_view s = l.line;
        if (s[0] == '#') {
            size_t at = 2;
            l.skipblanks(&at);
            left = l.integer(&at, farthest, true, "the block's column after \"#P\"");
            l.skipblanks(&at);
            y = l.integer(&at, farthest, true, "the block's row after its column");
            l.skipblanks(&at);
            if (at != s.size())
                l.fail(at, "expected the end of the line after \"#P X Y\"");
            continue;
        }
        for (size_t x = 0; x < s.size(); x++) {
            if (s[x] == '*')
                cells.add(left + long(x), y);
            else if (s[x] != '.')
                l.fail(x, "unexpected " + quoted(s[x]) + "; expected '.', '*' or a '#' line");
        }
        y++;
    }
    return cells.crop(name);
}
