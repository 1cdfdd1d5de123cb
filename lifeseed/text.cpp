// SPDX-License-Identifier: MIT
// Helpers the text formats share.
#include "text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

std::string quoted(char c)
{
    if (std::isprint(static_cast<unsigned char>(c)))
        return std::string("'") + c + "'";
    char code[8];
    std::snprintf(code, sizeof code, "0x%02x", static_cast<unsigned char>(c));
    return code;
}

void skipblanks(cursor &c)
{
    while (!c.done() && (c.peek() == ' ' || c.peek() == '\t' || c.peek() == '\r'))
        c.take();
}

bool number(cursor &c, long limit, long *value)
{
    if (c.done() || !std::isdigit(static_cast<unsigned char>(c.peek())))
        return false;
    *value = 0;
    while (!c.done() && std::isdigit(static_cast<unsigned char>(c.peek()))) {
        *value = *value * 10 + (c.take() - '0');
        if (*value > limit)
            c.fail("number larger than " + std::to_string(limit));
    }
    return true;
}

namespace
{

bool blank(char c)
{
    return c == ' ' || c == '\t';
}

constexpr char bom[] = "\xef\xbb\xbf";

} // namespace

size_t textstart(const std::string &text)
{
    const size_t at = text.compare(0, 3, bom) == 0 ? 3 : 0;
    return std::min(text.find_first_not_of(" \t\r\n", at), text.size());
}

bool lines::next()
{
    if (number == 0 && text.compare(0, 3, bom) == 0)
        ahead = 3;
    if (ahead >= text.size())
        return false;
    size_t end = ahead;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r')
        end++;
    size_t first = ahead, last = end;
    while (first < last && blank(text[first]))
        first++;
    while (last > first && blank(text[last - 1]))
        last--;
    number++;
    indent = first - ahead;
    start = first;
    line = std::string_view(text).substr(first, last - first);
    ahead = end + 1;
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n')
        ahead++;
    return true;
}

bool lines::content(std::string_view keep)
{
    while (next()) {
        if (line.empty())
            continue;
        if (line[0] != '#' || (!keep.empty() && line.substr(0, keep.size()) == keep))
            return true;
        if (line.substr(0, 2) == "#R")
            rule(2);
    }
    return false;
}

void lines::header(std::string_view header)
{
    while (next() && line.empty()) {
    }
    if (line.substr(0, header.size()) != header)
        fail(0, "expected \"" + std::string(header) + "\"");
}

void lines::fail(size_t at, const std::string &why) const
{
    throw patternerror(name + ":" + std::to_string(number) + ":" + std::to_string(indent + at + 1) +
                       ": " + why);
}

void lines::skipblanks(size_t *at) const
{
    while (*at < line.size() && blank(line[*at]))
        ++*at;
}

long lines::integer(size_t *at, long limit, bool sign, const std::string &what) const
{
    size_t i = *at;
    const bool negative = sign && i < line.size() && line[i] == '-';
    if (sign && i < line.size() && (line[i] == '-' || line[i] == '+'))
        i++;
    if (i >= line.size() || !std::isdigit(static_cast<unsigned char>(line[i])))
        fail(*at, "expected " + what);
    long value = 0;
    for (; i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])); i++) {
        value = value * 10 + (line[i] - '0');
        if (value > limit)
            fail(*at, sign ? "a number outside -" + std::to_string(limit) + " to " +
                                 std::to_string(limit)
                           : "a number larger than " + std::to_string(limit));
    }
    *at = i;
    return negative ? -value : value;
}

void lines::rule(size_t at) const
{
    skipblanks(&at);
    const std::string_view r = line.substr(at);
    if (conwayrule(std::string(r)))
        return;
    // A rule of any length may come; the message shows its start.
    const std::string shown = r.size() > 40 ? std::string(r.substr(0, 40)) + "..." : std::string(r);
    fail(at, "rule \"" + shown + "\": this display runs only Conway's rule, B3/S23");
}
