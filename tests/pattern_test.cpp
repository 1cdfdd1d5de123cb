// SPDX-License-Identifier: MIT
// lifeseed's readers: RLE and plaintext text, PNG pictures, the rule, and telling them apart.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>

#include "pattern.h"
#include "tempdir.h"

namespace
{

// A pattern as rows of 'O' live and '.' dead, to compare at a glance.
std::vector<std::string> rows(const pattern &p)
{
    std::vector<std::string> out;
    for (int y = 0; y < p.height; y++) {
        std::string row;
        for (int x = 0; x < p.width; x++)
            row += p.cells[size_t(y) * p.width + x] ? 'O' : '.';
        out.push_back(row);
    }
    return out;
}

using picture = std::vector<std::string>;

// The message a reader fails with, or "read" when it does not fail.
template <class reader> std::string failure(reader read)
{
    try {
        read();
        return "read";
    } catch (const patternerror &e) {
        return e.what();
    }
}

struct parsecase {
    const char *name;
    const char *text;
    picture want;
};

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
    {"no '!': the file's end ends it", "x = 3, y = 1\n3o", {"OOO"}},
    {"whatever follows '!' is ignored", "x=1,y=1\no!\n#C anything, even 9q$\n", {"O"}},
    {"CRLF line ends and blanks", "x = 3 , y = 1 , rule = 23/3\r\n b o b !\r\n", {".O."}},
    {"a final $ before '!'", "x = 1, y = 1\no$!", {"O"}},
    {"rule in lower case", "x = 1, y = 1, rule = b3/s23\no!", {"O"}},
};

// The case's name, not a dump of its bytes, in the test's description.
void PrintTo(const parsecase &c, std::ostream *os)
{
    *os << c.name;
}

class rle : public ::testing::TestWithParam<parsecase>
{
};

TEST_P(rle, ParsesToItsCells)
{
    EXPECT_EQ(rows(parserle(GetParam().text, "p.rle")), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(cases, rle, ::testing::ValuesIn(rlecases), [](const auto &info) {
    std::string name;
    for (const char *c = info.param.name; *c; c++)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
});

struct errorcase {
    const char *text;
    const char *message; // the whole message, where and why
};

// Malformed RLE: where (file:line:column) and what was expected.
TEST(rleerrors, SayWhereAndWhy)
{
    const errorcase cases[] = {
        {"x = 2, y = 1\n3o!", "p.rle:2:2: row 1 runs past the header's width, x = 2"},
        {"x = 1, y = 1\no$o!", "p.rle:2:3: cells below the header's height, y = 1"},
        {"x = 3, y = 1\nb2x!",
         "p.rle:2:3: unexpected 'x'; expected a run count, 'b', 'o', '$' or '!'"},
        {"x = 3, y = 1\nb.A!",
         "p.rle:2:2: unexpected '.'; expected a run count, 'b', 'o', '$' or '!'"},
        {"#C\nbo$2bo!",
         "p.rle:2:1: expected \"x = \" in the header line \"x = WIDTH, y = HEIGHT\""},
        {"x = 3 y = 1\n3o!", "p.rle:1:7: expected ',' after the width"},
        {"x = , y = 1\n3o!", "p.rle:1:5: expected the pattern's width after \"x = \""},
        {"x = 3, y = 1 junk\n3o!", "p.rle:1:14: expected the end of the header line"},
        {"x = 3, y = 1\n0o!", "p.rle:2:2: a run count of 0"},
        {"x = 3, y = 1\n3!", "p.rle:2:2: expected 'b', 'o' or '$' after the run count"},
        {"x = 3, y = 1\n3", "p.rle:2:2: expected 'b', 'o' or '$' after the run count"},
        {"x = 3, y = 1\n99999999o!", "p.rle:2:8: run count larger than 1048576"},
        {"x = 1, y = 1, rule = B36/S23\no!",
         "p.rle:1:22: rule \"B36/S23\": this display runs only Conway's rule, B3/S23"},
        {"x = 321, y = 1\no!",
         "p.rle: a 321 x 1 pattern does not fit: 1 column too wide for the 320 x 240 board"},
        {"x = 400, y = 300\no!", "p.rle: a 400 x 300 pattern does not fit: 80 columns too wide and "
                                 "60 rows too tall for the 320 x 240 board"},
        {"x = 0, y = 0\n!", "p.rle: the header gives no cells: x = 0, y = 0"},
    };
    for (const errorcase &c : cases)
        EXPECT_EQ(failure([&] { return parserle(c.text, "p.rle"); }), c.message) << c.text;
}

TEST(rule, ConwaysInEveryNotation)
{
    for (const char *r : {"B3/S23", "b3/s23", "23/3", "S23/B3", "B3/S32", " B3 / S23 ", "s23/b3"})
        EXPECT_TRUE(conwayrule(r)) << r;
    for (const char *r : {"B36/S23", "B3/S2", "3/23", "B3", "", "B3/S23/x", "Life", "B3/S23:T10,10",
                          "B/S23", "B3/B23", "S23/S3", "23/36", "B3/S239", "bx/s23"})
        EXPECT_FALSE(conwayrule(r)) << r;
}

TEST(plaintext, CommentsAndRaggedRows)
{
    EXPECT_EQ(rows(parseplaintext("!Name: test\n!a comment\n.O\nO.O\n\n..O\n", "p.cells")),
              (picture{".O.", "O.O", "...", "..O"}));
    EXPECT_EQ(rows(parseplaintext("OO\r\n.O  \r\n\n\n", "p.cells")), (picture{"OO", ".O"}));
    EXPECT_EQ(rows(parseplaintext("\n.O\n", "p.cells")), (picture{"..", ".O"}));
}

TEST(plaintext, ErrorsSayWhereAndWhy)
{
    const errorcase cases[] = {
        {"!c\n.X\n", "p.cells:2:2: unexpected 'X'; expected '.' or 'O'"},
        {"O.\n*O\n", "p.cells:2:1: unexpected '*'; expected '.' or 'O'"},
        {"!only comments\n\n", "p.cells: no cells in the pattern"},
    };
    for (const errorcase &c : cases)
        EXPECT_EQ(failure([&] { return parseplaintext(c.text, "p.cells"); }), c.message) << c.text;
    EXPECT_EQ(failure([] { return parseplaintext(std::string(321, 'O') + "\n", "p.cells"); }),
              "p.cells: a 321 x 1 pattern does not fit: 1 column too wide for the 320 x 240 board");
}

class files : public ::testing::Test
{
  protected:
    std::string write(const std::string &name, const std::string &data)
    {
        const std::string path = dir.path + "/" + name;
        FILE *f = std::fopen(path.c_str(), "wb");
        EXPECT_TRUE(f);
        std::fwrite(data.data(), 1, data.size(), f);
        std::fclose(f);
        return path;
    }

    // A PNG of width x height pixels, given as bytes in format.
    std::string png(const std::string &name, const std::vector<uint8_t> &rgba, int width,
                    int height, png_uint_32 format = PNG_FORMAT_RGBA)
    {
        const std::string path = dir.path + "/" + name;
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = png_uint_32(width);
        image.height = png_uint_32(height);
        image.format = format;
        EXPECT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr))
            << image.message;
        return path;
    }

    tempdir dir;
};

// A pixel is live when its luminance, composited over white by its alpha, is below half.
TEST_F(files, PngPixelsDarkerThanMidGreyAreLive)
{
    struct pixel {
        uint8_t r, g, b, a;
        bool live;
    };
    const pixel pixels[] = {
        {0, 0, 0, 255, true},       {255, 255, 255, 255, false}, {0, 0, 0, 0, false},
        {127, 127, 127, 255, true}, {128, 128, 128, 255, false}, {0, 255, 0, 255, false},
        {0, 0, 255, 255, true},     {255, 0, 0, 255, true},      {0, 0, 0, 128, true},
        {0, 0, 0, 127, false},      {255, 255, 255, 0, false},   {40, 40, 40, 200, true},
    };
    std::vector<uint8_t> rgba;
    std::string want;
    for (const pixel &p : pixels) {
        rgba.insert(rgba.end(), {p.r, p.g, p.b, p.a});
        want += p.live ? 'O' : '.';
    }
    const int n = int(std::size(pixels));
    EXPECT_EQ(rows(readpattern(png("row.png", rgba, n, 1))), picture{want});

    // Grey without alpha, and a name that says nothing of the content.
    EXPECT_EQ(rows(readpattern(png("grey.txt", {100, 200, 0, 255}, 2, 2, PNG_FORMAT_GRAY))),
              (picture{"O.", "O."}));
}

TEST_F(files, PngErrors)
{
    const std::string wide = png("wide.png", std::vector<uint8_t>(321 * 4, 0), 321, 1);
    EXPECT_EQ(failure([&] { return readpattern(wide); }),
              wide + ": a 321 x 1 pattern does not fit: 1 column too wide for the 320 x 240 board");
    const std::string broken =
        write("broken.png", std::string("\x89PNG\r\n\x1a\n", 8) + "not really");
    const std::string message = failure([&] { return readpattern(broken); });
    EXPECT_EQ(message.rfind(broken + ": ", 0), 0u) << message;
    EXPECT_GT(message.size(), broken.size() + 2) << message; // libpng's reason follows
}

// The content decides, whatever the name says.
TEST_F(files, TheContentTellsTheFormat)
{
    EXPECT_EQ(rows(readpattern(write("glider.cells", "#N Glider\nx = 3, y = 3\nbo$2bo$3o!\n"))),
              (picture{".O.", "..O", "OOO"}));
    EXPECT_EQ(rows(readpattern(write("bare.txt", "\n  x = 2, y = 1\n2o!\n"))), picture{"OO"});
    EXPECT_EQ(rows(readpattern(write("glider.rle", "!Name: Glider\n.O.\n..O\nOOO\n"))),
              (picture{".O.", "..O", "OOO"}));
    EXPECT_EQ(rows(readpattern(write("bare.rle", "OO\nOO\n"))), (picture{"OO", "OO"}));

    const std::pair<std::string, std::string> unreadable[] = {
        {write("empty.rle", ""), ": empty file"},
        {write("words.rle", "hello\n"),
         ": not an RLE or plaintext Life pattern, nor a PNG picture"},
        {write("gif.rle", "GIF89a\x01\x00"),
         ": not an RLE or plaintext Life pattern, nor a PNG picture"},
        {dir.path + "/missing.rle", ": No such file or directory"},
    };
    // C++17 lambdas cannot capture a structured binding, only a variable initialised from it.
    for (const auto &[path, message] : unreadable)
        EXPECT_EQ(failure([&path = path] { return readpattern(path); }), path + message);
}

} // namespace
