// SPDX-License-Identifier: MIT
// Telling the formats apart by content, the rule check, and whether a pattern fits the board.
#include "pattern.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <string_view>

#include "text.h"

namespace
{

std::set<int> digits(const std::string &s)
{
    std::set<int> out;
    for (char ch : s)
        out.insert(ch - '0');
    return out;
}

// "1 row", "2 rows".
std::string many(long n, const char *what)
{
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// Adds a reason to a list of them joined by " and ".
void also(std::string &why, const std::string &reason)
{
    why += (why.empty() ? "" : " and ") + reason;
}

const char textformats[] = "RLE, plaintext, Life 1.05, Life 1.06, macrocell";

// Reads text in whichever of the text formats it holds; false when it is none of them.
bool readtext(const std::string &text, const std::string &name, pattern *p)
{
    // The first line that is not blank tells them apart: the headers of Life 1.0x and macrocell,
    // then RLE ('#' comments, or the "x = " header) and plaintext ('!' comments, or a row).
    const std::string_view s = std::string_view(text).substr(textstart(text));
    const auto header = [&](std::string_view h) {
        return s.substr(0, h.size()) == h &&
               (s.size() == h.size() || std::isspace(static_cast<unsigned char>(s[h.size()])));
    };
    const size_t equals = s.find_first_not_of(" \t", 1);
    if (header("#Life 1.05"))
        *p = parselife105(text, name);
    else if (header("#Life 1.06"))
        *p = parselife106(text, name);
    else if (s.substr(0, 4) == "[M2]")
        *p = parsemacrocell(text, name);
    else if (!s.empty() && (s[0] == '#' || ((s[0] == 'x' || s[0] == 'X') && equals < s.size() &&
                                            s[equals] == '=')))
        *p = parserle(text, name);
    else if (!s.empty() && (s[0] == '!' || s[0] == '.' || s[0] == 'O'))
        *p = parseplaintext(text, name);
    else
        return false;
    return true;
}

} // namespace

bool conwayrule(const std::string &rule)
{
    std::string r;
    for (char ch : rule)
        if (!std::isspace(static_cast<unsigned char>(ch)))
            r += char(std::tolower(static_cast<unsigned char>(ch)));
    const size_t slash = r.find('/');
    if (slash == std::string::npos || r.find('/', slash + 1) != std::string::npos)
        return false;
    std::string first = r.substr(0, slash), second = r.substr(slash + 1);
    std::string birth, survival;
    if (!first.empty() && (first[0] == 'b' || first[0] == 's')) {
        if (second.empty() || second[0] == first[0] || (second[0] != 'b' && second[0] != 's'))
            return false;
        if (first[0] == 's')
            std::swap(first, second);
        birth = first.substr(1);
        survival = second.substr(1);
    } else {
        survival = first; // S/B notation
        birth = second;
    }
    const auto isdigits = [](const std::string &s) {
        return std::all_of(s.begin(), s.end(), [](char ch) { return ch >= '0' && ch <= '8'; });
    };
    return isdigits(birth) && isdigits(survival) && digits(birth) == std::set<int>{3} &&
           digits(survival) == std::set<int>{2, 3};
}

std::string toolarge(int width, int height)
{
    std::string why;
    if (width > boardwidth)
        also(why, many(width - boardwidth, "column") + " too wide");
    if (height > boardheight)
        also(why, many(height - boardheight, "row") + " too tall");
    if (why.empty())
        return "";
    return "a " + std::to_string(width) + " x " + std::to_string(height) +
           " pattern does not fit: " + why + " for the " + std::to_string(boardwidth) + " x " +
           std::to_string(boardheight) + " board";
}

std::string offboard(const pattern &p, long x, long y)
{
    std::string why;
    if (x < 0)
        also(why, many(-x, "column") + " off the left edge");
    if (x + p.width > boardwidth)
        also(why, many(x + p.width - boardwidth, "column") + " off the right edge");
    if (y < 0)
        also(why, many(-y, "row") + " off the top edge");
    if (y + p.height > boardheight)
        also(why, many(y + p.height - boardheight, "row") + " off the bottom edge");
    return why;
}

pattern readpattern(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw patternerror(path + ": " + std::strerror(errno));
    std::string text;
    char chunk[1 << 16];
    while (text.size() <= maxinput && in.read(chunk, sizeof chunk).gcount() > 0)
        text.append(chunk, size_t(in.gcount()));
    if (in.bad())
        throw patternerror(path + ": " + std::strerror(errno));
    if (text.size() > maxinput)
        throw patternerror(path + ": larger than 16 MiB, too large for a pattern");
    if (text.empty())
        throw patternerror(path + ": empty file");

    if (text.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0)
        return readpng(path);
    if (text.compare(0, 2, "\x1f\x8b") == 0) {
        const std::string plain = gunzip(text, path);
        std::string().swap(text); // done with the compressed bytes
        pattern p;
        if (!readtext(plain, path, &p))
            throw patternerror(path + ": gzip data holding no pattern that lifeseed reads (tried " +
                               textformats + ")");
        return p;
    }
    pattern p;
    if (!readtext(text, path, &p))
        throw patternerror(path + ": not a pattern or picture that lifeseed reads (tried " +
                           textformats + ", PNG and gzip)");
    return p;
}
