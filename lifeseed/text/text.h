// SPDX-License-Identifier: MIT
// What every text format shares: its lines, whatever ends them, their numbers and rules, and how
// messages show its bytes.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "board.h"

// What lifeseed's readers throw: a message that says where (name:line:column) and why.
struct patternerror : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// True when rule, in B/S ("B3/S23", "B3S23") or S/B ("23/3") notation and in any case, is
// Conway's.
bool conwayrule(const std::string &rule);

// Empty when rule is Conway's on this board: B3/S23 in a notation conwayrule takes, unbounded
// (no suffix, ":", ":P0,0" or ":T0,0") or bounded to exactly the board (":P320,240"), or no rule
// at all. Else why not, for a message: another rule, or another universe such as a torus.
std::string ruleproblem(std::string_view rule);

// The rule that a file's rule lines leave in force: each one read replaces the one before it, as
// Golly reads them, so only the last one counts.
struct ruleinforce {
    std::string why; // ruleproblem of the rule in force; empty for Conway's
    int line = 0;    // where that rule stands, for the message
    size_t column = 0;
    // Fails, naming name and the rule's place, unless the rule in force is Conway's on this board.
    void check(const std::string &name) const;
};

// Runs pass, a reader's pass over its lines, which keeps inforce; then the rule in force must be
// Conway's. Should the pass fail, a rule in force that is not Conway's is the message instead: a
// file written for another rule is refused for its rule, malformed as a Life pattern or not.
template <class body> void withrule(const ruleinforce &inforce, const std::string &name, body pass)
{
    try {
        pass();
    } catch (const patternerror &) {
        inforce.check(name);
        throw;
    }
    inforce.check(name);
}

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
// past limit, however many digits it has, reads as limit + 1. limit is from 0 to LONG_MAX - 1.
bool number(std::string_view line, size_t *at, long limit, long *value);

// A character as an error message shows it: quoted when printable, else its code.
std::string quoted(char c);

// The start of some input as an error message shows it: at most 40 bytes, printable ASCII and
// valid UTF-8 as they are, control characters and bytes of invalid UTF-8 as codes, and "..."
// where it is cut.
std::string excerpt(std::string_view s);

// A path as an error message shows it: whole up to 64 bytes, else its start and its end, where the
// file's own name is, with "…" between; valid UTF-8 as it is, control characters and bytes of
// invalid UTF-8 as codes.
std::string shownpath(std::string_view s);

// "1 row", "2 rows".
std::string many(long n, const char *what);

// Adds a reason to a list of them joined by " and ".
void also(std::string &why, const std::string &reason);

// Throws "name:line:column: why".
[[noreturn]] void failat(const std::string &name, int line, size_t column, const std::string &why);

// One line read left to right, knowing where it stands for messages.
struct linescan {
    std::string_view text; // the line, without its end
    const std::string &name;
    int line;      // its number, from 1
    size_t at = 0; // the next character

    // Fails naming the column of text[at].
    [[noreturn]] void fail(const std::string &why) const;
    bool done() const
    {
        return at >= text.size();
    }
    // Whether the next character is c.
    bool next(char c) const
    {
        return at < text.size() && text[at] == c;
    }
    void blanks();
    // Past the blanks that part two fields; fails with why when there are none but the line
    // goes on.
    void gap(std::string_view why);
    // Past the blanks at the end; fails with why when anything else follows.
    void end(std::string_view why);
    // A decimal number of at most limit, after a '-' or '+' when sign is set; fails at its start
    // when there is none (saying it expected what) or when it is larger.
    long integer(long limit, bool sign, std::string_view what);
    // The rule at text[at], one word up to a blank or the line's end as Golly reads it, less a
    // separator that ends the word: the rule in force from here on. Moves past it.
    void rule(ruleinforce *inforce, char separator = 0);
};

// Reads a rule line, "#R RULE" or "#r RULE" with its '#' at line[first] and number its line's
// in name: its rule, with nothing but blanks after it, is the rule in force from here on.
void ruleline(std::string_view line, const std::string &name, int number, size_t first,
              ruleinforce *inforce);

// Reads the first line that is not blank, and fails unless it begins with header, or with
// instead: then that line is left to be read again.
void readheader(lines &in, const std::string &name, std::string_view header,
                std::string_view instead = {});

// Reads the next line that holds cells, for the formats whose other lines are blank or '#' lines
// (Life 1.05 and 1.06, macrocell): past those, taking the rule of a "#R" line, or Conway's from
// a "#N" line where normal is set, into inforce. A line that begins with keep holds cells though
// it begins with '#'.
bool cellline(lines &in, const std::string &name, std::string_view *line, ruleinforce *inforce,
              std::string_view keep = {}, bool normal = false);
