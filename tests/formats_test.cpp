// SPDX-License-Identifier: MIT
// lifeseed's readers of Life 1.05, Life 1.06, macrocell, gzip and apgcodes.
#include <algorithm>
#include <climits>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "formats.h"
#include "input.h"
#include "orient.h"
#include "patterncheck.h"
#include "readpattern.h"
#include "tempdir.h"

namespace
{

using cells = std::vector<std::pair<long, long>>;

// The picture of live cells given by their places, cropped to their box.
picture drawn(const cells &live)
{
    // An empty list gives a picture of no rows, the same value as the {} that the cases without
    // live cells expect; live[0] below needs at least one cell.
    if (live.empty())
        return {};
    // The box grows from the first cell, not from 0, 0. Otherwise cells far from the origin, or
    // all on one side of it, would drag the origin into the picture.
    long left = live[0].first, right = left, top = live[0].second, bottom = top;
    for (auto [x, y] : live) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    // Both edges belong to the box, hence the + 1: columns -3 to 10 make 14. All cells start dead,
    // and a cell given twice is simply set twice.
    picture p(size_t(bottom - top + 1), std::string(size_t(right - left + 1), '.'));
    for (auto [x, y] : live)
        p[size_t(y - top)][size_t(x - left)] = 'O';
    return p;
}

// Appends a leaf of one live cell in a corner and a chain of nodes up to level top, each holding
// the one below in the same corner: one cell in the corner of a square of side 2^top. count is
// the number of nodes before; the chain's last is the top.
int chain(std::string &out, int &count, int top, bool southeast)
{
    // A leaf is an 8 x 8 square, level 3, with '$' ending a row. Seven '$' skip rows 0 to 6, then
    // seven dots put the cell at column 7 of row 7, the south-east corner. The lone "*" is the
    // north-west corner.
    out += southeast ? "$$$$$$$.......*$\n" : "*\n";
    // Each turn first counts the line written just before it, so below is that line's number.
    // Children stand in the order NW NE SW SE, with 0 for an empty one. From count 0 with top 4
    // and southeast, the leaf is node 1 and the next line is "4 0 0 0 1".
    for (int level = 4; level <= top; level++) {
        const std::string below = std::to_string(++count);
        out +=
            std::to_string(level) + (southeast ? " 0 0 0 " + below : " " + below + " 0 0 0") + "\n";
    }
    // Counts the last line written, which no later turn of the loop did. As count is a reference,
    // a second chain in the same text goes on numbering where this one stopped.
    return ++count;
}

// The same text with other line ends, blanks before every line, or a byte-order mark: all read
// alike.
std::vector<std::pair<std::string, std::string>> variants(const std::string &text)
{
    // The first of each pair names the variant for the failure trace, the second is the text to
    // read.
    std::vector<std::pair<std::string, std::string>> out;
    for (const char *ends : lineends)
        out.push_back({ends, withends(text, ends)});
    // Blanks go before the first line here and after every newline below, the last one too, so a
    // text that ends in a newline gains a final line of nothing but blanks.
    std::string indented = "  \t";
    for (char c : text)
        indented += c == '\n' ? std::string("\n \t ") : std::string(1, c);
    out.push_back({"blanks before each line", indented});
    out.push_back({"byte-order mark", "\xef\xbb\xbf" + text});
    return out;
}

// A text that must be read. The wanted picture is cropped to its live cells, so a case shows how
// cells lie to each other, not where the pattern stands on the plane.
struct textcase {
    const char *name;
    std::string text;
    picture want;
};

// A text that must be refused. It is tried as it stands, without the variants: blanks before a
// line would shift the character numbers in the messages.
struct errorcase {
    std::string text;
    std::string message; // the whole message, where and why
};

using parser = pattern (*)(const std::string &, const std::string &);

// Every case reads to its cells in every variant of its text.
void readsall(parser parse, const std::vector<textcase> &cases)
{
    // The traces name the case and the variant, without which a failure in these nested loops
    // could not be told from its neighbours.
    for (const textcase &c : cases)
        for (const auto &variant : variants(c.text)) {
            SCOPED_TRACE(std::string(c.name) + ", " + variant.first);
            const std::string &text = variant.second;
            // "read" is what failure gives when the call throws nothing. On an error this line
            // shows the parser's message; the plain call after it would then throw and end the
            // test.
            EXPECT_EQ(failure([&] { return parse(text, "p"); }), "read");
            EXPECT_EQ(rows(parse(text, "p")), c.want);
        }
}

// The name "p" passed to the parser opens each message. Where one place is at fault, the line and
// character follow, both counted from 1, as in "p:3:2:"; an error of the whole pattern, such as
// its size, has the name alone.
void failsall(parser parse, const std::vector<errorcase> &cases)
{
    for (const errorcase &c : cases)
        EXPECT_EQ(failure([&] { return parse(c.text, "p"); }), c.message) << c.text;
}

// The tail that messages about other rules share. The cases put the place and the quoted rule
// before it, as a std::string, since two character arrays cannot be joined with +.
const char wrongrule[] = "this display runs only Conway's rule, B3/S23";
// Here the rule itself is Conway's and the bounded grid after ':' is refused, so the message
// compares the sizes instead of naming the rule as wrong.
const char torus[] = "rule \"B3/S23:T72,48\": a 72 x 48 torus is not this 320 x 240 board";

// Rows and columns grow down and to the right from the place in "#P X Y", and later blocks add
// cells without clearing any.
TEST(life105, BlocksAtTheirPlaces)
{
    // The case of "#P" with one number runs so: the cell at 5, 7 leaves the next row at 8; "#P 2"
    // changes the column alone, giving 2, 8; the bare "#P" changes neither, giving 2, 9. In the
    // largest pattern that fits, columns 0 to 319 and rows 0 to 239 are used, 320 x 240 in all.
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
            // As Golly reads them: a bare "#P" keeps the block where the rows left it, and
            // "#P X" moves only its column.
            {"a bare #P, as in Golly's acorn.lif",
             "#Life 1.05\n#D Acorn\n#P\n.*\n...*\n**..***\n",
             {".O.....", "...O...", "OO..OOO"}},
            {"#P with one number, and a bare one after a block",
             "#Life 1.05\n#P 5 7\n*\n#P 2\n*\n#P\n*\n", drawn({{5, 7}, {2, 8}, {2, 9}})},
            {"no #Life 1.05 line, as search programs write it",
             "#P -1 -1\n.*\n..*\n***\n#D after the first block\n",
             {".O.", "..O", "OOO"}},
            // The last rule line wins, "#N" being Conway's rule; "#r" is a comment.
            {"#R 34/34, then #N", "#Life 1.05\n#R 34/34\n#N\n#P 0 0\n*\n", {"O"}},
            {"#R 34/34, then #R 23/3", "#Life 1.05\n#R 34/34\n#P 0 0\n*\n#R 23/3\n", {"O"}},
            {"#r is a comment", "#Life 1.05\n#r 34/34\n#P 0 0\n*\n", {"O"}},
            {"a rule without a slash", "#Life 1.05\n#R b3s23\n#P 0 0\n*\n", {"O"}},
        });
}

TEST(life105, ErrorsSayWhereAndWhy)
{
    // Places point at the first character that is wrong: in "#P 0 y" the 'y' is character 6. Sizes
    // count both ends, so cells at columns 0 and 320 are 321 wide, and rows -240 to 0 are 241
    // tall.
    failsall(
        parselife105,
        {
            {"#Life 1.05\n#P 0 0\n*O\n", "p:3:2: unexpected 'O'; expected '.', '*' or a '#' line"},
            {"#Life 1.05\n#P 0 y\n*\n", "p:2:6: expected the block's row after its column"},
            {"#Life 1.05\n#N\n#R 34/34\n#P 0 0\n*\n",
             std::string("p:3:4: rule \"34/34\": ") + wrongrule},
            {"#P 0 0\n*\n#R 34/34\n", std::string("p:3:4: rule \"34/34\": ") + wrongrule},
            {"#Life 1.05\n#R 23/3 x\n", "p:2:9: expected the end of the line after the rule"},
            {"#Life 1.05\n#R 34 /34\n", std::string("p:2:4: rule \"34\": ") + wrongrule},
            {"#Life 1.05\n#R 34/34\n#P 0 0\n*O\n",
             std::string("p:2:4: rule \"34/34\": ") + wrongrule},
            {"#Life 1.05\n#P x 0\n", "p:2:4: expected the block's column after \"#P\""},
            {"#Life 1.05\n#P 1 2 3\n", "p:2:8: expected the end of the line after \"#P X Y\""},
            {"#Life 1.05\n#P 0 -1000000001\n", "p:2:6: number outside -1000000000 to 1000000000"},
            {"#Life 1.05\n#R 23/36\n", std::string("p:2:4: rule \"23/36\": ") + wrongrule},
            {"#Life 1.05\n#R B3/S23:T72,48\n#P 0 0\n*\n", std::string("p:2:4: ") + torus},
            {"#Life 1.05\n#P 0 0\n*\n#P 320 0\n*\n",
             "p: a 321 x 1 pattern does not fit: 1 column too wide for the 320 x 240 board"},
            {"#Life 1.05\n*\n#P 0 -240\n*\n",
             "p: a 1 x 241 pattern does not fit: 1 row too tall for the 320 x 240 board"},
            {"x = 1, y = 1\no!\n", "p:1:1: expected \"#Life 1.05\""},
        });
}

// Each line is one cell, column then row, with rows growing downwards. Order does not matter, and
// a cell listed twice is still one cell.
TEST(life106, CellsAtTheirPlaces)
{
    // In the first case the columns run from -2 to 1 and the rows from -1 to 1, so the cell 0 0
    // lands in the third column of the second row. The plane of 320 x 240 is accepted because it
    // is the board's own size.
    readsall(parselife106,
             {
                 {"negative coordinates",
                  "#Life 1.06\n0 0\n-2 -1\n1 -1\n-1 1\n",
                  {"O..O", "..O.", ".O.."}},
                 {"comments, blank lines, tabs, signs and a cell twice",
                  "#Life 1.06\n#D a comment\n\n3\t  +4\n3 4\n4 5\n",
                  {"O.", ".O"}},
                 {"far from the origin",
                  "#Life 1.06\n1000000000 -1000000000\n999999999 -999999999\n",
                  {".O", "O."}},
                 {"Conway's rule", "#Life 1.06\n#R 23/3\n0 0\n", {"O"}},
                 {"a plane of the board's size", "#Life 1.06\n#R B3/S23:P320,240\n0 0\n", {"O"}},
                 {"a header alone: no cells", "#Life 1.06\n", {}},
                 {"#R 34/34, then #N", "#Life 1.06\n#R 34/34\n#N\n0 0\n", {"O"}},
                 {"#R 34/34, then #R B3S23", "#Life 1.06\n#R 34/34\n0 0\n#R B3S23\n", {"O"}},
             });
}

// A '+' is refused before the column but accepted before the row, as "3 +4" in the test above
// shows.
TEST(life106, ErrorsSayWhereAndWhy)
{
    // For a number missing at the end of a line the place is one past its last character: "1"
    // gives character 2. Blanks before a '#' line count, so the rule in "  #R  B3" starts at
    // character 7. The widest span, -1000000000 to 1000000000, is 2000000001 columns, which is
    // 1999999681 more than 320.
    failsall(parselife106,
             {
                 {"#Life 1.06\n1 x\n", "p:2:3: expected the cell's row after its column"},
                 {"#Life 1.06\n1\n", "p:2:2: expected the cell's row after its column"},
                 {"#Life 1.06\n1 2 3\n", "p:2:5: expected the end of the line after \"X Y\""},
                 {"#Life 1.06\n+1 2\n",
                  "p:2:1: a '+' before the cell's column, a line Golly reads no cell from"},
                 {"#Life 1.06\n1-2\n", "p:2:2: expected a blank between the cell's column and row"},
                 {"#Life 1.06\n0 0\nx y\n", "p:3:1: expected a cell's column, or a '#' line"},
                 {"#Life 1.06\n1000000001 0\n", "p:2:1: number outside -1000000000 to 1000000000"},
                 {"#Life 1.06\n#R B36/S23\n", std::string("p:2:4: rule \"B36/S23\": ") + wrongrule},
                 {"#Life 1.06\n0 0\n  #R  B3/S23:T72,48 \n", std::string("p:3:7: ") + torus},
                 {"#Life 1.06\n#R 23/3\n#R 34/34\n0 0\n",
                  std::string("p:3:4: rule \"34/34\": ") + wrongrule},
                 {"#Life 1.06\n0 0\n0 240\n",
                  "p: a 1 x 241 pattern does not fit: 1 row too tall for the 320 x 240 board"},
                 {"#Life 1.06\n-1000000000 0\n1000000000 0\n",
                  "p: a 2000000001 x 1 pattern does not fit: 1999999681 columns too wide for the "
                  "320 x 240 board"},
                 {"#Life 1.05\n", "p:1:1: expected \"#Life 1.06\""},
             });
}

// Nodes are numbered from 1 in the order of their lines, and the last line is the root. The texts
// built by code below depend on that numbering.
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
    // Nothing is written yet but the header, which is no node, so the first leaf becomes node 1.
    int count = 0;
    // The two initialisers run from left to right, so the second chain follows the first in text
    // and numbers. Each has a leaf and 197 nodes for levels 4 to 200, which makes a 198 and b 396.
    // As north-west and south-east children of the root, their cells touch at the corner in the
    // middle.
    const int a = chain(deep, count, 200, true), b = chain(deep, count, 200, false);
    deep += "201 " + std::to_string(a) + " 0 0 " + std::to_string(b) + "\n";
    // Nodes of nothing but empty leaves, as far from the live cell as the board is wide.
    std::string hollow = "[M2]\n$$\n";
    // The empty leaf is node 1, so the node of level L is number L - 2 and its child is L - 3:
    // level 4 has four times node 1, level 10 four times node 7.
    for (int level = 4; level <= 10; level++) {
        const std::string below = " " + std::to_string(level - 3);
        hollow += std::to_string(level) + below + below + below + below + "\n";
    }
    // One leaf and the seven nodes of levels 4 to 10 are written, and chain must start from that
    // number.
    count = 8;
    // The chain takes numbers 9 to 16, so the root reads "11 8 0 0 16". Its north-west quarter is
    // 1024 cells wide and empty; if it counted towards the box, the pattern would not fit the
    // board.
    const int c = chain(hollow, count, 10, false);
    hollow += "11 8 0 0 " + std::to_string(c) + "\n";
    // Live cells in two opposite corners make the box exactly 320 x 240, with the writer macrocell
    // doing the splitting into leaves.
    std::string fits = macrocell(drawn({{0, 0}, {319, 239}}));
    // In the glider, leaf 1 is the north-east child and leaf 2 the south-east, so row 7 of the
    // first lies directly above row 0 of the second. In the case of an empty root, node 2 does
    // hold a live cell, but the root, node 3, does not refer to it.
    readsall(parsemacrocell,
             {
                 {"Golly's glider across two leaves",
                  "[M2] (golly 3.3)\n#R B3/S23\n$$$$$$$.*$\n..*$***$\n4 0 1 0 2\n",
                  {".O.", "..O", "OOO"}},
                 {"levels that share nodes", "[M2]\n**$**$\n4 1 0 0 1\n5 2 0 0 2\n6 0 3 0 0\n",
                  diagonal},
                 {"comments, blank lines and blanks between numbers",
                  "[M2]\n#C made by hand\n\n.*$*\n#G 0\n4  0  1\t0 0\n",
                  {".O", "O."}},
                 {"an unbounded plane", "[M2]\n#R b3/s23:p0,0\n*\n4 1 0 0 0\n", {"O"}},
                 {"an empty leaf is no cells", "[M2]\n$$\n*\n4 1 0 0 2\n", {"O"}},
                 {"an empty root: no cells", "[M2]\n*\n4 1 0 0 0\n5 0 0 0 0\n", {}},
                 {"the last rule line wins", "[M2]\n#R 34/34\n#R B3/S23\n*\n4 1 0 0 0\n", {"O"}},
                 {"a tree of 201 levels", deep, {"O.", ".O"}},
                 {"nodes of empty leaves are no cells", hollow, {"O"}},
                 {"the board's size exactly", fits, drawn({{0, 0}, {319, 239}})},
             });
}

// A child must be defined on an earlier line and be exactly one level below its parent, with 0
// allowed at any level. These two rules keep a tree free of loops.
TEST(macrocell, ErrorsSayWhereAndWhy)
{
    // Two cells 2^200 apart.
    std::string huge = "[M2]\n";
    // The numbering starts afresh, as huge is a text of its own.
    int count = 0;
    // One chain is enough: the root names node 198 twice, as its north-west and its south-east
    // child, so the two cells are a whole quarter's side apart in both directions.
    const int one = chain(huge, count, 200, false);
    huge += "201 " + std::to_string(one) + " 0 0 " + std::to_string(one) + "\n";
    // Eight '$' end the eight rows of a leaf, so whatever comes ninth is at fault, be it a cell or
    // another '$'. The JvN29 text has a node of level 1, an error in a Conway tree, yet the
    // message must be about the rule. A distance of 2^200 is beyond any long, so that size is told
    // as a power of two.
    failsall(
        parsemacrocell,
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
            {"[M2]\n*\n4 1 0 0 99999999999\n", "p:3:9: number larger than 2147483647"},
            {"[M2]\n#R B36/S23\n*\n", std::string("p:2:4: rule \"B36/S23\": ") + wrongrule},
            {"[M2] (golly 4.2)\n#R B3/S23:T72,48\n*\n4 1 0 0 0\n", std::string("p:2:4: ") + torus},
            // "#N" is no rule in macrocell.
            {"[M2]\n#R 34/34\n#N\n*\n4 1 0 0 0\n",
             std::string("p:2:4: rule \"34/34\": ") + wrongrule},
            // A tree of more than two states, refused for its rule.
            {"[M2]\n#R JvN29\n1 0 1 2 3\n2 1 1 1 1\n",
             "p:2:4: rule \"JvN29\": " + std::string(wrongrule)},
            {"[M2]\nhello\n", "p:2:1: unexpected 'h'; expected a leaf of '.', '*' and '$', a "
                              "node \"LEVEL NW NE SW SE\" or a '#' line"},
            {"[M2]\n#C nothing\n", "p: no tree: the file ends before its first node"},
            {"[M2]\n**$**$\n",
             "p: the last node, the tree's root, is a leaf, not a node of level 4 or more"},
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
        // The live cells are the two ends of a row of 1024, one row high, so only the width can be
        // too large.
        return parsemacrocell(macrocell(drawn({{0, 0}, {1023, 0}})), "p");
    });
    // The number that follows this text is not fixed here; it is checked as a range instead.
    const std::string lead =
        "p: the pattern does not fit the 320 x 240 board: its live cells span more than ";
    // rfind from position 0 can match only at the start, which makes it a test for a prefix. The
    // assertion ends the test on a mismatch, as the next lines would cut and convert a text that
    // may have no number there.
    ASSERT_EQ(message.rfind(lead, 0), 0u) << message;
    // stol stops at the first character that is no digit, so the word after the number does no
    // harm.
    const long bound = std::stol(message.substr(lead.size()));
    // The bound must be at least twice the board's 320 columns, and below 1024, because "more than
    // 1024" would be untrue of a pattern 1024 wide.
    EXPECT_GE(bound, 640) << message;
    EXPECT_LT(bound, 1024) << message;
    // The blank and the word are the last 8 characters. Ending there also shows that nothing is
    // said of rows.
    EXPECT_EQ(message.substr(message.size() - 8), " columns") << message;
}

// GoogleTest makes a new object of this class for each TEST_F, so no test sees the directory
// object of another, and names such as "p.gz" can be used again.
class files : public ::testing::Test
{
  protected:
    // write puts a text under the given name and returns the path, which readpattern takes and
    // which then opens its error messages.
    tempdir dir;
};

// One small fixture of each text format, the same glider in all.
struct fixture {
    // Used for the failure trace alone; the reader is never told the format.
    const char *format;
    std::string text;
    bool added; // one of the formats added beside RLE and plaintext
};
// The texts place the glider differently, some at negative coordinates, and compare equal because
// the pictures are cropped. The first entry must stay a readable pattern: the test of gzip errors
// builds its damaged files from it.
const fixture gliders[] = {
    {"RLE", "#N Glider\nx = 3, y = 3, rule = B3/S23\nbo$2bo$3o!\n", false},
    {"plaintext", "!Name: Glider\n.O.\n..O\nOOO\n", false},
    {"Life 1.05", "#Life 1.05\n#D Glider\n#N\n#P -1 -1\n.*\n..*\n***\n", true},
    {"Life 1.05 without its first line", "#P -1 -1\n.*\n..*\n***\n", true},
    {"RLE without a header", "#N Glider\n#r B3/S23\nbo$2bo$3o!\n", true},
    {"Life 1.06", "#Life 1.06\n0 -1\n1 0\n-1 1\n0 1\n1 1\n", true},
    {"macrocell", "[M2] (golly 3.3)\n#R B3/S23\n$$$$$$$.*$\n..*$***$\n4 0 1 0 2\n", true},
};
// The common answer for every entry above, whatever format or compression it is read through.
const picture glider = {".O.", "..O", "OOO"};

// Content, not the name, tells the format; the byte-order mark and blank lines before the header
// do not hide it.
TEST_F(files, TheContentTellsEveryFormat)
{
    for (const fixture &f : gliders) {
        SCOPED_TRACE(f.format);
        // The misleading ending .png checks that a name does not send text to a picture reader.
        EXPECT_EQ(rows(readpattern(dir.write("pattern.png", f.text))), glider);
        if (f.added) {
            // The mark is followed by an empty line and a line of two blanks, so the format's
            // first line is the third of the file.
            EXPECT_EQ(rows(readpattern(dir.write("marked.txt", "\xef\xbb\xbf\n  \n" + f.text))),
                      glider);
        }
    }
    // One character away from the macrocell header "[M2]", and with a matching name, yet it must
    // fall through every format to the general message.
    const std::string words = dir.write("words.mc", "[M3]\n");
    EXPECT_EQ(failure([&] { return readpattern(words); }),
              words +
                  ": not a pattern or picture that lifeseed reads (tried RLE, plaintext, Life "
                  "1.05, Life 1.06, macrocell, PNG, JPEG, GIF, WebP, HEIF, AVIF, TIFF, BMP and gzip)");
    // No version of Life 1.0x but those two: "#Life 1.07" is a comment before RLE's runs, of
    // which "0 0" is none.
    const std::string other = dir.write("other.lif", "#Life 1.07\n0 0\n");
    EXPECT_EQ(failure([&] { return readpattern(other); }),
              other + ":2:2: a blank after a run count, which Golly reads as no count at all");
    // MCell keeps its cells in '#' lines; it is not read as comments.
    const std::string mcell = dir.write("p.mcl", "#MCell 4.20\n#GAME Generations\n#L .A$AA\n");
    // The message has no line number because the format as a whole is refused.
    EXPECT_EQ(failure([&] { return readpattern(mcell); }),
              mcell + ": MCell, a format lifeseed does not read");
}

// Every text format gzipped, whatever the name, in one member or several, with anything after
// the last ignored as zlib's own reader ignores it.
TEST_F(files, GzippedTextOfEveryFormat)
{
    for (const fixture &f : gliders) {
        SCOPED_TRACE(f.format);
        // The second argument, where given, is how many bytes of text go into each member. With 7,
        // even the line "#Life 1.05" is split between two members, so the text must be joined
        // before its format is told.
        EXPECT_EQ(rows(readpattern(dir.write("g.dat", gzipped(f.text)))), glider);
        EXPECT_EQ(rows(readpattern(dir.write("g.rle.gz", gzipped(f.text, 7)))), glider);
        EXPECT_EQ(rows(readpattern(dir.write("g.gz", gzipped(f.text) + "trailing bytes"))), glider);
    }
}

TEST_F(files, GzipErrorsAndTheCap)
{
    // The valid file from which the cut and the altered ones below are made.
    const std::string gz = gzipped(gliders[0].text);
    std::string corrupt = gz;
    // A gzip member ends with four bytes of CRC and four of length, so the sixth byte from the end
    // is the third of the CRC. One changed bit there leaves the compressed data readable and makes
    // only the checksum disagree.
    corrupt[corrupt.size() - 6] ^= 1; // in the CRC
    const std::string png = "\x89PNG\r\n\x1a\n";
    // Cutting 10 bytes removes the 8-byte trailer and the last 2 bytes of compressed data, while
    // the 2-byte text is just the mark that tells gzip. Method 9 stands where gzip has 8 for
    // deflate. Gzip inside gzip is unpacked once and then refused.
    const std::pair<std::string, std::string> cases[] = {
        {gz.substr(0, gz.size() - 10), "the gzip data ends early"},
        {gz.substr(0, 2), "the gzip data ends early"},
        {corrupt, "gzip data: incorrect data check"},
        {std::string("\x1f\x8b\x09", 3) + std::string(20, '\0'),
         "gzip data: unknown compression method"},
        {gzipped(png + "IHDR"),
         "gzip data holding a PNG picture, which lifeseed reads only as it is"},
        {gzipped(gz), "gzip data holding no pattern that lifeseed reads (tried RLE, plaintext, "
                      "Life 1.05, Life 1.06, macrocell)"},
        // A bomb: 17 kB that would be 17 MiB.
        {gzipped(std::string(17 << 20, '\n')),
         "decompresses to more than 16 MiB, too large for a pattern"},
        // And one of 17 members, each 1 MiB: the cap counts them all.
        {gzipped(std::string(17 << 20, '\n'), 1 << 20),
         "decompresses to more than 16 MiB, too large for a pattern"},
    };
    // All these messages have the path and no line, since they are about the compressed data and
    // not a place in its text.
    for (const auto &[data, why] : cases) {
        const std::string path = dir.write("p.gz", data);
        EXPECT_EQ(failure([&] { return readpattern(path); }), path + ": " + why);
    }

    // The cap holds to the byte: 16 MiB is read, one more is refused.
    std::string most = "#Life 1.06\n0 0\n";
    // Blank lines hold no cells in Life 1.06, so padding with newlines brings the text to exactly
    // maxinput bytes and leaves its single live cell as it was.
    most.resize(maxinput, '\n');
    EXPECT_EQ(rows(readpattern(dir.write("most.gz", gzipped(most)))), picture{"O"});
    // The same text with one byte more. The path is spelled out because the file is written inside
    // the call being tested.
    EXPECT_EQ(failure([&] { return readpattern(dir.write("over.gz", gzipped(most + "\n"))); }),
              dir.path + "/over.gz: decompresses to more than 16 MiB, too large for a pattern");
}

// One generation of Life on a picture with room to grow, cropped to its live cells again.
picture step(const picture &p)
{
    // A birth can happen at most one cell outside the box, so one row or column more on each side
    // is enough. An empty picture has no p[0] to measure and counts as 0 wide.
    const long h = long(p.size()) + 2, w = long(p.empty() ? 0 : p[0].size()) + 2;
    // Takes places in the enlarged grid, where the picture starts at 1, 1; anything outside it is
    // dead. The test of y comes before p[0] is touched, so an empty picture is never indexed.
    const auto live = [&](long x, long y) {
        return x >= 1 && y >= 1 && y - 1 < long(p.size()) && x - 1 < long(p[0].size()) &&
               p[size_t(y - 1)][size_t(x - 1)] == 'O';
    };
    // The new cells are gathered apart from p, as every cell must see the neighbours of the old
    // generation.
    cells next;
    for (long y = 0; y < h; y++)
        for (long x = 0; x < w; x++) {
            // Live neighbours among the eight around the cell; (dx || dy) is false for the cell
            // itself and leaves it out.
            int n = 0;
            for (long dy = -1; dy <= 1; dy++)
                for (long dx = -1; dx <= 1; dx++)
                    n += (dx || dy) && live(x + dx, y + dy);
            // Conway's rule: three neighbours give a live cell in either case, two keep one that
            // is already alive.
            if (n == 3 || (n == 2 && live(x, y)))
                next.push_back({x, y});
        }
    // Cropping drops the position, so a glider equals its first picture again after 4 generations
    // though it has moved by a cell each way.
    return drawn(next);
}

TEST(apgcode, KnownObjectsDecodeToTheirCells)
{
    // The code, its cells as they should be decoded, and how long the object takes to repeat.
    struct object {
        const char *code;
        picture want;
        int period; // the first generation at which it is itself again, moved or not
    };
    // A character is a column of five cells, its lowest bit the top one. In xq4_153 the columns
    // are 1 (row 0), 5 (rows 0 and 2) and 3 (rows 0 and 1), which gives OOO, ..O, .O. as rows.
    // Letters go on from 9, so r is 27: rows 0, 1, 3 and 4. A 'z' starts the next strip, five rows
    // down.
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
        // Every generation up to the period is checked, so an object that repeats too early fails
        // as well as one that does not repeat in time.
        for (int g = 1; g <= o.period; g++) {
            now = step(now);
            EXPECT_EQ(now == p, g == o.period) << "generation " << g;
        }
    }
}

// The live cells are given by column and row, as counted from the start of the code's first strip.
TEST(apgcode, RunsOfEmptyColumnsAndStrips)
{
    // 'w' is 2 empty columns, 'x' is 3, and 'y' with a digit is 4 plus its value: in 1ya1 that is
    // 4 + 10, so the second cell is in column 15. Each 'z' goes back to column 0 and down 5 rows,
    // so zz leads to row 10. 'v' is 31, a full column of five.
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
    };
    // Both sides are cropped, so xp30_g, one cell in row 4, is compared as a single "O".
    for (const auto &[code, live] : cases)
        EXPECT_EQ(rows(parseapgcode(code)), drawn(live)) << code;
}

// Characters are counted from 1, and one that is missing at the end is reported one past the last.
TEST(apgcode, MalformedCodesSayWhere)
{
    // Two codes just too large for the board; the table adds the last "1" to each.
    std::string wide = "xs2_1", tall = "xs2_1";
    // The 'z' after 'y' is a count here, not the end of a strip: nine times 39 empty columns and
    // the two live ones are 353.
    for (int i = 0; i < 9; i++)
        wide += "yz";
    // 48 strips of 5 rows put the last cell in row 240, which makes 241 rows.
    for (int i = 0; i < 48; i++)
        tall += "z";
    // The messages quote at most 40 characters of a code and then "...", yet the character number
    // is that of the whole code: 4 + 100000 + 1 is 100005. The largest population or period is
    // seventeen nines, which is read; one more is refused. A population of 0 is reported before
    // the lack of live cells.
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
        {"xr4_33", "apgcode xr4_33, character 1: expected \"xs\", \"xp\" or \"xq\", the population "
                   "or period, and '_'"},
        {"XS4_33", "apgcode XS4_33, character 1: unexpected 'X'; an apgcode begins \"xs\", \"xp\" "
                   "or \"xq\", in lower case"},
        {"xP2_7", "apgcode xP2_7, character 2: unexpected 'P'; an apgcode begins \"xs\", \"xp\" or "
                  "\"xq\", in lower case"},
        {"xq_153", "apgcode xq_153, character 3: expected the period, in digits"},
        {"xq_", "apgcode xq_, character 3: expected the period, in digits"},
        {"xs_33", "apgcode xs_33, character 3: expected the population, in digits"},
        {"xq4", "apgcode xq4, character 4: expected '_' after the period"},
        {"xs0_0", "apgcode xs0_0, character 3: a population of 0"},
        {"xp0_7", "apgcode xp0_7, character 3: a period of 0"},
        {"xp99999999999999999_7", "read"},
        {"xp100000000000000000_7", "apgcode xp100000000000000000_7, character 3: the period is "
                                   "too large: more than 99999999999999999"},
        {"xs" + std::string(100, '9') + "_33",
         "apgcode xs" + std::string(38, '9') +
             "..., character 3: the population is too large: more than 99999999999999999"},
        {"xs4_0", "apgcode xs4_0: no live cell"},
        {"xs4_0wz0", "apgcode xs4_0wz0: no live cell"},
        {wide + "1", "apgcode " + wide +
                         "1: a 353 x 1 pattern does not fit: 33 columns too wide "
                         "for the 320 x 240 board"},
        {tall + "1", "apgcode " + tall.substr(0, 40) +
                         "...: a 1 x 241 pattern does not fit: 1 row too tall for "
                         "the 320 x 240 board"},
        {"xs4_" + std::string(100000, '3') + "!",
         "apgcode xs4_" + std::string(36, '3') +
             "..., character 100005: unexpected '!'; expected a column '0'-'9' or 'a'-'v', 'w', "
             "'x', 'y' or 'z'"},
    };
    // Comparing whole messages also covers the one code in the table that must be read, whose
    // expected text is "read".
    for (const auto &c : cases)
        EXPECT_EQ(failure([&] { return parseapgcode(c.first); }), c.second) << c.first;
}

// This asks whether a name is meant as an apgcode, not whether it is a good one: "xs4_" and
// "xp15_bad!" count, though parseapgcode refuses them.
TEST(apgcode, WhatLooksLikeOne)
{
    // All of these have an 'x', then 's', 'p' or 'q', in either case, and then a digit or '_'.
    for (const char *name : {"xs4_33", "xp2_7", "xq4_153", "xs4_", "xp15_bad!", "XS4_33", "xQ4_153",
                             "xq_153", "xq_", "xs4", "Xp2.rle"})
        EXPECT_TRUE(apgcodelike(name)) << name;
    // Each of these misses a part of that: "xr4_33" the second letter, "xs" and "xpander.rle" the
    // digit or '_' after it, and "./xs4_33" the 'x' at its start.
    for (const char *name :
         {"glider.rle", "xr4_33", "x4_33", "./xs4_33", "", "xs", "xsa_1", "xpander.rle", "x_s4"})
        EXPECT_FALSE(apgcodelike(name)) << name;
}

} // namespace

// The text layer's numbers: every value past the limit reads as one more than it, however many
// digits it has and however near the limit is to the largest long.
TEST(text, NumbersPastTheirLimitReadAsOneMore)
{
    // The literals need a long of 64 bits. With limit 12, "13" gives 13, as any larger number
    // would. The 20-digit case cannot be held in a long at all, and in the last one the first 18
    // digits are still within the limit, so that the final digit is what passes it.
    const struct {
        std::string digits;
        long limit, value;
        size_t end;
    } cases[] = {
        {"0", 0, 0, 1},
        {"7", 3, 4, 1},
        {"12x", 12, 12, 2},
        {"13", 12, 13, 2},
        {"000000000000000000000000000000042", 42, 42, 33},
        {"99999999999999999999999999", 1000, 1001, 26},
        {"9223372036854775806", LONG_MAX - 1, LONG_MAX - 1, 19},
        {"9223372036854775807", LONG_MAX - 1, LONG_MAX, 19},
        {"92233720368547758070", LONG_MAX - 1, LONG_MAX, 20},
        {"9223372036854775799", 922337203685477580, 922337203685477581, 19},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.digits);
        size_t at = 0;
        // No case expects -1, so a call that returned true without setting the value would be
        // noticed.
        long v = -1;
        EXPECT_TRUE(number(c.digits, &at, c.limit, &v));
        EXPECT_EQ(v, c.value);
        // The position goes past all the digits even when the value is over the limit, so that a
        // caller can go on reading after the number.
        EXPECT_EQ(at, c.end);
    }
    size_t at = 0;
    long v = 0;
    // Without a digit at the position the answer is false and the position stays where it was.
    EXPECT_FALSE(number("x1", &at, 10, &v));
    EXPECT_EQ(at, 0u);
    // One more than LONG_MAX cannot be held in a long, so this limit leaves no value to stand for
    // "too large" and is refused, even for a number as small as 1.
    EXPECT_THROW(number("1", &at, LONG_MAX, &v), std::invalid_argument);
}
