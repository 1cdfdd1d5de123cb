// SPDX-License-Identifier: MIT
// Helpers the text formats share: a cursor that knows its line and column, lines, and quoting.
#pragma once

#include <string>
#include <string_view>

#include "pattern.h"

// A character as an error message shows it: quoted when printable, else its code.
std::string quoted(char c);

// Walks a text character by character, knowing the line and column of each.
struct cursor {
    const std::string &text;
    const std::string &name;
    size_t at = 0;
    int line = 1, column = 1;

    bool done() const
    {
        return at >= text.size();
    }
    char peek() const
    {
        return text[at];
    }
    char take()
    {
        const char c = text[at++];
        if (c == '\n') {
            line++;
            column = 1;
        } else {
            column++;
        }
        return c;
    }
    [[noreturn]] void fail(const std::string &why) const
    {
        throw patternerror(name + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " +
                           why);
    }
};

// Skips blanks (spaces, tabs, carriage returns) within a line.
void skipblanks(cursor &c);

// A decimal number of at most limit; nothing read when there is no digit.
bool number(cursor &c, long limit, long *value);

// Where a text's content begins: past a UTF-8 byte-order mark, blank lines and blanks.
size_t textstart(const std::string &text);

// The lines of a text one at a time, each without its end (LF, CRLF or CR, in any mix) and the
// blanks around it; a UTF-8 byte-order mark before the first is skipped.
struct lines {
    lines(const std::string &text, const std::string &name) : text(text), name(name) {}
    const std::string &text;
    const std::string &name;
    std::string_view line; // the line last read
    size_t start = 0;      // where it starts in text
    int number = 0;        // its number, from 1
    size_t indent = 0;     // the blanks skipped before it

    bool next();
    // Reads the next line that holds cells: past blank lines and '#' lines, refusing a "#R" rule
    // other than Conway's; lines that begin with keep are '#' lines that hold cells too.
    bool content(std::string_view keep = {});
    // Reads the first line that is not blank, and fails unless it begins with header.
    void header(std::string_view header);
    // Fails naming the line and the column of line[at].
    [[noreturn]] void fail(size_t at, const std::string &why) const;
    void skipblanks(size_t *at) const;
    // A decimal number at line[*at] of at most limit, signed when sign is set, moving *at past it;
    // without one, fails saying it expected what.
    long integer(size_t *at, long limit, bool sign, const std::string &what) const;
    // Refuses a rule other than Conway's, the rest of the line from line[at].
    void rule(size_t at) const;

  private:
    size_t ahead = 0; // where the line after it starts
};
