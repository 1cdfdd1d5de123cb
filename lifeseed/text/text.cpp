// SPDX-License-Identifier: MIT
// What every text format shares: its lines, whatever ends them, their numbers and rules, and how
// messages show its bytes.
#include "text.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>

// The text without the UTF-8 byte-order mark that some editors put at its start.
static std::string_view skipbom(std::string_view text)
{
    return text.substr(0, 3) == "\xef\xbb\xbf" ? text.substr(3) : text;
}

lines::lines(std::string_view text) : text(skipbom(text)) {}

bool lines::next(std::string_view *line)
{
    if (at >= text.size())
        return false;
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos)
        end = text.size();
    *line = text.substr(at, end - at);
    at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    number++;
    return true;
}

bool blank(char c)
{
    return c == ' ' || c == '\t';
}

size_t firstchar(std::string_view line)
{
    size_t at = 0;
    while (at < line.size() && blank(line[at]))
        at++;
    return at;
}

bool number(std::string_view line, size_t *at, long limit, long *value)
{
    // limit + 1 must be a long, and no digit may take the value past limit, which holds for any
    // limit: a digit that would is the last one read into it.
    if (limit < 0 || limit == LONG_MAX)
        throw std::invalid_argument("number: a limit of 0 to LONG_MAX - 1");
    const size_t start = *at;
    long v = 0;
    bool over = false;
    for (; *at < line.size() && std::isdigit(static_cast<unsigned char>(line[*at])); ++*at) {
        const int digit = line[*at] - '0';
        over = over || limit - digit < 0 || v > (limit - digit) / 10;
        if (!over)
            v = v * 10 + digit;
    }
    *value = over ? limit + 1 : v;
    return *at > start;
}

std::string quoted(char c)
{
    if (std::isprint(static_cast<unsigned char>(c)))
        return std::string("'") + c + "'";
    char code[8];
    std::snprintf(code, sizeof code, "0x%02x", static_cast<unsigned char>(c));
    return code;
}

namespace
{

// How many bytes of valid UTF-8 that is no control character begin s at i: 0 when none do.
size_t utf8char(std::string_view s, size_t i)
{
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c >= 0xf0 && c <= 0xf4 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 && c < 0xe0 ? 2 : 0;
    if (c >= 0xf5 || n == 0 || i + n > s.size())
        return 0;
    uint32_t code = c & (0x7f >> n);
    for (size_t k = 1; k < n; k++) {
        const unsigned char t = static_cast<unsigned char>(s[i + k]);
        if ((t & 0xc0) != 0x80)
            return 0;
        code = code << 6 | (t & 0x3f);
    }
    // Overlong forms, surrogates, past U+10FFFF, and the C1 controls are shown as codes.
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[n] || (code >= 0xd800 && code < 0xe000) || code > 0x10ffff ||
        (code >= 0x80 && code < 0xa0))
        return 0;
    return n;
}

// Shows s[*i], one character: printable ASCII and valid UTF-8 as they are, any other byte as
// its code; moves *i past it.
void showchar(std::string_view s, size_t *i, std::string *out)
{
    const char c = s[*i];
    if (std::isprint(static_cast<unsigned char>(c))) {
        *out += c;
        ++*i;
    } else if (const size_t n = utf8char(s, *i)) {
        out->append(s.substr(*i, n));
        *i += n;
    } else {
        char code[8];
        std::snprintf(code, sizeof code, "\\x%02x", static_cast<unsigned char>(c));
        *out += code;
        ++*i;
    }
}

} // namespace

std::string excerpt(std::string_view s)
{
    const size_t most = 40;
    std::string out;
    size_t i = 0;
    while (i < s.size() && i < most)
        showchar(s, &i, &out);
    return i < s.size() ? out + "..." : out;
}

std::string shownpath(std::string_view s)
{
    std::string out;
    const size_t most = 64, head = 24, tail = 36;
    if (s.size() <= most) {
        for (size_t i = 0; i < s.size();)
            showchar(s, &i, &out);
        return out;
    }
    // The start up to a '/' within its first head bytes; the end from a '/' within its last
    // tail bytes, where the file's own name begins; each on a character's edge.
    size_t end = head;
    if (const size_t slash = s.substr(0, head).rfind('/'); slash != std::string_view::npos)
        end = slash + 1;
    size_t from = s.size() - tail;
    if (const size_t slash = s.find('/', from); slash != std::string_view::npos)
        from = slash;
    while (from < s.size() && (static_cast<unsigned char>(s[from]) & 0xc0) == 0x80)
        from++;
    for (size_t i = 0; i < end;)
        showchar(s, &i, &out);
    out += "\u2026";
    for (size_t i = from; i < s.size();)
        showchar(s, &i, &out);
    return out;
}

std::string many(long n, const char *what)
{
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

void also(std::string &why, const std::string &reason)
{
    why += (why.empty() ? "" : " and ") + reason;
}

void failat(const std::string &name, int line, size_t column, const std::string &why)
{
    throw patternerror(name + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " +
                       why);
}

void linescan::fail(const std::string &why) const
{
    failat(name, line, at + 1, why);
}

void linescan::blanks()
{
    while (at < text.size() && blank(text[at]))
        at++;
}

// The messages are views, made strings only when they are given, for these run on every line.
void linescan::gap(std::string_view why)
{
    const size_t start = at;
    blanks();
    if (at == start && !done())
        fail(std::string(why));
}

void linescan::end(std::string_view why)
{
    blanks();
    if (!done())
        fail(std::string(why));
}

long linescan::integer(long limit, bool sign, std::string_view what)
{
    const size_t start = at;
    const bool negative = sign && next('-');
    if (sign && (next('-') || next('+')))
        at++;
    long value;
    const bool found = number(text, &at, limit, &value);
    if (!found || value > limit) {
        at = start;
        fail(!found ? "expected " + std::string(what)
             : sign ? "number outside -" + std::to_string(limit) + " to " + std::to_string(limit)
                    : "number larger than " + std::to_string(limit));
    }
    return negative ? -value : value;
}

void linescan::rule(ruleinforce *inforce, char separator)
{
    const size_t start = std::min(at, text.size());
    at = start;
    while (at < text.size() && !blank(text[at]))
        at++;
    if (separator && at > start && text[at - 1] == separator)
        at--;
    inforce->why = ruleproblem(text.substr(start, at - start));
    inforce->line = line;
    inforce->column = start + 1;
}

void ruleinforce::check(const std::string &name) const
{
    if (!why.empty())
        failat(name, line, column, why);
}

void ruleline(std::string_view line, const std::string &name, int number, size_t first,
              ruleinforce *inforce)
{
    linescan r{line, name, number, first + 2};
    r.blanks();
    r.rule(inforce);
    r.end("expected the end of the line after the rule");
}

void readheader(lines &in, const std::string &name, std::string_view header,
                std::string_view instead)
{
    std::string_view line;
    lines before = in; // as it stands before the line in hand
    bool found = false;
    while (!found && in.next(&line)) {
        found = firstchar(line) < line.size();
        if (!found)
            before = in;
    }
    const size_t first = found ? firstchar(line) : 0;
    if (found && line.substr(first, header.size()) == header)
        return;
    if (found && !instead.empty() && line.substr(first, instead.size()) == instead) {
        in = before;
        return;
    }
    failat(name, found ? in.number : in.number + 1, first + 1,
           "expected \"" + std::string(header) + "\"");
}

bool cellline(lines &in, const std::string &name, std::string_view *line, ruleinforce *inforce,
              std::string_view keep, bool normal)
{
    while (in.next(line)) {
        const size_t first = firstchar(*line);
        const std::string_view s = line->substr(first);
        if (s.empty())
            continue;
        if (s[0] != '#' || (!keep.empty() && s.substr(0, keep.size()) == keep))
            return true;
        if (s.substr(0, 2) == "#R")
            ruleline(*line, name, in.number, first, inforce);
        else if (normal && s.substr(0, 2) == "#N")
            *inforce = ruleinforce(); // Conway's, the normal rule
    }
    return false;
}
