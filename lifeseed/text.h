// SPDX-License-Identifier: MIT
// What every text format shares: its lines, whatever ends them, and how messages show its bytes.
#pragma once

#include <string>
#include <string_view>

#include "pattern.h"

// The text without the UTF-8 byte-order mark that some editors put at its start.
std::string_view skipbom(std::string_view text);

// Reads a text line by line. LF, CRLF and CR each end a line, in any mix, and the last line needs
// no end; a UTF-8 byte-order mark at the start is not part of the first line.
class lines
{
  public:
    explicit lines(std::string_view text);
    // The next line, without its end; false past the last one.
    bool next(std::string_view *line);
    int number = 0; // of the line next() gave last, from 1

  private:
    std::string_view text;
    size_t at = 0;
};

// A space or a tab.
bool blank(char c);

// Where a line's first character stands, past the blanks before it; the line's size when it has
// none.
size_t firstchar(std::string_view line);

// Reads the decimal digits at line[*at], moving *at past them; false when there are none. A value
// past limit reads as limit + 1.
bool number(std::string_view line, size_t *at, long limit, long *value);

// A character as an error message shows it: quoted when printable, else its code.
std::string quoted(char c);

// The start of some input as an error message shows it: at most 40 characters, those that are
// not printable as codes, and "..." where it is cut.
std::string excerpt(std::string_view s);

// Throws "name:line:column: why".
[[noreturn]] void failat(const std::string &name, int line, size_t column, const std::string &why);
