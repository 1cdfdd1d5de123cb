// SPDX-License-Identifier: MIT
// What every text format shares: its lines, whatever ends them, and how messages show its bytes.
#include "text.h"

#include <cctype>
#include <cstdio>

std::string_view skipbom(std::string_view text)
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
    const size_t start = *at;
    *value = 0;
    for (; *at < line.size() && std::isdigit(static_cast<unsigned char>(line[*at])); ++*at)
        if (*value <= limit)
            *value = *value * 10 + (line[*at] - '0');
    if (*value > limit)
        *value = limit + 1;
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

std::string excerpt(std::string_view s)
{
    const size_t most = 40;
    std::string out;
    for (size_t i = 0; i < s.size() && i < most; i++) {
        const char c = s[i];
        if (std::isprint(static_cast<unsigned char>(c))) {
            out += c;
        } else {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", static_cast<unsigned char>(c));
            out += code;
        }
    }
    return s.size() > most ? out + "..." : out;
}

void failat(const std::string &name, int line, size_t column, const std::string &why)
{
    throw patternerror(name + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " +
                       why);
}
