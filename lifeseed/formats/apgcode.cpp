// SPDX-License-Identifier: MIT
// The apgcode reader: the extended Wechsler format of a still life, oscillator or spaceship.
#include <cctype>

#include "cellset.h"
#include "formats.h"

namespace
{

// The largest population or period read: far beyond any object.
constexpr long largest = 99999999999999999;

bool kindletter(char c)
{
    // Lower case only: apgcodelike folds case before it calls this, while parseapgcode passes the
    // character as it stands.
    return c == 's' || c == 'p' || c == 'q';
}

// The value of a column character, '0'-'9' then 'a' on, or -1.
int digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    // Runs on to 'z', 35, because the count after 'y' may be any of these; a column of cells must
    // be below 32, so at most 'v'.
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    return -1;
}

} // namespace

bool apgcodelike(const std::string &name)
{
    // Indexes name unchecked, so the size test must stay first in the && chain below.
    const auto lower = [&](size_t at) {
        return char(std::tolower(static_cast<unsigned char>(name[at])));
    };
    return name.size() >= 3 && lower(0) == 'x' && kindletter(lower(1)) &&
           (std::isdigit(static_cast<unsigned char>(name[2])) || name[2] == '_');
}

pattern parseapgcode(const std::string &code, apgclaim *claim)
{
    const std::string shown = "apgcode " + excerpt(code); // a long code is cut short
    // Takes an index from 0 and reports it from 1; at may equal code.size() when a character is
    // lacking. It always throws, so the code after a call can rely on the test before it.
    const auto fail = [&](size_t at, const std::string &why) {
        throw patternerror(shown + ", character " + std::to_string(at + 1) + ": " + why);
    };
    if (code.size() < 2 || code[0] != 'x' || !kindletter(code[1])) {
        // The first wrong character: "xS" is reported at 'S', "Xs" at 'X'.
        const size_t at = !code.empty() && code[0] == 'x' ? 1 : 0;
        if (at < code.size() && std::isupper(static_cast<unsigned char>(code[at])))
            fail(at, "unexpected " + quoted(code[at]) +
                         "; an apgcode begins \"xs\", \"xp\" or \"xq\", in lower case");
        fail(0, "expected \"xs\", \"xp\" or \"xq\", the population or period, and '_'");
    }
    const std::string what = code[1] == 's' ? "population" : "period";
    size_t end = 2;
    long claimed;
    if (!number(code, &end, largest, &claimed))
        fail(2, "expected the " + what + ", in digits");
    if (claimed > largest)
        fail(2, "the " + what + " is too large: more than " + std::to_string(largest));
    if (claimed == 0)
        fail(2, "a " + what + " of 0");
    if (end == code.size() || code[end] != '_')
        fail(end, "expected '_' after the " + what);
    const size_t start = end + 1;
    if (start == code.size())
        fail(start, "expected the cells after '_'");
    cellset cells;
    long x = 0, y = 0; // the next column, and the top row of the strip of five
    for (size_t at = start; at < code.size(); at++) {
        const char c = code[at];
        const int v = digit(c);
        if (c == 'w' || c == 'x') {
            x += c == 'w' ? 2 : 3; // empty columns
        } else if (c == 'y') {
            // The character after 'y' is a count, even when it is a letter with its own meaning:
            // "y0" skips 4 columns and "yz" 39, with no new strip. The at++ below keeps it from
            // being read again.
            const int n = at + 1 < code.size() ? digit(code[at + 1]) : -1;
            if (n < 0)
                fail(at + 1, "expected '0'-'9' or 'a'-'z' after 'y', for 4 to 39 empty columns");
            x += 4 + n;
            at++;
        } else if (c == 'z') {
            x = 0;
            y += 5;
        } else if (v >= 0 && v < 32) {
            // The lowest bit is the top row: '3' sets rows 0 and 1, 'o' (24) rows 3 and 4. So
            // "xs4_33" gives a 2 x 2 block.
            for (int row = 0; row < 5; row++)
                if (v >> row & 1)
                    cells.add(x, y + row);
            x++;
        } else {
            fail(at, "unexpected " + quoted(c) +
                         "; expected a column '0'-'9' or 'a'-'v', 'w', 'x', 'y' or 'z'");
        }
    }
    // The box starts at the first live column and row, so empty margins in the code vanish. With
    // no cell added, as in "xs4_0", crop returns an empty pattern, which the next test refuses.
    pattern p = cells.crop(shown);
    if (p.cells.empty())
        throw patternerror(shown + ": no live cell");
    // Written last, so a code that is refused leaves *claim as it was.
    if (claim) {
        claim->kind = code[1];
        claim->number = claimed;
    }
    return p;
}
