// SPDX-License-Identifier: MIT
// The Life 1.05 reader: "#P X Y" blocks of '.' and '*' rows, with '#' comment and rule lines.
#include "cellset.h"
#include "formats.h"

pattern parselife105(const std::string &text, const std::string &name, patternbound bound)
{
    lines in(text);
    // Search programs write the blocks with no "#Life 1.05" line before the first "#P".
    readheader(in, name, "#Life 1.05", "#P");
    cellset cells(bound);
    ruleinforce rule;
    long left = 0, y = 0; // where the next row starts; rows before any "#P" start at 0, 0
    // Past "#D" description, "#N" for Conway's rule, other comments, and blank lines, which are
    // no rows, as Golly reads them.
    std::string_view line;
    withrule(rule, name, [&] {
        while (cellline(in, name, &line, &rule, "#P", true)) {
            const size_t first = firstchar(line);
            linescan s{line, name, in.number, first};
            if (s.next('#')) {
                // "#P X Y"; as Golly reads it, a bare "#P" keeps the block where the rows before it
                // left it, and "#P X" moves only its column.
                s.at += 2;
                s.blanks();
                if (!s.done()) {
                    left = s.integer(farthest, true, "the block's column after \"#P\"");
                    s.blanks();
                }
                if (!s.done())
                    y = s.integer(farthest, true, "the block's row after its column");
                s.end("expected the end of the line after \"#P X Y\"");
                continue;
            }
            size_t end = line.size();
            while (blank(line[end - 1]))
                end--;
            for (; s.at < end; s.at++) {
                const char c = line[s.at];
                if (c == '*')
                    cells.add(left + long(s.at - first), y);
                else if (c != '.')
                    s.fail("unexpected " + quoted(c) + "; expected '.', '*' or a '#' line");
            }
            y++;
        }
    });
    return cells.crop(name);
}
