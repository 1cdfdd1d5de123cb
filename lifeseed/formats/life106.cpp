// SPDX-License-Identifier: MIT
// The Life 1.06 reader: one "X Y" pair of a live cell a line.
#include "cellset.h"
#include "formats.h"

pattern parselife106(const std::string &text, const std::string &name, patternbound bound)
{
    lines in(text);
    readheader(in, name, "#Life 1.06");
    cellset cells(bound);
    ruleinforce rule;
    std::string_view line;
    withrule(rule, name, [&] {
        while (cellline(in, name, &line, &rule, {}, true)) {
            linescan s{line, name, in.number, firstchar(line)};
            // Golly reads a cell from a line that begins with a digit or '-', and none from one
            // that begins with '+'.
            if (s.next('+'))
                s.fail("a '+' before the cell's column, a line Golly reads no cell from");
            const long x = s.integer(farthest, true, "a cell's column, or a '#' line");
            s.gap("expected a blank between the cell's column and row");
            const long y = s.integer(farthest, true, "the cell's row after its column");
            s.end("expected the end of the line after \"X Y\"");
            cells.add(x, y);
        }
    });
    return cells.crop(name);
}
