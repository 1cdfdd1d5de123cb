// SPDX-License-Identifier: MIT
// Life patterns read from RLE or plaintext files, or from PNG pictures.
#include "pattern.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>

#include <png.h>

namespace
{

// Large enough for any pattern that fits the board, with its comments.
constexpr size_t maxfile = 16 << 20;

std::string quoted(char c)
{
    if (std::isprint(static_cast<unsigned char>(c)))
        return std::string("'") + c + "'";
    char code[8];
    std::snprintf(code, sizeof code, "0x%02x", static_cast<unsigned char>(c));
    return code;
}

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

void skipblanks(cursor &c)
{
    while (!c.done() && (c.peek() == ' ' || c.peek() == '\t' || c.peek() == '\r'))
        c.take();
}

// A decimal number of at most limit; nothing read when there is no digit.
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

pattern parseplaintext(const std::string &text, const std::string &name)
{
    std::vector<std::string> rows;
    size_t start = 0;
    for (int line = 1; start < text.size(); line++) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string row = text.substr(start, end - start);
        start = end + 1;
        while (!row.empty() && (row.back() == '\r' || row.back() == ' ' || row.back() == '\t'))
            row.pop_back();
        if (!row.empty() && row[0] == '!')
            continue;
        for (size_t i = 0; i < row.size(); i++)
            if (row[i] != '.' && row[i] != 'O')
                throw patternerror(name + ":" + std::to_string(line) + ":" + std::to_string(i + 1) +
                                   ": unexpected " + quoted(row[i]) + "; expected '.' or 'O'");
        rows.push_back(row);
    }
    while (!rows.empty() && rows.back().empty())
        rows.pop_back(); // blank lines at the end are not part of the pattern

    pattern p;
    p.height = int(rows.size());
    for (const std::string &row : rows)
        p.width = std::max(p.width, int(row.size()));
    if (p.width == 0)
        throw patternerror(name + ": no cells in the pattern");
    if (const std::string why = toolarge(p.width, p.height); !why.empty())
        throw patternerror(name + ": " + why);
    p.cells.assign(size_t(p.width) * p.height, 0);
    for (int y = 0; y < p.height; y++)
        for (size_t x = 0; x < rows[y].size(); x++)
            p.cells[size_t(y) * p.width + x] = rows[y][x] == 'O';
    return p;
}

pattern readpng(const std::string &path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        throw patternerror(path + ": " + image.message);
    const std::string why = toolarge(int(std::min<png_uint_32>(image.width, 1 << 20)),
                                     int(std::min<png_uint_32>(image.height, 1 << 20)));
    if (!why.empty()) {
        png_image_free(&image);
        throw patternerror(path + ": " + why);
    }
    image.format = PNG_FORMAT_RGBA; // 8-bit sRGB, whatever the file holds
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr))
        throw patternerror(path + ": " + image.message);

    pattern p;
    p.width = int(image.width);
    p.height = int(image.height);
    p.cells.resize(size_t(p.width) * p.height);
    for (size_t i = 0; i < p.cells.size(); i++) {
        const int64_t r = rgba[4 * i], g = rgba[4 * i + 1], b = rgba[4 * i + 2],
                      a = rgba[4 * i + 3];
        // Rec. 709 luminance in 1/10000ths, composited over white by alpha; live below half.
        const int64_t luminance = 2126 * r + 7152 * g + 722 * b;
        const int64_t over = luminance * a + 10000 * 255 * (255 - a);
        p.cells[i] = 2 * over < int64_t(10000) * 255 * 255;
    }
    return p;
}

pattern readpattern(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw patternerror(path + ": " + std::strerror(errno));
    std::string text;
    char chunk[1 << 16];
    while (text.size() <= maxfile && in.read(chunk, sizeof chunk).gcount() > 0)
        text.append(chunk, size_t(in.gcount()));
    if (in.bad())
        throw patternerror(path + ": " + std::strerror(errno));
    if (text.size() > maxfile)
        throw patternerror(path + ": larger than 16 MiB, too large for a pattern");
    if (text.empty())
        throw patternerror(path + ": empty file");

    if (text.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0)
        return readpng(path);
    // The first line that is not blank tells RLE ('#' comments, or the "x = " header) from
    // plaintext ('!' comments, or a row of cells).
    size_t at = text.find_first_not_of(" \t\r\n");
    if (at != std::string::npos) {
        if (text[at] == '#')
            return parserle(text, path);
        if (text[at] == 'x' || text[at] == 'X') {
            const size_t next = text.find_first_not_of(" \t", at + 1);
            if (next != std::string::npos && text[next] == '=')
                return parserle(text, path);
        }
        if (text[at] == '!' || text[at] == '.' || text[at] == 'O')
            return parseplaintext(text, path);
    }
    throw patternerror(path + ": not an RLE or plaintext Life pattern, nor a PNG picture");
}
