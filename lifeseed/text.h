// SPDX-License-Identifier: MIT
// Helpers the text formats share: a cursor that knows its line and column, and quoting.
#pragma once

#include <string>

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
