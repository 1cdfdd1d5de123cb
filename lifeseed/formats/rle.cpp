// SPDX-License-Identifier: MIT
// The RLE reader: "x = W, y = H[, rule = R]", then runs of dead and live cells up to '!'.
#include <algorithm>
#include <cctype>
#include <vector>

#include "formats.h"

namespace
{

// Large enough for any side or run on the board, small enough that no sum of them overflows.
constexpr long most = 1 << 20;

const char headerform[] = "\"x = WIDTH, y = HEIGHT\"";

// "word = " in the header line, in any case.
void key(linescan &h, const char *word)
{
    h.blanks();
    for (const char *k = word; *k; k++, h.at++)
        if (h.done() || std::tolower(static_cast<unsigned char>(h.text[h.at])) != *k)
            h.fail(std::string("expected \"") + word + " = \" in the header line " + headerform);
    h.blanks();
    if (!h.next('='))
        h.fail(std::string("expected '=' after \"") + word + "\"");
    h.at++;
    h.blanks();
}

// Whether s holds "rule" in any case.
bool mentionsrule(std::string_view s)
{
    for (size_t i = 0; i + 4 <= s.size(); i++) {
        size_t k = 0;
        while (k < 4 && std::tolower(static_cast<unsigned char>(s[i + k])) == "rule"[k])
            k++;
        if (k == 4)
            return true;
    }
    return false;
}

// The keys after "x = W, y = H": "rule = R", and any others, such as older Golly's "skip = 21"
// and "fps = 40", which change no cell and are ignored. Golly takes a rule from wherever "rule"
// stands in the line, so any other key or value that holds it is refused, and so is a second rule.
void readkeys(linescan &h, ruleinforce *rule)
{
    bool ruled = false;
    for (h.blanks(); h.next(','); h.blanks()) {
        h.at++;
        h.blanks();
        const size_t start = h.at;
        while (!h.done() &&
               (std::isalnum(static_cast<unsigned char>(h.text[h.at])) || h.text[h.at] == '_'))
            h.at++;
        const std::string_view word = h.text.substr(start, h.at - start);
        if (word.empty())
            h.fail("expected a key such as \"rule = \" after ','");
        h.blanks();
        if (!h.next('='))
            h.fail("expected '=' after \"" + excerpt(word) + "\"");
        h.at++;
        h.blanks();
        if (word.size() == 4 && mentionsrule(word)) { // "rule", in any case
            if (ruled) {
                h.at = start;
                h.fail("a second rule in the header line");
            }
            ruled = true;
            h.rule(rule, ',');
            continue;
        }
        const size_t value = h.at;
        while (!h.done() && !h.next(','))
            h.at++;
        if (mentionsrule(word) || mentionsrule(h.text.substr(value, h.at - value))) {
            h.at = start;
            h.fail("\"" + excerpt(word) + " = \" mentions a rule, but only \"rule = \" gives one");
        }
    }
}

// Whether the letter at line[i] is a cell of a state past 1 as Golly reads it: 'B' to 'X', or
// 'p' to 'y' before one of those.
bool statecell(std::string_view line, size_t i)
{
    const char c = line[i], next = i + 1 < line.size() ? line[i + 1] : 0;
    return (c >= 'B' && c <= 'X') || (c >= 'p' && c <= 'y' && next >= 'A' && next <= 'X');
}

// Whether the letter at line[i] is a live cell: 'o', and 'A' and 'p' to 'y' as Golly reads them
// under a rule of two states, as collections mark parts of a pattern with 'x' and 'y' beside
// 'o'. 'b' and '.' are dead; Golly takes the other letters for states of rules of more states
// (statecell) or passes over them without a cell: neither is a pattern of Conway's to guess at.
bool livecell(std::string_view line, size_t i)
{
    const char c = line[i];
    return !statecell(line, i) && (c == 'o' || c == 'A' || (c >= 'p' && c <= 'y'));
}

// The header line "x = W, y = H", where Golly reads one: a line that begins with 'x' and a blank
// or '='.
bool headerline(std::string_view line, size_t first)
{
    return first + 1 < line.size() && (line[first] == 'x' || line[first] == 'X') &&
           (blank(line[first + 1]) || line[first + 1] == '=');
}

// What an RLE text holds: the header's box, and its live cells wherever they fall, for a header
// may be smaller than its cells and Golly reads them all: those on the board in board, the box of
// all of them to right and bottom.
struct rlecells {
    long width = 0, height = 0; // 0 x 0 without a header: the runs' origin alone
    patternbound bound;         // the cells kept: those within it
    std::vector<uint8_t> board = std::vector<uint8_t>(size_t(bound.width) * bound.height, 0);
    long right = -1, bottom = -1;
};

// An RLE text read line by line, with the rule its "#r" lines leave in force.
struct rletext {
    lines in;
    std::string_view line; // the line in hand
    const std::string &name;
    ruleinforce *rule;

    // "#r R" gives the rule wherever it stands before the '!', as in Golly; other '#' lines ('#N'
    // name, '#C' comment, '#R' too) are comments.
    void comment(size_t first)
    {
        if (line.compare(first, 2, "#r") == 0)
            ruleline(line, name, in.number, first, rule);
    }
};

// Where the runs begin: after the header line, or at the line in hand when there is no header.
struct runsstart {
    bool header = false;
    bool inhand = false; // the line in hand is the runs' first
    int line = 0;        // for messages: the line and column the runs begin at
    size_t column = 0;
};

// Reads the comment and blank lines before the header, or before the runs where there is none,
// and the header into c when there is one.
runsstart readprologue(rletext &t, rlecells *c)
{
    bool found = false;
    int block = 0; // where the first "#P" among them stands
    size_t blockcolumn = 0, first = 0;
    while (!found && t.in.next(&t.line)) {
        first = firstchar(t.line);
        found = first < t.line.size() && t.line[first] != '#';
        if (!found && first < t.line.size()) {
            t.comment(first);
            if (block == 0 && t.line.compare(first, 2, "#P") == 0) {
                block = t.in.number;
                blockcolumn = first + 1;
            }
        }
    }
    runsstart start;
    start.header = found && headerline(t.line, first);
    if (start.header) {
        linescan h{t.line, t.name, t.in.number};
        key(h, "x");
        c->width = h.integer(most, false, "the pattern's width after \"x = \"");
        h.blanks();
        if (!h.next(','))
            h.fail("expected ',' after the width");
        h.at++;
        key(h, "y");
        c->height = h.integer(most, false, "the pattern's height after \"y = \"");
        readkeys(h, t.rule);
        h.end("expected the end of the header line");
    } else if (block != 0) {
        // Golly reads "#P" blocks with no "#Life 1.05" line only from the first line on.
        failat(t.name, block, blockcolumn,
               "\"#P\" is Life 1.05's, and this file has neither the \"#Life 1.05\" line first "
               "nor an RLE header line");
    } else if (!found) {
        failat(t.name, t.in.number + 1, 1,
               std::string("expected \"x = \" in the header line ") + headerform);
    }
    start.inhand = found && !start.header;
    start.line = t.in.number;
    start.column = first + 1;
    return start;
}

// Reads the runs up to the '!' or the end of the text into c; whether a '$' or the '!' marked
// them as rows.
bool readruns(rletext &t, bool inhand, rlecells *c)
{
    long x = 0, y = 0, count = 0;
    bool counted = false, ended = false, rows = false;
    size_t end = 0; // the column past the last line's last character
    while (!ended && (inhand || t.in.next(&t.line))) {
        inhand = false;
        const std::string_view line = t.line;
        size_t i = firstchar(line);
        end = line.size() + 1;
        if (i < line.size() && line[i] == '#') {
            t.comment(i); // a comment or rule line among the runs
            continue;
        }
        for (; i < line.size() && !ended; i++) {
            const char ch = line[i];
            const auto fail = [&](const std::string &why) {
                failat(t.name, t.in.number, i + 1, why);
            };
            if (std::isspace(static_cast<unsigned char>(ch))) {
                // A count may be broken across lines, but Golly ends one at a blank and drops it.
                if (counted)
                    fail("a blank after a run count, which Golly reads as no count at all");
                continue;
            } else if (std::isdigit(static_cast<unsigned char>(ch))) {
                count = count * 10 + (ch - '0');
                counted = true;
                if (count > most)
                    fail("run count larger than " + std::to_string(most));
            } else if (ch == '!') {
                if (counted)
                    fail("expected 'b', 'o' or '$' after the run count");
                ended = rows = true; // whatever follows is comment
            } else if (ch == '$' || ch == '.' || ch == 'b' || livecell(line, i)) {
                const long n = counted ? count : 1;
                if (n == 0)
                    fail("a run count of 0");
                count = 0;
                counted = false;
                if (ch == '$') {
                    y += n;
                    x = 0;
                    rows = true;
                    continue;
                }
                if (ch != 'b' && ch != '.') {
                    c->right = std::max(c->right, x + n - 1);
                    c->bottom = std::max(c->bottom, y);
                    const long w = c->bound.width;
                    if (x < w && y < c->bound.height)
                        std::fill_n(c->board.begin() + y * w + x, std::min<long>(n, w - x), 1);
                }
                x += n;
            } else if (statecell(line, i)) {
                fail("\"" + excerpt(line.substr(i, ch >= 'p' ? 2 : 1)) +
                     "\" is a cell of a state past 1, of a rule of more than two states");
            } else {
                fail("unexpected " + quoted(ch) + "; expected a run count, 'b', 'o', '$' or '!'");
            }
        }
    }
    if (counted) // no '!': the end of the text ends the pattern, but not inside a run
        failat(t.name, t.in.number, end, "expected 'b', 'o' or '$' after the run count");
    return rows;
}

// Reads the text into c, its rule lines into rule.
void readrle(const std::string &text, const std::string &name, ruleinforce *rule, rlecells *c)
{
    rletext t{lines(text), {}, name, rule};
    const runsstart start = readprologue(t, c);
    const bool rows = readruns(t, start.inhand, c);
    // Without a header, runs of no live cell, or lines of runs that no '$' or '!' marks as RLE,
    // as rows of plaintext under '#' comments would be, are no pattern to guess at.
    const std::string expected =
        std::string("; expected \"x = \" in the header line ") + headerform;
    if (!start.header && c->right < 0)
        failat(name, start.line, start.column,
               "runs without a header line and without a live cell" + expected);
    if (!start.header && !rows)
        failat(name, start.line, start.column,
               "runs without a header line, a '$' or a '!'" + expected);
}

} // namespace

pattern parserle(const std::string &text, const std::string &name, patternbound bound)
{
    ruleinforce rule;
    rlecells c{0, 0, bound};
    withrule(rule, name, [&] { readrle(text, name, &rule, &c); });
    pattern p = blankthatfits(std::max(c.width, c.right + 1), std::max(c.height, c.bottom + 1),
                              name, bound);
    for (long row = 0; row < p.height; row++)
        std::copy_n(c.board.begin() + row * bound.width, p.width, p.cells.begin() + row * p.width);
    return p;
}
