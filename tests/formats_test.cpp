// SPDX-License-Identifier: MIT
// lifeseed's readers of Life 1.05, Life 1.06, macrocell, gzip and apgcodes, and Golly's reading.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "pattern.h"
#include "patterncheck.h"
#include "tempdir.h"

namespace
{

using cells = std::vector<std::pair<long, long>>;

// The picture of live cells given by their places, cropped to their box.
picture drawn(const cells &live)
{
    if (live.empty())
        return {};
    long left = live[0].first, right = left, top = live[0].second, bottom = top;
    for (auto [x, y] : live) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    picture p(size_t(bottom - top + 1), std::string(size_t(right - left + 1), '.'));
    for (auto [x, y] : live)
        p[size_t(y - top)][size_t(x - left)] = 'O';
    return p;
}

// A picture's live cells, x and y from its top-left corner.
cells liveof(const picture &p)
{
    cells out;
    for (size_t y = 0; y < p.size(); y++)
        for (size_t x = 0; x < p[y].size(); x++)
            if (p[y][x] == 'O')
                out.push_back({long(x), long(y)});
    return out;
}

// A macrocell file of a picture, its top-left cell at the tree's: leaves and nodes written once
// each and shared, as Golly writes them.
std::string macrocell(const picture &p)
{
    long side = 8;
    int level = 3;
    const long width = p.empty() ? 0 : long(p[0].size()), height = long(p.size());
    while (side < std::max(width, height)) {
        side *= 2;
        level++;
    }
    std::string out = "[M2] (formats test)\n#R B3/S23\n";
    std::map<std::string, int> known;
    const auto live = [&](long x, long y) {
        return y < height && x < long(p[size_t(y)].size()) && p[size_t(y)][size_t(x)] == 'O';
    };
    const std::function<int(int, long, long)> node = [&](int l, long x, long y) -> int {
        std::string line;
        if (l == 3) {
            for (long r = 0; r < 8; r++) {
                std::string row;
                for (long c = 0; c < 8; c++)
                    row += live(x + c, y + r) ? '*' : '.';
                line += row.substr(0, row.find_last_of('*') + 1) + "$";
            }
            if (line == "$$$$$$$$")
                return 0;
        } else {
            const long half = long(1) << (l - 1);
            const int nw = node(l - 1, x, y), ne = node(l - 1, x + half, y),
                      sw = node(l - 1, x, y + half), se = node(l - 1, x + half, y + half);
            if (!nw && !ne && !sw && !se)
                return 0;
            line = std::to_string(l) + " " + std::to_string(nw) + " " + std::to_string(ne) + " " +
                   std::to_string(sw) + " " + std::to_string(se);
        }
        if (const auto at = known.find(line); at != known.end())
            return at->second;
        out += line + "\n";
        return known[line] = int(known.size()) + 1;
    };
    if (node(level, 0, 0) == 0)
        out += "4 0 0 0 0\n"; // an empty root
    return out;
}

// Appends a leaf of one live cell in a corner and a chain of nodes up to level top, each holding
// the one below in the same corner: one cell in the corner of a square of side 2^top. count is
// the number of nodes before; the chain's last is the top.
int chain(std::string &out, int &count, int top, bool southeast)
{
    out += southeast ? "$$$$$$$.......*$\n" : "*\n";
    for (int level = 4; level <= top; level++) {
        const std::string below = std::to_string(++count);
        out +=
            std::to_string(level) + (southeast ? " 0 0 0 " + below : " " + below + " 0 0 0") + "\n";
    }
    return ++count;
}

// gzip data of text, in members of at most split bytes of it each.
std::string gzipped(const std::string &text, size_t split = std::string::npos)
{
    std::string out;
    size_t at = 0;
    do {
        const std::string piece = text.substr(at, split);
        z_stream z{};
        EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY), Z_OK);
        std::string member(deflateBound(&z, uLong(piece.size())), '\0');
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(piece.data()));
        z.avail_in = uInt(piece.size());
        z.next_out = reinterpret_cast<Bytef *>(member.data());
        z.avail_out = uInt(member.size());
        EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
        member.resize(z.total_out);
        deflateEnd(&z);
        out += member;
        at += piece.size();
    } while (at < text.size());
    return out;
}

// The same text with other line ends, blanks before every line, or a byte-order mark: all read
// alike.
std::vector<std::pair<std::string, std::string>> variants(const std::string &text)
{
    const auto ends = [&](const std::vector<std::string> &endings) {
        std::string out;
        size_t n = 0;
        for (char c : text)
            out += c == '\n' ? endings[n++ % endings.size()] : std::string(1, c);
        return out;
    };
    std::string indented = "  \t";
    for (char c : text)
        indented += c == '\n' ? std::string("\n \t ") : std::string(1, c);
    return {{"LF", text},
            {"CRLF", ends({"\r\n"})},
            {"CR", ends({"\r"})},
            {"mixed", ends({"\r\n", "\r", "\n"})},
            {"blanks before each line", indented},
            {"byte-order mark", "\xef\xbb\xbf" + text}};
}

struct textcase {
    const char *name;
    std::string text;
    picture want;
};

struct errorcase {
    std::string text;
    std::string message; // the whole message, where and why
};

using parser = pattern (*)(const std::string &, const std::string &);

// Every case reads to its cells in every variant of its text.
void readsall(parser parse, const std::vector<textcase> &cases)
{
    for (const textcase &c : cases)
        for (const auto &variant : variants(c.text)) {
            SCOPED_TRACE(std::string(c.name) + ", " + variant.first);
            const std::string &text = variant.second;
            EXPECT_EQ(failure([&] { return parse(text, "p"); }), "read");
            EXPECT_EQ(rows(parse(text, "p")), c.want);
        }
}

void failsall(parser parse, const std::vector<errorcase> &cases)
{
    for (const errorcase &c : cases)
        EXPECT_EQ(failure([&] { return parse(c.text, "p"); }), c.message) << c.text;
}

const char wrongrule[] = "this display runs only Conway's rule, B3/S23";

TEST(life105, BlocksAtTheirPlaces)
{
    readsall(
        parselife105,
        {
            {"blocks at several offsets, a description and a rule",
             "#Life 1.05\n#D Two blocks and a glider\n#R 23/3\n#P -3 -2\n**\n**\n"
             "#P 2 0\n.*\n..*\n***\n#P 10 -2\n*\n",
             drawn({{-3, -2},
                    {-2, -2},
                    {-3, -1},
                    {-2, -1},
                    {3, 0},
                    {4, 1},
                    {2, 2},
                    {3, 2},
                    {4, 2},
                    {10, -2}})},
            {"#N, and rows before any #P start at 0, 0",
             "#Life 1.05\n#N\n*\n#P 2 1\n*\n",
             {"O..", "..O"}},
            {"blank lines are no rows, and '#' lines keep the block's row",
             "#Life 1.05\n#P 0 0\n*\n\n#C a note\n.*\n",
             {"O.", ".O"}},
            {"dead rows and trailing blanks",
             "#Life 1.05\n#P 0 0\n*\n.\n..*  \n",
             {"O..", "...", "..O"}},
            {"overlapping blocks: live cells win", "#Life 1.05\n#P 0 0\n**\n#P 1 0\n.\n", {"OO"}},
            {"a rule in B/S notation, blanks in #P", "#Life 1.05\n#R B3/S23\n#P  5\t5\n*\n", {"O"}},
            {"the board's size exactly", "#Life 1.05\n#P 0 0\n*\n#P 319 239\n*\n",
             drawn({{0, 0}, {319, 239}})},
            {"a header alone: no cells", "#Life 1.05\n#D nothing\n", {}},
        });
}

TEST(life105, ErrorsSayWhereAndWhy)
{
    failsall(
        parselife105,
        {
            {"#Life 1.05\n#P 0 0\n*O\n", "p:3:2: unexpected 'O'; expected '.', '*' or a '#' line"},
            {"#Life 1.05\n#P 0\n*\n", "p:2:5: expected the block's row after its column"},
            {"#Life 1.05\n#P x 0\n", "p:2:4: expected the block's column after \"#P\""},
            {"#Life 1.05\n#P 1 2 3\n", "p:2:8: expected the end of the line after \"#P X Y\""},
            {"#Life 1.05\n#P 0 -1000000001\n", "p:2:6: a number outside -1000000000 to 1000000000"},
            {"#Life 1.05\n#R 23/36\n", std::string("p:2:4: rule \"23/36\": ") + wrongrule},
            {"#Life 1.05\n#P 0 0\n*\n#P 320 0\n*\n",
             "p: a 321 x 1 pattern does not fit: 1 column too wide for the 320 x 240 board"},
            {"#Life 1.05\n*\n#P 0 -240\n*\n",
             "p: a 1 x 241 pattern does not fit: 1 row too tall for the 320 x 240 board"},
            {"x = 1, y = 1\no!\n", "p:1:1: expected \"#Life 1.05\""},
        });
}

TEST(life106, CellsAtTheirPlaces)
{
    readsall(parselife106, {
                               {"negative coordinates",
                                "#Life 1.06\n0 0\n-2 -1\n1 -1\n-1 1\n",
                                {"O..O", "..O.", ".O.."}},
                               {"comments, blank lines, tabs, signs and a cell twice",
                                "#Life 1.06\n#D a comment\n\n+3\t  4\n3 4\n4 5\n",
                                {"O.", ".O"}},
                               {"far from the origin",
                                "#Life 1.06\n1000000000 -1000000000\n999999999 -999999999\n",
                                {".O", "O."}},
                               {"Conway's rule", "#Life 1.06\n#R 23/3\n0 0\n", {"O"}},
                               {"a header alone: no cells", "#Life 1.06\n", {}},
                           });
}

TEST(life106, ErrorsSayWhereAndWhy)
{
    failsall(
        parselife106,
        {
            {"#Life 1.06\n1 x\n", "p:2:3: expected the cell's row after its column"},
            {"#Life 1.06\n1\n", "p:2:2: expected the cell's row after its column"},
            {"#Life 1.06\n1 2 3\n", "p:2:5: expected the end of the line after \"X Y\""},
            {"#Life 1.06\n1-2\n", "p:2:2: expected a blank between the cell's column and row"},
            {"#Life 1.06\n0 0\nx y\n", "p:3:1: expected a cell's column, or a '#' line"},
            {"#Life 1.06\n1000000001 0\n", "p:2:1: a number outside -1000000000 to 1000000000"},
            {"#Life 1.06\n#R B36/S23\n", std::string("p:2:4: rule \"B36/S23\": ") + wrongrule},
            {"#Life 1.06\n0 0\n0 240\n",
             "p: a 1 x 241 pattern does not fit: 1 row too tall for the 320 x 240 board"},
            {"#Life 1.06\n-1000000000 0\n1000000000 0\n",
             "p: a 2000000001 x 1 pattern does not fit: 1999999681 columns too wide for the "
             "320 x 240 board"},
            {"#Life 1.05\n", "p:1:1: expected \"#Life 1.06\""},
        });
}

TEST(macrocell, TreesToTheirCells)
{
    // Four blocks down a diagonal, 8 cells apart: one leaf, and nodes that share it.
    const picture diagonal = drawn({{0, 0},
                                    {1, 0},
                                    {0, 1},
                                    {1, 1},
                                    {8, 8},
                                    {9, 8},
                                    {8, 9},
                                    {9, 9},
                                    {16, 16},
                                    {17, 16},
                                    {16, 17},
                                    {17, 17},
                                    {24, 24},
                                    {25, 24},
                                    {24, 25},
                                    {25, 25}});
    // A cell at the south-east corner of one square of side 2^200 and one at the north-west of
    // the next: two cells side by side, deep down a tree of 201 levels.
    std::string deep = "[M2]\n";
    int count = 0;
    const int a = chain(deep, count, 200, true), b = chain(deep, count, 200, false);
    deep += "201 " + std::to_string(a) + " 0 0 " + std::to_string(b) + "\n";
    // Nodes of nothing but empty leaves, as far from the live cell as the board is wide.
    std::string hollow = "[M2]\n$$\n";
    for (int level = 4; level <= 10; level++) {
        const std::string below = " " + std::to_string(level - 3);
        hollow += std::to_string(level) + below + below + below + below + "\n";
    }
    count = 8;
    const int c = chain(hollow, count, 10, false);
    hollow += "11 8 0 0 " + std::to_string(c) + "\n";
    std::string fits = macrocell(drawn({{0, 0}, {319, 239}}));
    readsall(parsemacrocell, {
                                 {"Golly's glider across two leaves",
                                  "[M2] (golly 3.3)\n#R B3/S23\n$$$$$$$.*$\n..*$***$\n4 0 1 0 2\n",
                                  {".O.", "..O", "OOO"}},
                                 {"levels that share nodes",
                                  "[M2]\n**$**$\n4 1 0 0 1\n5 2 0 0 2\n6 0 3 0 0\n", diagonal},
                                 {"comments, blank lines and blanks between numbers",
                                  "[M2]\n#C made by hand\n\n.*$*\n#G 0\n4  0  1\t0 0\n",
                                  {".O", "O."}},
                                 {"an empty leaf is no cells", "[M2]\n$$\n*\n4 1 0 0 2\n", {"O"}},
                                 {"an empty root: no cells", "[M2]\n*\n4 1 0 0 0\n5 0 0 0 0\n", {}},
                                 {"a tree of 201 levels", deep, {"O.", ".O"}},
                                 {"nodes of empty leaves are no cells", hollow, {"O"}},
                                 {"the board's size exactly", fits, drawn({{0, 0}, {319, 239}})},
                             });
}

TEST(macrocell, ErrorsSayWhereAndWhy)
{
    // Two cells 2^200 apart.
    std::string huge = "[M2]\n";
    int count = 0;
    const int one = chain(huge, count, 200, false);
    huge += "201 " + std::to_string(one) + " 0 0 " + std::to_string(one) + "\n";
    failsall(parsemacrocell,
             {
                 {"[M2]\n*.x\n", "p:2:3: unexpected 'x' in a leaf; expected '.', '*' or '$'"},
                 {"[M2]\n$$$$$$$$*\n", "p:2:9: a leaf of more than 8 rows"},
                 {"[M2]\n$$$$$$$$$\n", "p:2:9: a leaf of more than 8 rows"},
                 {"[M2]\n.........*\n", "p:2:9: a leaf row of more than 8 cells"},
                 {"[M2]\n*\n3 1 0 0 0\n",
                  "p:3:1: a node of level 3; nodes above the 8 x 8 leaves (level 3) are of level 4 "
                  "or more"},
                 {"[M2]\n1 0 1 1 0\n",
                  "p:2:1: a node of level 1; nodes above the 8 x 8 leaves (level 3) are of level 4 "
                  "or more"},
                 {"[M2]\n*\n5 1 0 0 0\n",
                  "p:3:3: node 1 is of level 3, not 4 as the child of a level 5 node must be"},
                 {"[M2]\n*\n4 1 0 0 2\n",
                  "p:3:9: node 2 is not defined before this line, as a child must be"},
                 {"[M2]\n*\n4 1 0 0\n", "p:3:8: expected the node's south-east child"},
                 {"[M2]\n*\n4 1,0 0 0\n", "p:3:4: expected a blank before the north-east child"},
                 {"[M2]\n*\n4 1 0 0 0 7\n",
                  "p:3:11: expected the end of the line after the node's four children"},
                 {"[M2]\n*\n4 1 0 0 99999999999\n", "p:3:9: a number larger than 2147483647"},
                 {"[M2]\n#R B36/S23\n*\n", std::string("p:2:4: rule \"B36/S23\": ") + wrongrule},
                 {"[M2]\nhello\n", "p:2:1: unexpected 'h'; expected a leaf of '.', '*' and '$', a "
                                   "node \"LEVEL NW NE SW SE\" or a '#' line"},
                 {"[M2]\n#C nothing\n", "p: no tree: the file ends before its first node"},
                 {"#Life 1.06\n", "p:1:1: expected \"[M2]\""},
                 // Near the board's size, the exact size; far past it, as soon as the tree shows.
                 {macrocell(drawn({{0, 0}, {320, 0}})),
                  "p: a 321 x 1 pattern does not fit: 1 column too wide for the 320 x 240 board"},
                 {macrocell(drawn({{0, 0}, {0, 399}})),
                  "p: a 1 x 400 pattern does not fit: 160 rows too tall for the 320 x 240 board"},
                 {huge, "p: the pattern does not fit the 320 x 240 board: its live cells span more "
                        "than 2^199 columns and more than 2^199 rows"},
             });

    // Between the two, a lower bound of the size that the tree proves before the leaves.
    const std::string message = failure([] {
        return parsemacrocell(macrocell(drawn({{0, 0}, {1023, 0}})), "p");
    });
    const std::string lead =
        "p: the pattern does not fit the 320 x 240 board: its live cells span more than ";
    ASSERT_EQ(message.rfind(lead, 0), 0u) << message;
    const long bound = std::stol(message.substr(lead.size()));
    EXPECT_GE(bound, 640) << message;
    EXPECT_LT(bound, 1024) << message;
    EXPECT_EQ(message.substr(message.size() - 8), " columns") << message;
}

class files : public ::testing::Test
{
  protected:
    std::string write(const std::string &name, const std::string &data)
    {
        const std::string path = dir.path + "/" + name;
        std::ofstream(path, std::ios::binary) << data;
        return path;
    }

    tempdir dir;
};

// One small fixture of each text format, the same glider in all.
struct fixture {
    const char *format;
    std::string text;
    bool added; // one of the formats added beside RLE and plaintext
};
const fixture gliders[] = {
    {"RLE", "#N Glider\nx = 3, y = 3, rule = B3/S23\nbo$2bo$3o!\n", false},
    {"plaintext", "!Name: Glider\n.O.\n..O\nOOO\n", false},
    {"Life 1.05", "#Life 1.05\n#D Glider\n#N\n#P -1 -1\n.*\n..*\n***\n", true},
    {"Life 1.06", "#Life 1.06\n0 -1\n1 0\n-1 1\n0 1\n1 1\n", true},
    {"macrocell", "[M2] (golly 3.3)\n#R B3/S23\n$$$$$$$.*$\n..*$***$\n4 0 1 0 2\n", true},
};
const picture glider = {".O.", "..O", "OOO"};

// Content, not the name, tells the format; the byte-order mark and blank lines before the header
// do not hide it.
TEST_F(files, TheContentTellsEveryFormat)
{
    for (const fixture &f : gliders) {
        SCOPED_TRACE(f.format);
        EXPECT_EQ(rows(readpattern(write("pattern.png", f.text))), glider);
        if (f.added) {
            EXPECT_EQ(rows(readpattern(write("marked.txt", "\xef\xbb\xbf\n  \n" + f.text))),
                      glider);
        }
    }
    const std::string words = write("words.mc", "[M3]\n");
    EXPECT_EQ(failure([&] { return readpattern(words); }),
              words + ": not a pattern or picture that lifeseed reads (tried RLE, plaintext, Life "
                      "1.05, Life 1.06, macrocell, PNG and gzip)");
    // No version of Life 1.0x but those two: "#Life 1.07" is a comment before an RLE header.
    const std::string other = write("other.lif", "#Life 1.07\n0 0\n");
    const std::string message = failure([&] { return readpattern(other); });
    EXPECT_EQ(message.rfind(other + ":2:1: expected \"x = \"", 0), 0u) << message;
}

// Every text format gzipped, whatever the name, in one member or several, with anything after
// the last ignored as zlib's own reader ignores it.
TEST_F(files, GzippedTextOfEveryFormat)
{
    for (const fixture &f : gliders) {
        SCOPED_TRACE(f.format);
        EXPECT_EQ(rows(readpattern(write("g.dat", gzipped(f.text)))), glider);
        EXPECT_EQ(rows(readpattern(write("g.rle.gz", gzipped(f.text, 7)))), glider);
        EXPECT_EQ(rows(readpattern(write("g.gz", gzipped(f.text) + "trailing bytes"))), glider);
    }
}

TEST_F(files, GzipErrorsAndTheCap)
{
    const std::string gz = gzipped(gliders[0].text);
    std::string corrupt = gz;
    corrupt[corrupt.size() - 6] ^= 1; // in the CRC
    const std::string png = "\x89PNG\r\n\x1a\n";
    const std::pair<std::string, std::string> cases[] = {
        {gz.substr(0, gz.size() - 10), "the gzip data ends early"},
        {gz.substr(0, 2), "the gzip data ends early"},
        {corrupt, "gzip data: incorrect data check"},
        {std::string("\x1f\x8b\x09", 3) + std::string(20, '\0'),
         "gzip data: unknown compression method"},
        {gzipped(png + "IHDR"), "gzip data holding no pattern that lifeseed reads (tried RLE, "
                                "plaintext, Life 1.05, Life 1.06, macrocell)"},
        {gzipped(gz), "gzip data holding no pattern that lifeseed reads (tried RLE, plaintext, "
                      "Life 1.05, Life 1.06, macrocell)"},
        // A bomb: 17 kB that would be 17 MiB.
        {gzipped(std::string(17 << 20, '\n')),
         "decompresses to more than 16 MiB, too large for a pattern"},
    };
    for (const auto &[data, why] : cases) {
        const std::string path = write("p.gz", data);
        EXPECT_EQ(failure([&] { return readpattern(path); }), path + ": " + why);
    }

    // The cap holds to the byte: 16 MiB is read, one more is refused.
    std::string most = "#Life 1.06\n0 0\n";
    most.resize(maxinput, '\n');
    EXPECT_EQ(rows(readpattern(write("most.gz", gzipped(most)))), picture{"O"});
    EXPECT_EQ(failure([&] { return readpattern(write("over.gz", gzipped(most + "\n"))); }),
              dir.path + "/over.gz: decompresses to more than 16 MiB, too large for a pattern");
}

// One generation of Life on a picture with room to grow, cropped to its live cells again.
picture step(const picture &p)
{
    const long h = long(p.size()) + 2, w = long(p.empty() ? 0 : p[0].size()) + 2;
    const auto live = [&](long x, long y) {
        return x >= 1 && y >= 1 && y - 1 < long(p.size()) && x - 1 < long(p[0].size()) &&
               p[size_t(y - 1)][size_t(x - 1)] == 'O';
    };
    cells next;
    for (long y = 0; y < h; y++)
        for (long x = 0; x < w; x++) {
            int n = 0;
            for (long dy = -1; dy <= 1; dy++)
                for (long dx = -1; dx <= 1; dx++)
                    n += (dx || dy) && live(x + dx, y + dy);
            if (n == 3 || (n == 2 && live(x, y)))
                next.push_back({x, y});
        }
    return drawn(next);
}

TEST(apgcode, KnownObjectsDecodeToTheirCells)
{
    struct object {
        const char *code;
        picture want;
        int period; // the first generation at which it is itself again, moved or not
    };
    const object objects[] = {
        {"xs4_33", {"OO", "OO"}, 1},                               // block
        {"xp2_7", {"O", "O", "O"}, 2},                             // blinker
        {"xq4_153", {"OOO", "..O", ".O."}, 4},                     // glider
        {"xs6_696", {".O.", "O.O", "O.O", ".O."}, 1},              // beehive
        {"xq4_6frc", {".OO.", "OOO.", "OO.O", ".OOO", "..O."}, 4}, // lightweight spaceship
        {"xp15_4r4z4r4",                                           // pentadecathlon
         {".O.", ".O.", "O.O", ".O.", ".O.", ".O.", ".O.", "O.O", ".O.", ".O."},
         15},
    };
    for (const object &o : objects) {
        SCOPED_TRACE(o.code);
        const picture p = rows(parseapgcode(o.code));
        EXPECT_EQ(p, o.want);
        // And the cells are the object: it comes back first at its period.
        picture now = p;
        for (int g = 1; g <= o.period; g++) {
            now = step(now);
            EXPECT_EQ(now == p, g == o.period) << "generation " << g;
        }
    }
}

TEST(apgcode, RunsOfEmptyColumnsAndStrips)
{
    const std::pair<const char *, cells> cases[] = {
        {"xs2_1w1", {{0, 0}, {3, 0}}},
        {"xs2_1x1", {{0, 0}, {4, 0}}},
        {"xs2_1y01", {{0, 0}, {5, 0}}},
        {"xs2_1ya1", {{0, 0}, {15, 0}}},
        {"xs2_1yz1", {{0, 0}, {40, 0}}},
        {"xs2_1zz1", {{0, 0}, {0, 10}}},
        {"xs2_0w01z01", {{4, 0}, {1, 5}}},
        {"xs5_v", {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}},
        {"xp30_g", {{0, 4}}},
        {"xs0_0", {}},
    };
    for (const auto &[code, live] : cases)
        EXPECT_EQ(rows(parseapgcode(code)), drawn(live)) << code;
}

TEST(apgcode, MalformedCodesSayWhere)
{
    std::string wide = "xs2_1", tall = "xs2_1";
    for (int i = 0; i < 9; i++)
        wide += "yz";
    for (int i = 0; i < 48; i++)
        tall += "z";
    const std::pair<std::string, std::string> cases[] = {
        {"xs4_", "apgcode xs4_, character 5: expected the cells after '_'"},
        {"xs4_3!", "apgcode xs4_3!, character 6: unexpected '!'; expected a column '0'-'9' or "
                   "'a'-'v', 'w', 'x', 'y' or 'z'"},
        {"xs4_33A", "apgcode xs4_33A, character 7: unexpected 'A'; expected a column '0'-'9' or "
                    "'a'-'v', 'w', 'x', 'y' or 'z'"},
        {"xs4_3y", "apgcode xs4_3y, character 7: expected '0'-'9' or 'a'-'z' after 'y', for 4 to "
                   "39 empty columns"},
        {"xs4_3y_3", "apgcode xs4_3y_3, character 7: expected '0'-'9' or 'a'-'z' after 'y', for "
                     "4 to 39 empty columns"},
        {"xq4", "apgcode xq4, character 1: expected \"xs\", \"xp\" or \"xq\", the population or "
                "period, and '_'"},
        {wide + "1", "apgcode " + wide +
                         "1: a 353 x 1 pattern does not fit: 33 columns too wide "
                         "for the 320 x 240 board"},
        {tall + "1", "apgcode " + tall +
                         "1: a 1 x 241 pattern does not fit: 1 row too tall for "
                         "the 320 x 240 board"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(failure([&] { return parseapgcode(c.first); }), c.second) << c.first;
}

TEST(apgcode, WhatLooksLikeOne)
{
    for (const char *name : {"xs4_33", "xp2_7", "xq4_153", "xs4_", "xp15_bad!"})
        EXPECT_TRUE(apgcodelike(name)) << name;
    for (const char *name : {"glider.rle", "xs4", "xs_33", "xr4_33", "x4_33", "./xs4_33", ""})
        EXPECT_FALSE(apgcodelike(name)) << name;
}

// Golly's reading of random soups in every new format, plain and gzipped, against lifeseed's:
// files this test writes, and macrocell files that Golly writes itself.
class golly : public files
{
  protected:
    // The cells bgolly reads from a file: its own RLE of them, read back by lifeseed's RLE reader.
    picture bgolly(const std::string &path)
    {
        const std::string out = dir.path + "/golly.rle";
        std::remove(out.c_str());
        const std::string command =
            "'" BGOLLY "' -a HashLife -m 0 -q -q -o '" + out + "' '" + path + "' >/dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream in(out, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return rows(parserle(s.str(), out));
    }
};

TEST_F(golly, ReadsEverySoupAsLifeseedDoes)
{
    std::mt19937 random(20261223);
    const auto uniform = [&](long lo, long hi) {
        return std::uniform_int_distribution<long>(lo, hi)(random);
    };
    const char *const ends[] = {"\n", "\r\n", "\r"};
    int files = 0, agree = 0;
    for (int soup = 0; soup < 40; soup++) {
        // Mostly small soups, some as large as the board.
        const long width = soup % 8 == 0 ? 320 : uniform(1, 90);
        const long height = soup % 8 == 0 ? 240 : uniform(1, 70);
        const int density = int(uniform(5, 60));
        picture p(size_t(height), std::string(size_t(width), '.'));
        for (auto &row : p)
            for (char &c : row)
                c = uniform(0, 99) < density ? 'O' : '.';
        p[0][0] = p[size_t(height - 1)][size_t(width - 1)] = 'O'; // the box is the soup's
        const std::string end = ends[soup % 3];

        // Life 1.06: cells in random order, around a random origin.
        const long ox = uniform(-100000, 100000), oy = uniform(-100000, 100000);
        cells live = liveof(p);
        std::shuffle(live.begin(), live.end(), random);
        std::string l106 = "#Life 1.06" + end;
        for (auto [x, y] : live)
            l106 += std::to_string(x + ox) + " " + std::to_string(y + oy) + end;

        // Life 1.05: bands of rows, each split in two blocks, placed by "#P".
        std::string l105 =
            "#Life 1.05" + end + "#D soup " + std::to_string(soup) + end + "#N" + end;
        for (long top = 0; top < height;) {
            const long rowsin = std::min(height - top, uniform(1, 30));
            const long split = uniform(0, width);
            for (auto [left, right] : {std::pair<long, long>{0, split}, {split, width}}) {
                if (left == right)
                    continue;
                l105 += "#P " + std::to_string(left + ox) + " " + std::to_string(top + oy) + end;
                for (long y = top; y < top + rowsin; y++) {
                    std::string row;
                    for (long x = left; x < right; x++)
                        row += p[size_t(y)][size_t(x)] == 'O' ? '*' : '.';
                    const size_t last = row.find_last_of('*');
                    l105 += (last == std::string::npos ? "." : row.substr(0, last + 1)) + end;
                }
            }
            top += rowsin;
        }

        std::string mc = macrocell(p), mcend;
        for (char c : mc)
            mcend += c == '\n' ? end : std::string(1, c);

        // Golly's own macrocell of the soup, from its RLE.
        std::string rle = "x = " + std::to_string(width) + ", y = " + std::to_string(height) + "\n";
        for (const auto &row : p) {
            for (char c : row)
                rle += c == 'O' ? 'o' : 'b';
            rle += "$\n";
        }
        rle += "!\n";
        const std::string source = write("soup.rle", rle);
        const std::string mine = "soup" + std::to_string(soup);
        for (const char *ext : {".mc", ".mc.gz"}) {
            const std::string command = "'" BGOLLY "' -a HashLife -m 0 -q -q -o '" + dir.path +
                                        "/" + mine + "golly" + ext + "' '" + source +
                                        "' >/dev/null 2>&1";
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
        }

        std::vector<std::string> paths = {mine + "golly.mc", mine + "golly.mc.gz"};
        for (const auto &[suffix, text] :
             {std::pair<std::string, std::string>{"105", l105}, {"106", l106}, {"mc", mcend}}) {
            write(mine + "." + suffix, text);
            write(mine + "." + suffix + ".gz", gzipped(text));
            paths.push_back(mine + "." + suffix);
            paths.push_back(mine + "." + suffix + ".gz");
        }
        for (const std::string &name : paths) {
            SCOPED_TRACE(name);
            const std::string path = dir.path + "/" + name;
            const picture theirs = bgolly(path);
            const picture ours = rows(readpattern(path));
            EXPECT_EQ(ours, p);
            files++;
            agree += ours == theirs;
            EXPECT_EQ(ours, theirs);
        }
    }
    RecordProperty("files", files);
    RecordProperty("agree", agree);
    std::printf("%d files, lifeseed and Golly agree on %d\n", files, agree);
}

} // namespace
