// SPDX-License-Identifier: MIT
// The RLE reader: "x = W, y = H[, rule = R]", then runs of b, o and $ up to !.
#include <algorithm>
#include <cctype>

#include "text.h"

namespace
{

// "key = " at the cursor, for the header line.
void key(cursor &c, const char *name)
{
    skipblanks(c);
    for (const char *k = name; *k; k++) {
        if (c.done() || std::tolower(static_cast<unsigned char>(c.peek())) != *k)
            c.fail(std::string("expected \"") + name +
                   " = \" in the header line \"x = WIDTH, y = HEIGHT\"");
        c.take();
    }
    skipblanks(c);
    if (c.done() || c.peek() != '=')
        c.fail(std::string("expected '=' after \"") + name + "\"");
    c.take();
    skipblanks(c);
}

} // namespace

pattern parserle(const std::string &text, const std::string &name)
{
    cursor c{text, name};
    // Comment lines ('#N' name, '#C' comment, and the like) and blank lines before the header.
    for (;;) {
        skipblanks(c);
        if (!c.done() && c.peek() == '#') {
            while (!c.done() && c.peek() != '\n')
                c.take();
        } else if (c.done() || c.peek() != '\n') {
            break;
        }
        if (!c.done())
            c.take();
    }

    const long most = 1 << 20;
    long width = 0, height = 0;
    key(c, "x");
    if (!number(c, most, &width))
        c.fail("expected the pattern's width after \"x = \"");
    skipblanks(c);
    if (c.done() || c.peek() != ',')
        c.fail("expected ',' after the width");
    c.take();
    key(c, "y");
    if (!number(c, most, &height))
        c.fail("expected the pattern's height after \"y = \"");
    skipblanks(c);
    if (!c.done() && c.peek() == ',') {
        c.take();
        key(c, "rule");
        const int line = c.line, column = c.column;
        std::string rule;
        while (!c.done() && c.peek() != '\n')
            rule += c.take();
        while (!rule.empty() && std::isspace(static_cast<unsigned char>(rule.back())))
            rule.pop_back();
        if (!conwayrule(rule))
            throw patternerror(name + ":" + std::to_string(line) + ":" + std::to_string(column) +
                               ": rule \"" + rule +
                               "\": this display runs only Conway's rule, B3/S23");
    }
    skipblanks(c);
    if (!c.done() && c.peek() != '\n')
        c.fail("expected the end of the header line");
    if (!c.done())
        c.take();
    if (width < 1 || height < 1)
        throw patternerror(name + ": the header gives no cells: x = " + std::to_string(width) +
                           ", y = " + std::to_string(height));
    if (const std::string why = toolarge(int(width), int(height)); !why.empty())
        throw patternerror(name + ": " + why);

    pattern p;
    p.width = int(width);
    p.height = int(height);
    p.cells.assign(size_t(width) * height, 0);
    long x = 0, y = 0, count = 0;
    bool counted = false;
    while (!c.done()) {
        const char ch = c.peek();
        if (std::isspace(static_cast<unsigned char>(ch))) {
            c.take(); // a count may be broken across lines, too
        } else if (std::isdigit(static_cast<unsigned char>(ch))) {
            count = count * 10 + (c.take() - '0');
            counted = true;
            if (count > most)
                c.fail("run count larger than " + std::to_string(most));
        } else if (ch == 'b' || ch == 'o') {
            const long n = counted ? count : 1;
            if (counted && n == 0)
                c.fail("a run count of 0");
            if (x + n > width)
                c.fail("row " + std::to_string(y + 1) +
                       " runs past the header's width, x = " + std::to_string(width));
            if (ch == 'o') {
                if (y >= height)
                    c.fail("cells below the header's height, y = " + std::to_string(height));
                std::fill_n(p.cells.begin() + y * width + x, n, 1);
            }
            x += n;
            count = 0;
            counted = false;
            c.take();
        } else if (ch == '$') {
            const long n = counted ? count : 1;
            if (counted && n == 0)
                c.fail("a run count of 0");
            y += n;
            x = 0;
            count = 0;
            counted = false;
            c.take();
        } else if (ch == '!') {
            if (counted)
                c.fail("expected 'b', 'o' or '$' after the run count");
            return p; // whatever follows is comment
        } else {
            c.fail("unexpected " + quoted(ch) + "; expected a run count, 'b', 'o', '$' or '!'");
        }
    }
    if (counted)
        c.fail("expected 'b', 'o' or '$' after the run count");
    return p; // no '!': the end of the file ends the pattern
}
