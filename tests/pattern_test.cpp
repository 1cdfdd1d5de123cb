// SPDX-License-Identifier: MIT
// lifeseed's readers: RLE and plaintext text, PNG pictures, the rule, telling them apart, and what
// hostile input costs them.
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "dialects.h"
#include "formats.h"
#include "input.h"
#include "orient.h"
#include "patterncheck.h"
#include "picturecraft.h"
#include "pngcraft.h"
#include "readcost.h"
#include "readpattern.h"
#include "tempdir.h"

namespace
{

// A gtest name from any text.
std::string identifier(const std::string &text)
{
    // Letters and digits stay and any other byte becomes '_', since gtest takes only those in a
    // test's name. "$ with a count" becomes "__with_a_count": nothing is merged or dropped. Two
    // cases of one suite whose names differ only in punctuation would therefore clash, and gtest
    // insists on distinct names.
    std::string name;
    for (char c : text)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// One input and the picture it must become. In the sniffing test the name is also the file name
// handed to the reader. The text is a plain C string, so it ends at its first NUL byte and a case
// that needs one inside cannot use this type. An empty picture stands for a pattern of no rows.
struct parsecase {
    const char *name;
    const char *text;
    picture want;
};

// Each want is written out to the full box, dead cells included, so a wrong width or height fails
// as surely as a wrong cell. In "o3$bo!" the 'o' fills row 0, "3$" moves down three rows to row 3,
// and "bo" puts its live cell in column 1. Rows 1 and 2 are left as "..".
const parsecase rlecases[] = {
    {"glider", "x = 3, y = 3\nbo$2bo$3o!\n", {".O.", "..O", "OOO"}},
    {"multi-digit counts", "x = 12, y = 2\n11bo$12o!", {"...........O", "OOOOOOOOOOOO"}},
    {"$ with a count leaves empty rows", "x = 2, y = 4\no3$bo!", {"O.", "..", "..", ".O"}},
    {"trailing empty rows come from the header", "x = 2, y = 3\n2o!", {"OO", "..", ".."}},
    {"a line broken inside a count and between runs",
     "x = 12, y = 2\n1\n1bo$\n2\no!",
     {"...........O", "OO.........."}},
    {"comment lines before the header",
     "#N Glider\n#C moves down and right\n#O someone\n"
     "x = 3, y = 3, rule = B3/S23\nbo$2bo$3o!",
     {".O.", "..O", "OOO"}},
    {"blank and comment lines among the runs",
     "x = 3, y = 3\nbo$\n\n#C a note\n2bo$\n   \n3o!",
     {".O.", "..O", "OOO"}},
    {"blanks before comments, header and runs",
     "  #N Glider\n\t#C indented\n  x = 3, y = 3, rule = B3/S23\n bo$\n\t 2bo$\n  3o!",
     {".O.", "..O", "OOO"}},
    {"o, A and p to y are live as Golly reads them, and '.' is dead",
     "x = 8, y = 2\nbAxypo.q$2.2r2w2b!",
     {".OOOOO.O", "..OOOO.."}},
    {"no '!': the file's end ends it", "x = 3, y = 1\n3o", {"OOO"}},
    {"whatever follows '!' is ignored", "x=1,y=1\no!\n#C anything, even 9q$\n", {"O"}},
    {"blanks among the runs", "x = 3 , y = 1 , rule = 23/3\n b o b !\n", {".O."}},
    {"a final $ before '!'", "x = 1, y = 1\no$!", {"O"}},
    {"rule in lower case", "x = 1, y = 1, rule = b3/s23\no!", {"O"}},
    {"an empty rule is Conway's", "x = 1, y = 1, rule =  \no!", {"O"}},
    {"a plane the size of the board", "x = 1, y = 1, rule = B3/S23:P320,240\no!", {"O"}},
    {"an unbounded plane", "x = 1, y = 1, rule = b3/s23:p0,0\no!", {"O"}},
    {"a byte-order mark", "\xef\xbb\xbfx = 1, y = 1\no!", {"O"}},
    {"a byte-order mark before comments", "\xef\xbb\xbf#N dot\nx = 1, y = 1\no!", {"O"}},
    {"an empty pattern", "#N nothing\nx = 0, y = 0, rule = B3/S23\n!\n", {}},
    {"an empty pattern without runs", "x = 0, y = 0", {}},
    {"an empty row of dead cells", "x = 3, y = 1\n!", {"..."}},
    // Golly holds no cell to the header's box: the box grows to hold every live cell.
    {"a header narrower than its cells", "x = 2, y = 1\n3o!", {"OOO"}},
    {"the header's box grown, not moved", "x = 5, y = 2\n$$6o!", {"......", "......", "OOOOOO"}},
    // Without a header, the runs' origin is the box's top-left corner (and more in dialects.h).
    {"no header: a run line that begins with x", "#C\nxo$2bo!", {"OO.", "..O"}},
    {"a rule and a comma", "x = 1, y = 1, rule = B3/S23:P320,240, fps = 4\no!", {"O"}},
    // The last rule line wins; "#R" is a comment in RLE.
    {"#r before the header", "#r 23/3\nx = 1, y = 1\no!", {"O"}},
    {"#r among the runs", "x = 2, y = 2, rule = 34/34\no$\n#r b3/s23\nbo!", {"O.", ".O"}},
};

// The case's name, not a dump of its bytes, in the test's description.
void PrintTo(const parsecase &c, std::ostream *os)
{
    *os << c.name;
}

// The line ends as strings, which the tests' descriptions print as they are, not as pointers.
const std::vector<std::string> lineendnames(std::begin(lineends), std::end(lineends));

// A case's test name: its own name and its line ends, as in "glider CRLF".
const auto casename = [](const auto &info) {
    // The lambda is generic so that suites over different case types can share it. It needs only a
    // tuple whose first part has a name and whose second is a string. The line ends must be in the
    // name, because every case runs once for each of them and would otherwise repeat its own name.
    return identifier(std::string(std::get<0>(info.param).name) + " " + std::get<1>(info.param));
};

// The fixture holds nothing. It exists to give the suite its name and its parameter, a pair of a
// case and a line-end name, which the instantiation below fills with every combination of the two
// lists. A case added to the table is thus run with all the line ends without further code.
class rle : public ::testing::TestWithParam<std::tuple<parsecase, std::string>>
{
};

TEST_P(rle, ParsesToItsCells)
{
    // A reference is enough here, as gtest keeps the parameter alive for as long as the test runs.
    const parsecase &c = std::get<0>(GetParam());
    // The line ends are changed just before parsing, so the tables are written with '\n' alone.
    // The expected cells are the same for every convention, which is the point of the test: how
    // the lines end must never move a cell or add a row.
    EXPECT_EQ(rows(parserle(withends(c.text, std::get<1>(GetParam())), "p.rle")), c.want);
}

INSTANTIATE_TEST_SUITE_P(cases, rle,
                         ::testing::Combine(::testing::ValuesIn(rlecases),
                                            ::testing::ValuesIn(lineendnames)),
                         casename);

// The dialects that real files use, which the Golly tests read with Golly too: each read as its
// cells, or refused, in every line-end convention.
class dialectread : public ::testing::TestWithParam<std::tuple<dialect, std::string>>
{
};

// These go through parsepattern, not through one reader, so the sniffing has to choose the right
// reader before the cells can come out right.
TEST_P(dialectread, AsItsCellsOrRefused)
{
    // A dialect carries its own verdict in alike: true means that the text must give exactly the
    // cells in want, false that it must be refused. In the second case want is not looked at.
    const dialect &d = std::get<0>(GetParam());
    const std::string text = withends(d.text, std::get<1>(GetParam())),
                      name = std::string("p") + d.ext;
    // failure() is counted on to give "read" when the call throws nothing, so a refusal is any
    // other text. The wording is left open here on purpose of the comparison: only the refusal
    // matters, while the exact messages are pinned by the error tables further down.
    if (d.alike)
        EXPECT_EQ(rows(parsepattern(text, name)), d.want);
    else
        EXPECT_NE(failure([&] { parsepattern(text, name); }), "read");
}

INSTANTIATE_TEST_SUITE_P(dialects, dialectread,
                         ::testing::Combine(::testing::ValuesIn(dialects),
                                            ::testing::ValuesIn(lineendnames)),
                         casename);

// Used for both text formats. The message is compared as a whole, so a change of wording, of a
// column or of the file name's prefix in a reader has to be matched here.
struct errorcase {
    const char *text;
    const char *message; // the whole message, where and why
};

// Malformed RLE: where (file:line:column) and what was expected, whatever ends the lines.
TEST(rleerrors, SayWhereAndWhy)
{
    // Lines and columns count from 1, and a column counts bytes, blanks included: in "  b\xe9!"
    // the bad byte is at column 4. A run count is faulted at the digit that takes it past 1048576:
    // of 99999999 the first six digits still fit and the seventh does not, hence 2:7. A header
    // number is faulted at its first digit, hence 1:12 for the height.
    const errorcase cases[] = {
        {"x = 3, y = 1\nb2*!",
         "p.rle:2:3: unexpected '*'; expected a run count, 'b', 'o', '$' or '!'"},
        {"#C\n\n x = 3, y = 1\n\n#C\n  b\xe9!",
         "p.rle:6:4: unexpected 0xe9; expected a run count, 'b', 'o', '$' or '!'"},
        {"#C only comments\n",
         "p.rle:2:1: expected \"x = \" in the header line \"x = WIDTH, y = HEIGHT\""},
        {"#C\n  3b$b!", "p.rle:2:3: runs without a header line and without a live cell; "
                        "expected \"x = \" in the header line \"x = WIDTH, y = HEIGHT\""},
        {"#C\nx o", "p.rle:2:3: expected '=' after \"x\""},
        {"#N plaintext under a comment\n.O\n..O\nOOO\n",
         "p.rle:2:2: \"O\" is a cell of a state past 1, of a rule of more than two states"},
        {"#N runs with no row's end under a comment\n.o\n..o\nooo\n",
         "p.rle:2:1: runs without a header line, a '$' or a '!'; expected \"x = \" in the header "
         "line \"x = WIDTH, y = HEIGHT\""},
        {"#D a Life 1.05 file without its first line\n#P 0 0\n.*\n",
         "p.rle:2:1: \"#P\" is Life 1.05's, and this file has neither the \"#Life 1.05\" line "
         "first nor an RLE header line"},
        {"x = 3 y = 1\n3o!", "p.rle:1:7: expected ',' after the width"},
        {"x = , y = 1\n3o!", "p.rle:1:5: expected the pattern's width after \"x = \""},
        {"x = 3, y = 1 junk\n3o!", "p.rle:1:14: expected the end of the header line"},
        {"x = 3, y = 99999999\n3o!", "p.rle:1:12: number larger than 1048576"},
        {"x = 3, y = 1\n0o!", "p.rle:2:2: a run count of 0"},
        {"x = 3, y = 1\n3!", "p.rle:2:2: expected 'b', 'o' or '$' after the run count"},
        {"x = 3, y = 1\n3", "p.rle:2:2: expected 'b', 'o' or '$' after the run count"},
        {"x = 3, y = 1\n99999999o!", "p.rle:2:7: run count larger than 1048576"},
        // Letters Golly passes over, or reads as states of rules of more than two, and a blank
        // that Golly takes to end a count and drop it.
        {"x = 3, y = 1\nozo!",
         "p.rle:2:2: unexpected 'z'; expected a run count, 'b', 'o', '$' or '!'"},
        {"x = 3, y = 1\noco!",
         "p.rle:2:2: unexpected 'c'; expected a run count, 'b', 'o', '$' or '!'"},
        {"x = 3, y = 1\noBo!",
         "p.rle:2:2: \"B\" is a cell of a state past 1, of a rule of more than two states"},
        {"x = 3, y = 1\nopAo!",
         "p.rle:2:2: \"pA\" is a cell of a state past 1, of a rule of more than two states"},
        {"x = 3, y = 1\n3 o!",
         "p.rle:2:2: a blank after a run count, which Golly reads as no count at all"},
        {"x = 3, y = 1\no2\t\no!",
         "p.rle:2:3: a blank after a run count, which Golly reads as no count at all"},
        // A blank ends the rule, as Golly reads it: B3/S, whatever follows.
        {"x = 1, y = 1, rule = B3 /S23\no!",
         "p.rle:1:22: rule \"B3\": this display runs only Conway's rule, B3/S23"},
        {"x = 1, y = 1, rule = B3/S23 x\no!", "p.rle:1:29: expected the end of the header line"},
        {"x = 1, y = 1, rule = B3/S23, rule = B3/S23\no!",
         "p.rle:1:30: a second rule in the header line"},
        {"x = 1, y = 1, myrule = B34/S34\no!",
         "p.rle:1:15: \"myrule = \" mentions a rule, but only \"rule = \" gives one"},
        {"x = 1, y = 1, skip = rule = B34/S34\no!",
         "p.rle:1:15: \"skip = \" mentions a rule, but only \"rule = \" gives one"},
        {"x = 1, y = 1, = 3\no!", "p.rle:1:15: expected a key such as \"rule = \" after ','"},
        {"x = 1, y = 1, skip 3\no!", "p.rle:1:20: expected '=' after \"skip\""},
        {"#r 34/34\nx = 1, y = 1\no!",
         "p.rle:1:4: rule \"34/34\": this display runs only Conway's rule, B3/S23"},
        {"#r 23/3 x\nx = 1, y = 1\no!", "p.rle:1:9: expected the end of the line after the rule"},
        // Another rule comes first, whatever else is wrong.
        {"#r 34/34 x\nx = 1, y = 1\no!",
         "p.rle:1:4: rule \"34/34\": this display runs only Conway's rule, B3/S23"},
        {"x = 1, y = 1, rule = JvN29\n.pA$\xe9!",
         "p.rle:1:22: rule \"JvN29\": this display runs only Conway's rule, B3/S23"},
        {"x = 400, y = 300, rule = B36/S23\no!",
         "p.rle:1:26: rule \"B36/S23\": this display runs only Conway's rule, B3/S23"},
        {"#r 23/3\nx = 1, y = 1, rule = B3/S23\n#r b34/s34\no!",
         "p.rle:3:4: rule \"b34/s34\": this display runs only Conway's rule, B3/S23"},
        {"x = 2, y = 2\no$\n  #r B3/S23:T72,48\nbo!",
         "p.rle:3:6: rule \"B3/S23:T72,48\": a 72 x 48 torus is not this 320 x 240 board"},
        {"#C\n3o$\n#r 34/34\n3o!",
         "p.rle:3:4: rule \"34/34\": this display runs only Conway's rule, B3/S23"},
        {"x = 0, y = 0\n321o!",
         "p.rle: a 321 x 1 pattern does not fit: 1 column too wide for the 320 x 240 board"},
        {"#C\n240$o!",
         "p.rle: a 1 x 241 pattern does not fit: 1 row too tall for the 320 x 240 board"},
        {"x = 1, y = 1, rule = B36/S23\no!",
         "p.rle:1:22: rule \"B36/S23\": this display runs only Conway's rule, B3/S23"},
        {"x = 1, y = 1, rule = B3/S23:T72,48\no!",
         "p.rle:1:22: rule \"B3/S23:T72,48\": a 72 x 48 torus is not this 320 x 240 board"},
        {"x = 321, y = 1\no!",
         "p.rle: a 321 x 1 pattern does not fit: 1 column too wide for the 320 x 240 board"},
        {"x = 400, y = 300\no!", "p.rle: a 400 x 300 pattern does not fit: 80 columns too wide and "
                                 "60 rows too tall for the 320 x 240 board"},
    };
    // The same message is wanted for all line ends, so a line end of two bytes must count as one
    // line and must not shift the column of what follows.
    for (const char *ends : lineends)
        for (const errorcase &c : cases)
            EXPECT_EQ(failure([&] { return parserle(withends(c.text, ends), "p.rle"); }), c.message)
                << ends << ": " << c.text;
}

TEST(rule, ConwaysInEveryNotation)
{
    // The digits are a set: order and repeats do not matter, so "B33/S2323" is B3/S23. Without
    // letters the survival digits come first, which is why "23/3" is accepted while "3/23" below,
    // meaning S3 and B23, is not.
    for (const char *r : {"B3/S23", "b3/s23", "23/3", "S23/B3", "B3/S32", "s23/b3", "b3s23",
                          "B3S23", "S23B3", "B33/S2323", "23/33"})
        EXPECT_TRUE(conwayrule(r)) << r;
    // A blank ends a rule where Golly reads one ("B3 /S23" is B3/S), so none is inside one.
    for (const char *r :
         {"B36/S23", "B3/S2",         "3/23",       "B3",      "",        "B3/S23/x",
          "Life",    "B3/S23:T10,10", "B/S23",      "B3/B23",  "S23/S3",  "23/36",
          "B3/S239", "bx/s23",        " B3 / S23 ", "B3 /S23", "b3s23s3", "s23b3b",
          "B3S",     "S23",           "3s23",       "B3S23/"})
        EXPECT_FALSE(conwayrule(r)) << r;
}

// Golly's bounded grids: a plane of exactly the board, or an unbounded one, is this board; any
// other is another universe, said so.
TEST(rule, BoundedGridsOtherThanTheBoardAreRefusedAsSuch)
{
    // ruleproblem() answers with an empty string when it has nothing against the rule. It is wider
    // than conwayrule(): an empty rule passes here though conwayrule("") is false, and a grid
    // suffix is weighed against the board. A size of 0 means unbounded, so "T0,0" has no edges to
    // join and passes like "P0,0".
    const char *const board[] = {
        "",          "B3/S23:P320,240", "b3/s23:p320,240", "23/3:P320,240",  "B3/S23:P0,0",
        "B3/S23:P0", "B3/S23:T0,0",     "b3s23:t0",        "B3/S23:T00,000", "B3/S23:"};
    for (const char *r : board)
        EXPECT_EQ(ruleproblem(r), "") << r;

    // The leading colon and blank serve the check of shortened input below, where this is added
    // straight after the quoted rule. In the table, other + 2 skips those two characters because
    // the loop there puts in its own.
    const char *const other = ": this display runs only Conway's rule, B3/S23";
    // Each pair is a rule and the reason that must follow it. One number stands for both sides, so
    // "T30" is 30 x 30, and 0 is spelt "infinite". Shifts and twists are accepted in the syntax
    // but left out of the message: "T30+5,20" is still called a 30 x 20 torus. The article follows
    // the spoken number, as in "an 80" and "an 11". "P320,0" is refused because one bounded side
    // alone is not the board.
    const std::pair<std::string, std::string> refused[] = {
        {"B3/S23:T72,48", "a 72 x 48 torus is not this 320 x 240 board"},
        {"B3/S23:P72,48", "a 72 x 48 plane is not this 320 x 240 board"},
        {"B3/S23:T320,240", "a 320 x 240 torus is not this 320 x 240 board"},
        {"B3/S23:P320,0", "a 320 x infinite plane is not this 320 x 240 board"},
        {"B3/S23:P0,240", "an infinite x 240 plane is not this 320 x 240 board"},
        {"B3/S23:T0,20", "an infinite x 20 tube is not this 320 x 240 board"},
        {"B3/S23:T30+5,20", "a 30 x 20 torus is not this 320 x 240 board"},
        {"B3/S23:T30,20-2", "a 30 x 20 torus is not this 320 x 240 board"},
        {"B3/S23:K30*,20", "a 30 x 20 Klein bottle is not this 320 x 240 board"},
        {"B3/S23:k320,240*", "a 320 x 240 Klein bottle is not this 320 x 240 board"},
        {"B3/S23:K30*+1,20", "a 30 x 20 Klein bottle is not this 320 x 240 board"},
        {"B3/S23:C30,20", "a 30 x 20 cross-surface is not this 320 x 240 board"},
        {"B3/S23:S30", "a 30 x 30 sphere is not this 320 x 240 board"},
        {"B3/S23:S80", "an 80 x 80 sphere is not this 320 x 240 board"},
        {"B3/S23:T11,11", "an 11 x 11 torus is not this 320 x 240 board"},
        {"B3/S23:P320+1,240", "\":P320+1,240\" names no bounded grid"},
        {"B3/S23:X30,20", "\":X30,20\" names no bounded grid"},
        {"B3/S23:T30", "a 30 x 30 torus is not this 320 x 240 board"},
        {"B3/S23:P320", "a 320 x 320 plane is not this 320 x 240 board"},
        {"B3/S23:K5", "a 5 x 5 Klein bottle is not this 320 x 240 board"},
        {"B3/S23:T0*,0", "an infinite x infinite torus is not this 320 x 240 board"},
        {"B3/S23:T0+1,0", "an infinite x infinite torus is not this 320 x 240 board"},
        {"B3/S23:K0,0", "an infinite x infinite Klein bottle is not this 320 x 240 board"},
        {"B3/S23:S0", "an infinite x infinite sphere is not this 320 x 240 board"},
        {" B3/S23", other + 2},
        {"B3/S23 :P320,240", other + 2},
        {"B3/S23:S30,30", "\":S30,30\" names no bounded grid"},
        {"B3/S23:P320,240x", "\":P320,240x\" names no bounded grid"},
        {"B3/S23::", "\"::\" names no bounded grid"},
        {"B3/S23:P99999999999,1", "\":P99999999999,1\" names no bounded grid"},
        {"B36/S23:P320,240", other + 2},
        {"Life", other + 2},
    };
    // The rule is echoed exactly as it was given, a leading blank included, so " B3/S23" appears
    // in the message with its blank and the reader can see what is wrong with it.
    for (const auto &c : refused)
        EXPECT_EQ(ruleproblem(c.first), "rule \"" + c.first + "\": " + c.second) << c.first;

    // Echoed input is cut short.
    EXPECT_EQ(ruleproblem(std::string(1000, 'B') + "\x1b[2J"),
              "rule \"" + std::string(40, 'B') + "...\"" + other);
    // The escape byte must come back as the four characters \x1b, both where the whole rule is
    // quoted and where the grid is quoted again. A message printed to a terminal then shows the
    // byte instead of acting on it.
    EXPECT_EQ(ruleproblem("B3/S23:\x1b[2J"), "rule \"B3/S23:\\x1b[2J\": \":\\x1b[2J\" names no "
                                             "bounded grid");
}

// There is no header, so the longest row sets the width and shorter rows are filled with dead
// cells: ".O", "O.O", an empty line and "..O" make four rows of three. An empty line counts as a
// row when cells follow it, even at the very start, and is dropped at the end. A last row of
// written dots is kept, as "....\n" shows.
const parsecase plaintextcases[] = {
    {"comments and ragged rows",
     "!Name: test\n!a comment\n.O\nO.O\n\n..O\n",
     {".O.", "O.O", "...", "..O"}},
    {"trailing blanks and empty lines", "OO\n.O  \n\n\n", {"OO", ".O"}},
    {"a leading empty row", "\n.O\n", {"..", ".O"}},
    {"blanks before rows and comments", "  !Name: indented\n\t.O\n  O.\t\n", {".O", "O."}},
    {"comment lines among the rows", ".O\n!between\nO.\n", {".O", "O."}},
    {"a byte-order mark", "\xef\xbb\xbf!Name: dot\nO\n", {"O"}},
    {"a row of dead cells", "!dead\n....\n", {"...."}},
    {"an empty pattern", "!Name: nothing\n", {}},
    {"an empty pattern with empty lines", "!Name: nothing\n\n  \n\n", {}},
};

// A separate fixture, although its parameter is the same as that of the RLE suite, because gtest
// ties each suite and its instantiations to one class.
class plaintext : public ::testing::TestWithParam<std::tuple<parsecase, std::string>>
{
};

TEST_P(plaintext, ParsesToItsCells)
{
    // Rows are joined to the right line ends in the call below, so a lone CR between rows has to
    // end a row just as '\n' does, including where two in a row stand for an empty one.
    const parsecase &c = std::get<0>(GetParam());
    EXPECT_EQ(rows(parseplaintext(withends(c.text, std::get<1>(GetParam())), "p.cells")), c.want);
}

INSTANTIATE_TEST_SUITE_P(cases, plaintext,
                         ::testing::Combine(::testing::ValuesIn(plaintextcases),
                                            ::testing::ValuesIn(lineendnames)),
                         casename);

TEST(plaintexterrors, SayWhereAndWhy)
{
    // What may be a live cell depends on the file. After a '!' comment only '.' and 'O' are taken,
    // so '*' is refused at 3:1. In the case without such a line the '*' of "*X" is passed over and
    // the fault is the 'X' at column 2, with a longer list of what was expected. Blanks before a
    // row are skipped but still counted, so the blank inside "  .O O" is at column 5.
    const errorcase cases[] = {
        {"!c\n.X\n", "p.cells:2:2: unexpected 'X'; expected '.' or 'O'"},
        {"!c\nO.\n*O\n", "p.cells:3:1: unexpected '*'; expected '.' or 'O'"},
        {"O.\n*X\n",
         "p.cells:2:2: unexpected 'X'; expected '.', or '*', 'O' or 'o' for a live cell"},
        {"!c\n\n  .O\n  .O O\n", "p.cells:4:5: unexpected ' '; expected '.' or 'O'"},
    };
    for (const char *ends : lineends)
        for (const errorcase &c : cases)
            EXPECT_EQ(failure([&] { return parseplaintext(withends(c.text, ends), "p.cells"); }),
                      c.message)
                << ends << ": " << c.text;
    // This stands outside the table because its text is built at run time. The message has no line
    // or column, as the fault lies in the whole pattern: 321 - 320 leaves 1 column too many.
    EXPECT_EQ(failure([] { return parseplaintext(std::string(321, 'O') + "\n", "p.cells"); }),
              "p.cells: a 321 x 1 pattern does not fit: 1 column too wide for the 320 x 240 board");
}

// The content decides, whatever the name says.
TEST(sniffing, TheContentTellsTheFormat)
{
    // The names contradict the contents or say nothing, so a reader chosen by extension would fail
    // here. The line ends are written out in each text instead of being varied, since the mixes
    // are the cases themselves: two lone CRs before a header, or CRLF after a byte-order mark.
    const parsecase cases[] = {
        {"glider.cells", "#N Glider\nx = 3, y = 3\nbo$2bo$3o!\n", {".O.", "..O", "OOO"}},
        {"bare.txt", "\n  x = 2, y = 1\n2o!\n", {"OO"}},
        {"cr.txt", "\r\r  X=2,Y=1\r2o!\r", {"OO"}},
        {"bom.txt", "\xef\xbb\xbf#C\r\nx = 1, y = 1\r\no!", {"O"}},
        {"glider.rle", "!Name: Glider\n.O.\n..O\nOOO\n", {".O.", "..O", "OOO"}},
        {"bare.rle", "OO\nOO\n", {"OO", "OO"}},
        {"cr.rle", "!\r.O\r", {".O"}},
        {"bom.rle", "\xef\xbb\xbf\t..O\n", {"..O"}},
    };
    for (const parsecase &c : cases)
        EXPECT_EQ(rows(parsepattern(c.text, c.name)), c.want) << c.name;

    // The whole list of formats is compared, in its order, so a format added to the message has to
    // be added here too.
    const std::string nothing = "p: not a pattern or picture that lifeseed reads (tried RLE, "
                                "plaintext, Life 1.05, Life 1.06, macrocell, PNG, JPEG, GIF, WebP, "
                                "HEIF, AVIF, TIFF, BMP and gzip)";
    // The strings are built from C literals and so end at the first NUL: the GIF case is the seven
    // bytes up to \x01, a signature and too little after it. Enough of a signature settles the
    // format, and the error is then that format's own. In the same way "x == 3" is already taken
    // for an RLE header, and is faulted at its second '=' in column 4.
    const std::pair<std::string, std::string> unreadable[] = {
        {"", "p: empty file"},
        {"hello\n", nothing},
        {"\xef\xbb\xbf", nothing},
        {" \r\n\t\r", nothing},
        {"GIF89a\x01\x00", "p: unreadable GIF: No screen descriptor detected"},
        {"x == 3\n", "p:1:4: expected the pattern's width after \"x = \""},
    };
    for (const auto &c : unreadable)
        EXPECT_EQ(failure([&] { return parsepattern(c.first, "p"); }), c.second) << c.first;
}

class files : public ::testing::Test
{
  protected:
    // gtest makes a new fixture object for each test, so each has a directory of its own and the
    // file names used in one cannot meet those of another.
    tempdir dir;
};

// Inputs are read up to 64 MiB, which a picture may hold; a text format is held to 16 MiB.
TEST_F(files, InputsAreReadWholeUpTo64MiBAndTextTo16MiB)
{
    // One 'O' and maxinput - 1 newlines make exactly maxinput bytes, the largest text that may
    // still be read. The newlines add no rows, so the cells are a single live one.
    const std::string dot = "O" + std::string(maxinput - 1, '\n');
    EXPECT_EQ(rows(readpattern(dir.write("full.cells", dot))), picture{"O"});
    // One byte more tells the two limits apart: readinput() still takes the file, because it might
    // be a picture, and readpattern() refuses it once it has to be read as text.
    const std::string over = dir.write("over.cells", dot + "\n");
    EXPECT_EQ(readinput(over).size(), maxinput + 1);
    EXPECT_EQ(failure([&] { return readpattern(over); }),
              over + ": larger than 16 MiB, too large for a pattern");
    // The same pair of checks at the picture's limit: exactly maxpicture bytes are returned whole,
    // and one byte more is refused by readinput() itself, whatever the bytes are.
    const std::string most = std::string(maxpicture, '\0');
    EXPECT_EQ(readinput(dir.write("most", most)).size(), maxpicture);
    const std::string toomuch = dir.write("toomuch", most + "\n");
    EXPECT_EQ(failure([&] { return readinput(toomuch); }),
              toomuch + ": larger than 64 MiB, too large for a picture");
    EXPECT_EQ(failure([&] { return readpattern(dir.path + "/missing.rle"); }),
              dir.path + "/missing.rle: No such file or directory");
    // A directory can be named like a file, so the failure has to carry the system's own reason,
    // as the missing file above does.
    EXPECT_EQ(failure([&] { return readpattern(dir.path); }), dir.path + ": Is a directory");
}

// Noise, which no coder can squeeze: bytes of it from a fixed seed.
std::vector<uint8_t> noise(size_t count, unsigned seed)
{
    // The standard fixes the sequence of mt19937 for a given seed, so the bytes are the same on
    // every platform and a failure can be repeated. Each call starts its own generator, hence the
    // different seeds: the same one would give pictures that begin with the same bytes.
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(count);
    for (auto &b : bytes)
        b = uint8_t(random());
    return bytes;
}

// The picture is made by a function and not stored, so its several MiB are built when the test
// reaches it and are not held from the program's start. The lambdas capture nothing, which is what
// lets them become plain function pointers.
struct largepicture {
    const char *name;
    std::string (*make)();
};

// Pictures of noise, each file several MiB, which lifeseed decodes as they are read.
const largepicture largepictures[] = {
    {"png",
     [] {
         // 1800 x 1200 pixels of three one-byte samples are 6,480,000 bytes. As noise does not
         // compress, the file stays above the 6,291,456 bytes that the test demands.
         pngimage image;
         image.width = 1800, image.height = 1200, image.colour = 2;
         for (const uint8_t b : noise(size_t(image.width) * image.height * 3, 1))
             image.samples.push_back(b);
         return encodepng(image);
     }},
    {"interlaced png",
     [] {
         // With four samples a pixel this comes to 7,680,000 bytes. Interlacing matters for
         // reading in pieces because the rows arrive in passes spread over the picture, not from
         // top to bottom.
         pngimage image;
         image.width = 1600, image.height = 1200, image.colour = 6, image.interlaced = true;
         for (const uint8_t b : noise(size_t(image.width) * image.height * 4, 2))
             image.samples.push_back(b);
         return encodepng(image);
     }},
    {"jpeg",
     [] {
         jpegimage image;
         image.width = 2000, image.height = 1500;
         image.samples = noise(size_t(image.width) * image.height * 3, 3);
         return encodejpeg(image);
     }},
    {"jpeg whose headers run past its first 64 KiB",
     [] {
         // A JPEG segment can hold at most 65533 bytes of data, so the padding nearly fills the
         // one that also carries the orientation. A reader that looked for the headers in a first
         // block of 64 KiB alone would not find them all. Orientation 6 is a quarter turn, so the
         // 2000 x 1500 picture has to come out taller than it is wide.
         jpegimage image;
         image.width = 2000, image.height = 1500;
         image.samples = noise(size_t(image.width) * image.height * 3, 6);
         image.app1 = exif(6) + std::string(65000, '\0'); // turned: its cells show it was read
         return encodejpeg(image);
     }},
    {"gif",
     [] {
         // The frame has the screen's size and so covers all of it. Six million indices are fewer
         // than the bytes demanded by the test, but GIF's codes for 8-bit indices take 9 to 12
         // bits each, and in noise a code seldom stands for more than one index, so the file grows
         // past them.
         gifimage image;
         image.width = image.framewidth = 3000;
         image.height = image.frameheight = 2000;
         image.palette = noise(3 * 256, 4);
         image.indices = noise(size_t(image.width) * image.height, 5);
         return encodegif(image);
     }},
};

// A PNG, a JPEG of one scan or a GIF read from a file is decoded as it is read: it makes the
// cells that the same bytes make in memory, holding at most a fraction of the file through
// operator new, where a whole read holds all of it.
TEST_F(files, PicturesAreDecodedAsTheyAreReadNeverHeldWhole)
{
    // Without fitting, each of these pictures would be refused for its size before its pixels
    // mattered, since even the smallest is far larger than 320 x 240.
    pictureoptions fit;
    fit.given = fit.fit = true;
    fit.dither = pictureoptions::diffusion; // noise, averaged, is grey: dithered, half of it lives
    for (const auto &l : largepictures) {
        // The size is asserted before anything else because the later bound is a quarter of it: on
        // a small file, the buffers that any decoder needs could exceed that quarter.
        const std::string bytes = l.make();
        ASSERT_GT(bytes.size(), size_t(6 << 20)) << l.name;
        const std::string path = dir.write(identifier(l.name), bytes);
        // The reading from memory comes first and serves as the reference. It also has to be
        // finished before the counting starts, or its own use of memory would be part of the peak.
        const pattern whole = parsepattern(bytes, "p", fit);
        startcounting();
        const pattern streamed = readpattern(path, fit);
        // The peak is taken straight after the reading, before the comparisons below allocate
        // anything of their own.
        const size_t peak = readcosts().peak;
        EXPECT_EQ(streamed.width, whole.width) << l.name;
        EXPECT_EQ(streamed.height, whole.height) << l.name;
        EXPECT_EQ(streamed.cells, whole.cells) << l.name;
        // Two empty boards would also be equal, so the comparison above proves something only if
        // some cells live.
        EXPECT_GT(std::count(streamed.cells.begin(), streamed.cells.end(), 1), 0) << l.name;
        // For the first picture the bound is about 1.6 MB of its 6.5 MB. Holding the file whole
        // would exceed it four times over, while the cells and the decoder's rows fit well within
        // it.
        EXPECT_LT(peak, bytes.size() / 4) << l.name;
        std::printf("%s: %zu bytes read holding at most %zu\n", l.name, bytes.size(), peak);

        // Cut short, damaged or not, each says from a file what it says from memory.
        const std::string cuts[] = {bytes.substr(0, bytes.size() / 2), bytes.substr(0, 100),
                                    bytes.substr(0, 20)};
        // Half the file ends inside the image data, 100 bytes end near its start or in the
        // headers, and 20 bytes end within the headers. The two ways of reading meet the end of
        // the data at different points of their work, which is where they could come to differ.
        for (const std::string &cut : cuts) {
            // Each cut overwrites the one before. The path is also given to parsepattern as the
            // name, so that messages that begin with it can be compared whole.
            const std::string cutpath = dir.write("cut", cut);
            // A damaged picture may still be read in part or may be refused, and the test does not
            // say which: it turns either result into text and asks only that both readings agree.
            // It takes any callable so that both can go through the same code.
            const auto outcome = [](auto read) -> std::string {
                try {
                    const pattern p = read();
                    return std::to_string(p.width) + " x " + std::to_string(p.height) + ", " +
                           std::to_string(std::count(p.cells.begin(), p.cells.end(), 1)) + " live";
                } catch (const patternerror &e) {
                    return e.what();
                }
            };
            EXPECT_EQ(outcome([&] { return readpattern(cutpath, fit); }),
                      outcome([&] { return parsepattern(cut, cutpath, fit); }))
                << l.name << ", cut to " << cut.size();
        }
    }
}

// A picture file larger than a picture may be is refused before it is decoded, as one read whole.
TEST_F(files, AStreamedPictureIsHeldTo64MiB)
{
    // The signature and header are sound, so the content is recognised as a PNG and takes the way
    // of a streamed picture. Zeros fill the file to one byte over the limit. They are no valid
    // chunks, so the message about the size also shows that the size is judged before the chunks
    // are.
    const std::string png = pngsignature() + pngheader(320, 240, 8, 0, false);
    const std::string path =
        dir.write("large.png", png + std::string(maxpicture + 1 - png.size(), '\0'));
    EXPECT_EQ(failure([&] { return readpattern(path); }),
              path + ": larger than 64 MiB, too large for a picture");
}

// The samples, and the palette where there is one, are left empty for the caller to fill. The
// colour is PNG's own number: 0 grey, 2 RGB, 3 indexed, 4 grey with alpha, 6 RGB with alpha.
pngimage kind(int width, int height, int depth, int colour)
{
    pngimage image;
    image.width = width;
    image.height = height;
    image.depth = depth;
    image.colour = colour;
    return image;
}

// 8-bit RGBA pixels, one a sample.
pngimage rgba8(const std::vector<uint16_t> &samples, int width, int height)
{
    // The depth and colour type are left at the defaults of pngimage, which this helper relies on
    // being 8 bits and RGBA. The samples must therefore number width x height x 4.
    pngimage image;
    image.width = width;
    image.height = height;
    image.samples = samples;
    return image;
}

// A pixel is live when its luminance, composited over white by its alpha, is below half.
TEST(png, PixelsDarkerThanMidGreyAreLive)
{
    struct pixel {
        uint16_t r, g, b, a;
        bool live;
    };
    // The values sit on both sides of the edge. Greys 127 and 128 lie just below and above half of
    // 255. Black at alpha 128 over white gives 255 - 128 = 127 and is live, and at alpha 127 it
    // gives 128 and is dead. The pure colours show that the channels are weighted: green alone is
    // bright enough to be dead, red and blue are not.
    const pixel pixels[] = {
        {0, 0, 0, 255, true},       {255, 255, 255, 255, false}, {0, 0, 0, 0, false},
        {127, 127, 127, 255, true}, {128, 128, 128, 255, false}, {0, 255, 0, 255, false},
        {0, 0, 255, 255, true},     {255, 0, 0, 255, true},      {0, 0, 0, 128, true},
        {0, 0, 0, 127, false},      {255, 255, 255, 0, false},   {40, 40, 40, 200, true},
    };
    std::vector<uint16_t> samples;
    std::string want;
    for (const pixel &p : pixels) {
        samples.insert(samples.end(), {p.r, p.g, p.b, p.a});
        want += p.live ? 'O' : '.';
    }
    // All the pixels are laid in one row, so the wanted picture is a single string and a failure
    // shows at once which pixel went wrong.
    const int n = int(std::size(pixels));
    EXPECT_EQ(rows(parsepattern(encodepng(rgba8(samples, n, 1)), "row.png")), picture{want});
}

// Every kind of PNG, each compared with libpng's own reading of it, thresholded the same way.
TEST(png, EveryKindReadsAsLibpngReadsIt)
{
    std::mt19937 random(7);
    const auto fill = [&](pngimage &image) {
        image.samples.resize(size_t(image.width) * image.height * channels(image.colour));
        // A sample must be below this. In an indexed picture it is the number of palette entries,
        // as a higher index would point at no colour; otherwise it is two to the depth. At 16 bits
        // that is 65536, which needs the wider type.
        const uint32_t top =
            image.colour == 3 ? uint32_t(image.palette.size() / 3) : uint32_t(1) << image.depth;
        for (uint16_t &s : image.samples)
            s = uint16_t(random() % top);
    };
    // The pictures are only described here and get their samples in the loop at the end. A width
    // of 13 is no whole number of bytes at low depths: a 1-bit row takes two bytes, of which the
    // last three bits are padding that must not become cells.
    std::vector<pngimage> kinds;
    for (int depth : {1, 2, 4, 8, 16}) {
        pngimage grey = kind(13, 7, depth, 0);
        kinds.push_back(grey);
        // One grey level is declared transparent: 1 at 2 bits, 5 at 4 bits, 85 at 8 bits. Over
        // white, pixels of that level have to be dead however dark the level is. The vector took a
        // copy on the line before, so the picture without transparency stays as it was.
        grey.trns = {uint16_t((1 << depth) / 3)};
        kinds.push_back(grey);
    }
    // PNG allows only these two depths for RGB and for the kinds with alpha, so the lower ones are
    // tried with grey and palettes alone.
    for (int depth : {8, 16})
        for (int colour : {2, 4, 6})
            kinds.push_back(kind(13, 7, depth, colour));
    pngimage rgb = kind(13, 7, 8, 2);
    rgb.trns = {10, 20, 30};
    kinds.push_back(rgb);
    for (int depth : {1, 2, 4, 8}) {
        pngimage indexed = kind(13, 7, depth, 3);
        // The palette is filled to all 2^depth entries of three bytes, so that every index the
        // depth can express has a colour.
        for (int i = 0; i < (1 << depth) * 3; i++)
            indexed.palette.push_back(uint8_t(random()));
        kinds.push_back(indexed);
        indexed.trns = {0, 255, 100, 200};
        // PNG allows no more transparency values than palette entries, so at 1 bit the four values
        // are cut to {0, 255}. Where the palette is longer, the entries past the fourth count as
        // opaque, and that rule is tested as well.
        indexed.trns.resize(std::min<size_t>(indexed.trns.size(), size_t(1) << depth));
        kinds.push_back(indexed);
    }
    for (pngimage &image : kinds) {
        fill(image);
        SCOPED_TRACE("colour type " + std::to_string(image.colour) + ", " +
                     std::to_string(image.depth) + " bits" + (image.trns.empty() ? "" : ", tRNS"));
        const std::string png = encodepng(image);
        int width, height;
        std::vector<uint16_t> rgba;
        // decodepng gives four 16-bit samples a pixel whatever the kind, so one threshold serves
        // them all. ASSERT is used here and for the sizes because the loop below indexes this
        // buffer by the pattern's cells and must not run with unequal sizes.
        ASSERT_TRUE(decodepng(png, &width, &height, &rgba));
        const pattern p = parsepattern(png, "p.png");
        ASSERT_EQ(p.width, width);
        ASSERT_EQ(p.height, height);
        for (size_t i = 0; i < p.cells.size(); i++)
            ASSERT_EQ(bool(p.cells[i]), darkpixel(&rgba[4 * i])) << "pixel " << i;
    }
}

// 16-bit pictures keep their precision, and an interlaced one draws exactly as its plain twin.
TEST(png, SixteenBitInterlacedAndNot)
{
    // One generator runs on through all the colour types, so each gets its own samples, yet the
    // whole test is repeatable.
    std::mt19937 random(16);
    for (int colour : {0, 4, 2, 6}) {
        SCOPED_TRACE("colour type " + std::to_string(colour));
        // Neither 37 nor 29 is a multiple of 8, the size of the interlacing block, so the passes
        // end in incomplete blocks at the right and bottom edges.
        pngimage image = kind(37, 29, 16, colour);
        const int n = channels(colour);
        // Samples near mid-grey, where rounding to 8 bits would flip many cells, and others.
        for (int i = 0; i < image.width * image.height * n; i++)
            image.samples.push_back(uint16_t(i % 3 ? 32768 + int(random() % 600) - 300 : random()));
        // What the samples say, thresholded as lifeseed does.
        std::vector<uint8_t> want;
        // The expected cells are worked out from the samples themselves, without any PNG code.
        // Grey is copied into all three colours, and the alpha comes from the second sample of
        // two, the fourth of four, or is 65535, fully opaque, where the kind has none.
        for (int i = 0; i < image.width * image.height; i++) {
            const uint16_t *s = &image.samples[size_t(i) * n];
            const uint16_t px[4] = {s[0], n >= 3 ? s[1] : s[0], n >= 3 ? s[2] : s[0],
                                    uint16_t(n == 2   ? s[1]
                                             : n == 4 ? s[3]
                                                      : 65535)};
            want.push_back(darkpixel(px));
        }
        // The samples and the expected cells are the same for both rounds and only the order of
        // the pixels in the file changes, so a difference between the rounds comes from the
        // interlacing.
        for (bool interlaced : {false, true}) {
            image.interlaced = interlaced;
            const std::string png = encodepng(image);
            const pattern p = parsepattern(png, "p.png");
            EXPECT_EQ(p.cells, want) << (interlaced ? "interlaced" : "plain");
            int width, height;
            std::vector<uint16_t> rgba;
            ASSERT_TRUE(decodepng(png, &width, &height, &rgba));
            // libpng's reading is held against the same cells as lifeseed's. When a check fails,
            // this tells whether lifeseed alone is off or whether the encoder or the expectation
            // is.
            std::vector<uint8_t> libpng;
            for (size_t i = 0; i < rgba.size(); i += 4)
                libpng.push_back(darkpixel(&rgba[i]));
            EXPECT_EQ(libpng, want) << (interlaced ? "interlaced" : "plain") << ", libpng";
        }
    }
}

TEST(png, Errors)
{
    // The samples are all zero and cannot matter: the picture is refused for its width of 321, and
    // the message names the option that would make it fit.
    EXPECT_EQ(
        failure([] {
            return parsepattern(encodepng(rgba8(std::vector<uint16_t>(321 * 4), 321, 1)),
                                "wide.png");
        }),
        "wide.png: a picture of 321 x 1 pixels does not fit the 320 x 240 board: 1 column too "
        "wide; :fit scales it down to fit");
    // The signature takes 8 bytes and the header chunk 25: length, type, 13 bytes of data and a
    // checksum. The cases below cut or extend this. Cut to 20 bytes, for instance, it has the
    // length and type whole but only 4 of the 13 bytes claimed.
    const std::string ihdr = pngsignature() + pngheader(4, 4, 8, 0, false);
    const std::pair<std::string, std::string> broken[] = {
        {pngsignature() + "not really", "p.png: a PNG that does not begin with an IHDR chunk"},
        {ihdr.substr(0, 20), "p.png: its IHDR chunk claims 13 bytes, more than the file holds"},
        {ihdr + std::string(3, '\0'), "p.png: the file ends inside a chunk's header"},
        {ihdr + pngchunk("IEND", ""), "p.png: unreadable PNG: "},
        {ihdr + pngchunk("IDAT", "nonsense") + pngchunk("IEND", ""), "p.png: unreadable PNG: "},
        {ihdr + pngchunk("CrIt", "") + pngchunk("IEND", ""), "p.png: unreadable PNG: "},
        {pngsignature() + pngheader(0, 4, 8, 0, false), "p.png: unreadable PNG: "},
        {pngsignature() + pngheader(4, 4, 3, 0, false), "p.png: unreadable PNG: "},
    };
    for (const auto &c : broken) {
        const std::string message = failure([&] { return parsepattern(c.first, "p.png"); });
        // A wanted message that ends in a blank is only a beginning: what follows is the decoder's
        // own wording, which may differ between its versions. For these the start must match and
        // some reason must come after it. The others are lifeseed's own words and are compared
        // whole.
        if (c.second.back() != ' ') {
            EXPECT_EQ(message, c.second);
        } else { // the decoder's reason follows
            EXPECT_EQ(message.substr(0, c.second.size()), c.second);
            EXPECT_GT(message.size(), c.second.size()) << message;
        }
    }
}

std::string be32(uint32_t v)
{
    // The most significant byte comes first, as both PNG's lengths and the checksum at the end of
    // a zlib stream need it: 0x7fffffff becomes 7f ff ff ff. The list of characters always makes
    // four bytes, even when some are zero.
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// A zlib stream of data followed by MiBs of zeros, built from one compressed MiB repeated so that
// a bomb costs the test little to make. It is a whole, sound stream, checksum and all.
std::string zeros(const std::string &data, int mebibytes)
{
    z_stream z{};
    deflateInit(&z, 9);
    std::string out;
    // Compresses one piece and flushes, so that the output ends on a byte boundary and can be cut
    // and joined there. A full buffer may mean that more is waiting, hence the loop until deflate
    // leaves room in it.
    const auto pump = [&](const std::string &in) {
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.data()));
        z.avail_in = uInt(in.size());
        char buffer[1 << 16];
        do {
            z.next_out = reinterpret_cast<Bytef *>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, Z_SYNC_FLUSH);
            out.append(buffer, sizeof buffer - z.avail_out);
        } while (z.avail_out == 0);
    };
    const std::string mebibyte(1 << 20, '\0');
    pump(data);
    pump(mebibyte); // the window is all zeros from here on, so each further MiB compresses alike
    // This marks where the second MiB of zeros will begin. Deflate looks back at most 32 KiB, so
    // that block refers to nothing but zeros, and repeating it after itself expands to a further
    // MiB each time. The first one will not do, because it was compressed with the data still in
    // the window.
    const size_t from = out.size();
    pump(mebibyte);
    const std::string block = out.substr(from);
    // The stream is dropped without being finished, so it has neither a last block nor a checksum
    // yet. Both are put on by hand at the end, after the repeated blocks.
    deflateEnd(&z);
    // The checksum of one MiB is computed once and then combined with the running one, so no MiB
    // of zeros has to be gone through again. The inner call with no data gives the starting value
    // that Adler-32 needs.
    const uLong zero =
        adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef *>(mebibyte.data()),
                uInt(mebibyte.size()));
    uLong adler = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef *>(data.data()),
                          uInt(data.size()));
    for (int i = 0; i < mebibytes; i++) {
        if (i >= 2)
            out += block;
        adler = adler32_combine(adler, zero, z_off_t(mebibyte.size()));
    }
    // The length of 2 is needed because the second byte is a NUL, at which a plain C string would
    // end.
    return out + std::string("\x03\x00", 2) + be32(uint32_t(adler)); // an empty last block
}

TEST(png, TheBombBuilderMakesSoundStreams)
{
    const std::string stream = zeros("some rows", 5);
    // The buffer has room for the nine bytes of text, the five MiB and one byte more, so a stream
    // that is one byte too long shows as a wrong size. It is filled with 'x' so that the zeros
    // compared below must have been written by the decompression, which also verifies the
    // checksum.
    std::string out(5 * (1 << 20) + 9 + 1, 'x');
    uLongf size = uLongf(out.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef *>(out.data()), &size,
                         reinterpret_cast<const Bytef *>(stream.data()), uLong(stream.size())),
              Z_OK);
    EXPECT_EQ(out.substr(0, size), "some rows" + std::string(5 << 20, '\0'));
}

// n copies of s.
std::string repeat(const std::string &s, size_t n)
{
    std::string out;
    out.reserve(s.size() * n);
    for (size_t i = 0; i < n; i++)
        out += s;
    return out;
}

// A 320 x 240 grey picture, its left half black, whose image data goes on with MiBs of zeros.
std::string halfdark(int mebibytes, const std::string &before = "")
{
    // Each row is a filter byte of 0, meaning unfiltered, then 160 black and 160 white samples,
    // 321 bytes in all. The black half gives 160 x 240 = 38400 live cells, the figure in the
    // outcomes below. Ready-made chunks passed as before go between the header and the image data.
    std::string rows;
    for (int y = 0; y < 240; y++)
        rows += std::string(1, '\0') + std::string(160, '\0') + std::string(160, '\xff');
    return pngsignature() + pngheader(320, 240, 8, 0, false) + before +
           pngchunk("IDAT", zeros(rows, mebibytes)) + pngchunk("IEND", "");
}

// The outcome of reading bytes: the pattern's size and live cells, or the message.
std::string outcome(const std::string &bytes, const std::string &name)
{
    // Both endings become text, so a table can hold either in one column. Only patternerror is
    // turned into text: any other exception, such as running out of memory, goes on to gtest and
    // fails the test.
    try {
        const pattern p = parsepattern(bytes, name);
        const long live = std::count(p.cells.begin(), p.cells.end(), 1);
        return std::to_string(p.width) + " x " + std::to_string(p.height) + ", " +
               std::to_string(live) + " live";
    } catch (const patternerror &e) {
        return e.what();
    }
}

// The input is built by a function because many of these are close to 16 MiB: each exists only
// while its own test runs.
struct hostile {
    const char *name;
    std::string (*make)();
    const char *outcome;
    // The default of 0 is a claim in itself: a case that gives no figure must end without zlib
    // inflating a single byte.
    unsigned long long inflates = 0; // the most bytes that zlib may inflate for it
};

// What halfdark's image inflates to: its 240 filtered rows of a filter byte and 320 samples. A
// reader that stops at the last row inflates no more, however long the data goes on.
const unsigned long long halfdarkrows = 240 * (1 + 320);

// The most that a reading holds at once through operator new beyond its input, whatever the input
// claims: a few of the board's pictures, not a copy of a 16 MiB input nor anything it expands to.
const size_t readpeak = 4 << 20;

// Inputs built to cost as much as they can within the 16 MiB cap: each ends as it should, and its
// cost is bounded by counts: the bytes inflated, and the memory held at once (their times are for
// measuring, not for asserting).
const hostile hostiles[] = {
    {"a 41-byte PNG whose tEXt chunk claims 2 GiB",
     [] { return pngsignature() + pngheader(320, 240, 8, 0, false) + be32(0x7fffffff) + "tEXt"; },
     "h: its tEXt chunk claims 2147483647 bytes, more than the file holds"},
    {"zTXt claiming 2 GiB",
     [] { return pngsignature() + pngheader(320, 240, 8, 0, false) + be32(0x7fffffff) + "zTXt"; },
     "h: its zTXt chunk claims 2147483647 bytes, more than the file holds"},
    {"iTXt claiming 2 GiB",
     [] { return pngsignature() + pngheader(320, 240, 8, 0, false) + be32(0x7fffffff) + "iTXt"; },
     "h: its iTXt chunk claims 2147483647 bytes, more than the file holds"},
    {"pCAL claiming 2 GiB",
     [] { return pngsignature() + pngheader(320, 240, 8, 0, false) + be32(0x7fffffff) + "pCAL"; },
     "h: its pCAL chunk claims 2147483647 bytes, more than the file holds"},
    {"sCAL claiming 2 GiB",
     [] { return pngsignature() + pngheader(320, 240, 8, 0, false) + be32(0x7fffffff) + "sCAL"; },
     "h: its sCAL chunk claims 2147483647 bytes, more than the file holds"},
    {"sPLT claiming 2 GiB",
     [] { return pngsignature() + pngheader(320, 240, 8, 0, false) + be32(0x7fffffff) + "sPLT"; },
     "h: its sPLT chunk claims 2147483647 bytes, more than the file holds"},
    {"image data going on for 15 GiB of zeros past the last row", [] { return halfdark(15 << 10); },
     "320 x 240, 38400 live", halfdarkrows},
    {"a zTXt comment of a GiB of zeros",
     [] { return halfdark(1, pngchunk("zTXt", std::string("Comment\0\0", 9) + zeros("", 1024))); },
     "320 x 240, 38400 live", halfdarkrows},
    {"an iCCP profile of a GiB of zeros",
     [] { return halfdark(1, pngchunk("iCCP", std::string("icc\0\0", 5) + zeros("", 1024))); },
     "320 x 240, 38400 live", halfdarkrows},
    {"a million empty chunks before the image",
     [] {
         // The chunks alternate between a known type and an unknown one. Both names start in lower
         // case, which in PNG marks a chunk that a reader may skip. An empty chunk is 12 bytes of
         // length, type and checksum, so a million of them are 12 MB and stay within the cap.
         std::string chunks;
         for (int i = 0; i < 1000000; i++)
             chunks += pngchunk(i % 2 ? "tEXt" : "abCd", "");
         return halfdark(1, chunks);
     },
     "320 x 240, 38400 live", halfdarkrows},
    {"plaintext of 8 million one-cell rows", [] { return repeat(".\n", maxinput / 2 - 1); },
     "h: a 1 x 8388607 pattern does not fit: 8388367 rows too tall for the 320 x 240 board"},
    {"plaintext of 8 million one-cell rows ended by CR",
     [] { return repeat(".\r", maxinput / 2 - 1); },
     "h: a 1 x 8388607 pattern does not fit: 8388367 rows too tall for the 320 x 240 board"},
    {"a cell and 16 million empty lines", [] { return "O" + std::string(maxinput - 2, '\n'); },
     "1 x 1, 1 live"},
    {"a row of 16 million cells", [] { return std::string(maxinput - 1, 'O') + "\n"; },
     "h: a 16777215 x 1 pattern does not fit: 16776895 columns too wide for the 320 x 240 board"},
    {"an RLE rule of 16 MiB",
     [] { return "x = 1, y = 1, rule = " + std::string(maxinput - 40, 'B') + "\no!\n"; },
     "h:1:22: rule \"BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB...\": this display runs only "
     "Conway's "
     "rule, B3/S23"},
    {"an RLE of 16 MiB of run counts",
     [] { return "x = 1, y = 1\n" + std::string(maxinput - 20, '1'); },
     "h:2:7: run count larger than 1048576"},
    {"an RLE of 16 MiB of row ends",
     [] { return "x = 1, y = 1\n" + std::string(maxinput - 20, '$') + "o!"; },
     "h: a 1 x 16777197 pattern does not fit: 16776957 rows too tall for the 320 x 240 board"},
    {"a headerless RLE of 16 MiB of the longest live runs",
     [] { return "#C\n" + repeat("1048576o", (maxinput - 5) / 8) + "!"; },
     "h: a 2199022206976 x 1 pattern does not fit: 2199022206656 columns too wide for the 320 x "
     "240 board"},
    {"an RLE of 16 MiB of rule lines among the runs",
     [] { return "x = 1, y = 1\n" + repeat("#r 34/34\n", (maxinput - 20) / 9) + "o!"; },
     "h:1864133:4: rule \"34/34\": this display runs only Conway's rule, B3/S23"},
    {"an RLE header of 16 MiB of keys",
     [] { return "x = 1, y = 1" + repeat(", fps = 40", (maxinput - 20) / 10) + "\no!"; },
     "1 x 1, 1 live"},
};

// gtest finds this by the argument's type, so it has to stay in the same namespace as the struct.
void PrintTo(const hostile &h, std::ostream *os)
{
    *os << h.name;
}

class hostileinput : public ::testing::TestWithParam<hostile>
{
};

TEST_P(hostileinput, EndsAsItShould)
{
    const std::string bytes = GetParam().make();
    // A larger input would be refused for its size alone and would show nothing about the reader.
    ASSERT_LE(bytes.size(), maxinput);
    // Counting starts once the input is built, so neither its bytes nor the compression that made
    // it are charged to the reading.
    startcounting();
    EXPECT_EQ(outcome(bytes, "h"), GetParam().outcome);
    const readcost c = readcosts();
    // For the pictures based on halfdark the limit is 240 x 321 = 77040 bytes, so neither the
    // zeros after the last row nor a compressed comment or profile may be inflated.
    EXPECT_LE(c.inflatedout, GetParam().inflates);
    EXPECT_LE(c.peak, readpeak);
    std::printf("hostile: %zu bytes: %llu inflated from %llu, %zu held at most\n", bytes.size(),
                c.inflatedout, c.inflatedin, c.peak);
}

// The names pass through identifier() here as well, since they hold blanks and hyphens. There is
// no second list to combine with: the line ends are part of what some of these inputs test.
INSTANTIATE_TEST_SUITE_P(cases, hostileinput, ::testing::ValuesIn(hostiles),
                         [](const auto &info) { return identifier(info.param.name); });

} // namespace
