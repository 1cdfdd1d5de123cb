// SPDX-License-Identifier: MIT
// The plaintext reader: ! comment lines, then rows of . dead and O live.
#include <algorithm>
#include <vector>

#include "text.h"

pattern parseplaintext(const std::string &text, const std::string &name)
{
    std::vector<std::string> rows;
    size_t start = 0;
    for (int line = 1; start < text.size(); line++) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string row = text.substr(start, end - start);
        start = end + 1;
        while (!row.empty() && (row.back() == '\r' || row.back() == ' ' || row.back() == '\t'))
            row.pop_back();
        if (!row.empty() && row[0] == '!')
            continue;
        for (size_t i = 0; i < row.size(); i++)
            if (row[i] != '.' && row[i] != 'O')
                throw patternerror(name + ":" + std::to_string(line) + ":" + std::to_string(i + 1) +
                                   ": unexpected " + quoted(row[i]) + "; expected '.' or 'O'");
        rows.push_back(row);
    }
    while (!rows.empty() && rows.back().empty())
        rows.pop_back(); // blank lines at the end are not part of the pattern

    pattern p;
    p.height = int(rows.size());
    for (const std::string &row : rows)
        p.width = std::max(p.width, int(row.size()));
    if (p.width == 0)
        throw patternerror(name + ": no cells in the pattern");
    if (const std::string why = toolarge(p.width, p.height); !why.empty())
        throw patternerror(name + ": " + why);
    p.cells.assign(size_t(p.width) * p.height, 0);
    for (int y = 0; y < p.height; y++)
        for (size_t x = 0; x < rows[y].size(); x++)
            p.cells[size_t(y) * p.width + x] = rows[y][x] == 'O';
    return p;
}
