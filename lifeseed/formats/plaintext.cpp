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

// Whether the text is one of Golly's pictures of text rather than plaintext: its first line that is
// not blank does not begin with '!'. Golly reads '*', 'O' and 'o' in it as live; in plaintext only
// 'O', and the others, which Golly reads as dead there, are refused.
bool textpicture(const std::string &text)
{
    lines in(text);
    std::string_view line;
    while (in.next(&line))
        if (const size_t first = firstchar(line); first < line.size())
            return line[first] != '!';
    return false;
}

} // namespace

pattern parseplaintext(const std::string &text, const std::string &name, patternbound bound)
{
    const bool picture = textpicture(text);
    const auto live = [&](char c) { return c == 'O' || (picture && (c == '*' || c == 'o')); };
    // One pass checks the rows and measures them, a second draws them: no row is kept between.
    long width = 0, height = 0;
    eachrow(text, [&](long y, int number, std::string_view line, size_t first, size_t end) {
        for (size_t i = first; i < end; i++)
            if (line[i] != '.' && !live(line[i]))
                failat(name, number, i + 1,
                       "unexpected " + quoted(line[i]) +
                           (picture ? "; expected '.', or '*', 'O' or 'o' for a live cell"
                                    : "; expected '.' or 'O'"));
        if (end > first) {
            width = std::max(width, long(end - first));
            height = y + 1; // empty lines at the end are not part of the pattern
        }
    });
    pattern p = blankthatfits(width, height, name, bound);
    eachrow(text, [&](long y, int, std::string_view line, size_t first, size_t end) {
        for (size_t i = first; i < end && y < height; i++)
            p.cells[size_t(y) * width + (i - first)] = live(line[i]);
    });
    return p;
}
