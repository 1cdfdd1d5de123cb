// SPDX-License-Identifier: MIT
// The plaintext reader: ! comment lines, then rows of . dead and O live.
#include <algorithm>

#include "formats.h"

namespace
{

// Calls row(y, number, line, first, end) for each row of cells, y from 0 and number its line's,
// with line[first, end) the row without the blanks around it; comment lines are no rows.
template <class each> void eachrow(const std::string &text, each row)
{
    lines in(text);
    std::string_view line;
    for (long y = 0; in.next(&line);) {
        const size_t first = firstchar(line);
        if (first < line.size() && line[first] == '!')
            continue;
        size_t end = line.size();
        while (end > first && blank(line[end - 1]))
            end--;
        row(y++, in.number, line, first, end);
    }
}

} // namespace

pattern parseplaintext(const std::string &text, const std::string &name, patternbound bound)
{
    // One pass checks the rows and measures them, a second draws them: no row is kept between.
    long width = 0, height = 0;
    eachrow(text, [&](long y, int number, std::string_view line, size_t first, size_t end) {
        for (size_t i = first; i < end; i++)
            if (line[i] != '.' && line[i] != 'O')
                failat(name, number, i + 1,
                       "unexpected " + quoted(line[i]) + "; expected '.' or 'O'");
        if (end > first) {
            width = std::max(width, long(end - first));
            height = y + 1; // empty lines at the end are not part of the pattern
        }
    });
    pattern p = blankthatfits(width, height, name, bound);
    eachrow(text, [&](long y, int, std::string_view line, size_t first, size_t end) {
        for (size_t i = first; i < end && y < height; i++)
            p.cells[size_t(y) * width + (i - first)] = line[i] == 'O';
    });
    return p;
}
