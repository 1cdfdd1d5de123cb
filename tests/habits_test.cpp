// SPDX-License-Identifier: MIT
// What lifeseed forgives and reads beyond the formats' letter: names by any spelling and the
// nearest ones, soups, :clip's larger patterns, :scale, fits as finally placed, a BMP's file
// header as the mark of a seed, and paths in messages.
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "argument.h"
#include "collection.h"
#include "output.h"
#include "patterncheck.h"
#include "pngcraft.h"
#include "soup.h"

namespace
{

const std::string seeds = SEEDS_DIR;

// SplitMix64's published values for the state 1234567, from its authors' reference code: the
// generator is the one they specify.
TEST(soup, GeneratorGivesSplitMix64sPublishedValues)
{
    uint64_t state = 1234567;
    const uint64_t published[] = {6457827717110365317u, 3203168211198807973u, 9817491932198370423u,
                                  4593380528125082431u, 16408922859458223821u};
    for (const uint64_t v : published)
        EXPECT_EQ(splitmix64(&state), v);
}

// Fixed cells for fixed numbers: these are what every machine must draw.
TEST(soup, FixedNumbersDrawFixedCells)
{
    EXPECT_EQ(
        rows(soup(16, 16, 50, 1)),
        (picture{"...OO...O.O.O.OO", "....OOOOOO..O...", "OOO.......O...OO", "..OOO.OO.O...O..",
                 ".OOO.OO....O...O", ".OO....OO..OO..O", "..OO...OO..O..OO", "..OO.OO....OOOOO",
                 "OOO..OOO.OOO....", ".O...OO.O.OO.OO.", "OO..OO.OOOOOO.OO", "OO..OOOO.O..OOO.",
                 ".OO.OOOOOOO.OO.O", "OOO..O..O.O.OO..", ".OOOO..O.OOOOOO.", "O...OO..OO..OO.O"}));
    EXPECT_EQ(rows(soup(8, 4, 30, 42)), (picture{".OO.O.O.", "..O....O", "O.O..O..", "OO......"}));
}

TEST(soup, DensityAndSizeAreAsAsked)
{
    const pattern none = soup(320, 240, 0, 5), all = soup(320, 240, 100, 5);
    EXPECT_EQ(std::count(none.cells.begin(), none.cells.end(), 1), 0);
    EXPECT_EQ(std::count(all.cells.begin(), all.cells.end(), 1), 320 * 240);
    // A board of 76,800 cells at 50%: within 1% of half (the binomial's sigma is 139 cells).
    const pattern half = soup(320, 240, 50, 7);
    EXPECT_EQ(half.width, 320);
    EXPECT_EQ(half.height, 240);
    EXPECT_NEAR(double(std::count(half.cells.begin(), half.cells.end(), 1)), 38400, 768);
    EXPECT_EQ(soup(20, 10, 37, 99).cells, soup(20, 10, 37, 99).cells);
    EXPECT_NE(soup(20, 10, 37, 99).cells, soup(20, 10, 37, 100).cells);
    EXPECT_NE(failure([] { soup(321, 1, 50, 1); }), "read");
}

TEST(soup, ArgumentsTakeItsModifiers)
{
    const patternarg d = parsepatternarg("soup");
    EXPECT_EQ(d.from, patternarg::soup);
    EXPECT_EQ(d.soupwidth, 16);
    EXPECT_EQ(d.soupheight, 16);
    EXPECT_EQ(d.soupdensity, 50);
    EXPECT_EQ(d.souprandom, 1u);
    const patternarg a = parsepatternarg("soup@3,4:size=40x30:density=25:random=123456789:rcw:+5");
    EXPECT_EQ(a.soupwidth, 40);
    EXPECT_EQ(a.soupheight, 30);
    EXPECT_EQ(a.soupdensity, 25);
    EXPECT_EQ(a.souprandom, 123456789u);
    EXPECT_EQ(a.turn, rcw);
    EXPECT_EQ(a.generations, 5);
    const std::pair<const char *, const char *> refused[] = {
        {"soup:size=321x10", "expected size=WxH, a width of 1 to 320 and a height of 1 to 240"},
        {"soup:size=0x10", "expected size=WxH"},
        {"soup:density=101", "expected density=P, a percentage from 0 to 100"},
        {"soup:random=-1", "expected random=N, a whole number from 0 to 999999999999999999"},
        {"soup:random=1000000000000000000", "expected random=N"},
        {"glider:size=10x10", "modifier \"size=10x10\": a soup's modifier, and glider is no soup"},
    };
    for (const auto &c : refused)
        EXPECT_NE(failure([&] { parsepatternarg(c.first); }).find(c.second), std::string::npos)
            << c.first;
}

// Names in any case, with or without hyphens, and the other names each file gives.
TEST(names, AnySpellingAndOtherNamesFindTheEntry)
{
    const std::pair<const char *, const char *> cases[] = {
        {"Glider", "glider"},
        {"LWSS", "lwss"},
        {"rpentomino", "r-pentomino"},
        {"R_Pentomino", "r-pentomino"},
        {"fishhook", "eater1"},
        {"eater", "eater1"},
        {"Eater-1", "eater1"},
        {"gosper", "gosper-gun"},
        {"glider-gun", "gosper-gun"},
        {"gliderGun", "gosper-gun"},
        {"lightweight-spaceship", "lwss"},
        {"heavyweight_spaceship", "hwss"},
        {"queen-bee", "queen-bee-shuttle"},
    };
    for (const auto &[name, file] : cases)
        EXPECT_EQ(collectionfile(name, seeds), seeds + "/" + file + ".rle") << name;
    for (const char *none : {"gilder", "soup", "glider.rle", "-glider", "fish hook", "glider1"})
        EXPECT_EQ(collectionfile(none, seeds), "") << none;
}

// No two entries share a name however it is spelled, so that every name finds one entry.
TEST(names, EveryNameFindsOneEntry)
{
    std::map<std::string, std::string> owner; // each namekey, and the file that has it
    for (const auto &entry : std::filesystem::directory_iterator(seeds)) {
        const std::string file = entry.path().filename().string();
        if (entry.path().extension() != ".rle")
            continue;
        const std::string name = file.substr(0, file.size() - 4);
        std::vector<std::string> all = {name};
        const std::string text = readinput(entry.path().string());
        for (size_t at = text.find("#C also: "); at != std::string::npos;
             at = text.find("#C also: ", at + 1)) {
            std::string list = text.substr(at + 9, text.find('\n', at) - at - 9);
            for (size_t from = 0; from <= list.size();) {
                const size_t comma = std::min(list.find(", ", from), list.size());
                all.push_back(list.substr(from, comma - from));
                from = comma + 2;
            }
        }
        for (const std::string &n : all) {
            ASSERT_TRUE(collectionname(n)) << file << ": " << n;
            const auto [it, fresh] = owner.emplace(namekey(n), file);
            EXPECT_TRUE(fresh) << n << " in " << file << " and " << it->second;
            EXPECT_EQ(collectionfile(n, seeds), seeds + "/" + file) << n;
        }
    }
    EXPECT_GE(owner.size(), 40u);
}

TEST(names, NearestNamesByEditDistance)
{
    const std::pair<const char *, std::vector<std::string>> cases[] = {
        {"gilder", {"glider"}}, // two letters swapped
        {"glidr", {"glider"}},  // one left out
        {"pulsr", {"pulsar"}},  //
        {"Pentadecathalon", {"pentadecathlon"}},
        {"fishook", {"fishhook"}},  // an entry's other name, as it is nearer
        {"loat", {"boat", "loaf"}}, // both at 1, in the order of their names
        {"xyzzy", {}},
        {"q", {}},
    };
    for (const auto &[word, nearest] : cases)
        EXPECT_EQ(nearestnames(word, seeds), nearest) << word;
    EXPECT_EQ(nosuchname("gilder", seeds),
              "gilder: no such file, nor a pattern of that name; did you mean glider?");
    EXPECT_EQ(nosuchname("loat", seeds),
              "loat: no such file, nor a pattern of that name; did you mean boat or loaf?");
    EXPECT_EQ(nosuchname("xwss", seeds),
              "xwss: no such file, nor a pattern of that name; did you mean hwss, lwss or mwss?");
    EXPECT_EQ(nosuchname("xyzzy", seeds), "xyzzy: no such file, nor a pattern of that name in the "
                                          "collection (lifeseed --list names them)");
}

TEST(names, TheListFitsEightyColumnsAndShowsOtherNames)
{
    const std::string list = collectionlist(seeds);
    size_t at = 0, lines = 0;
    for (size_t end; (end = list.find('\n', at)) != std::string::npos; at = end + 1, lines++)
        EXPECT_LE(end - at, 80u) << list.substr(at, end - at);
    EXPECT_GT(lines, 66u); // two lines at least for each of 33 entries
    EXPECT_NE(list.find("\n    also: fishhook, eater\n"), std::string::npos) << list;
}

// A seed is taken for one by its 14-byte BMP file header: "BM", the file's size, reserved 0.
TEST(output, OnlyABmpFileHeaderMarksASeed)
{
    const auto header = [](const std::string &magic, uint32_t size, uint32_t reserved) {
        std::string h = magic;
        for (int i = 0; i < 4; i++)
            h += char(size >> (8 * i));
        for (int i = 0; i < 4; i++)
            h += char(reserved >> (8 * i));
        return h + std::string("\x36\0\0\0", 4);
    };
    struct c {
        std::string bytes;
        unsigned long long filesize;
        bool seed;
    };
    const c cases[] = {
        {header("BM", 38518, 0), 38518, true},
        {header("BM", 14, 0), 14, true},
        {header("BM", 38518, 0), 38519, false}, // the size is not the file's
        {header("BM", 0, 0), 38518, false},     //
        {header("BM", 38518, 1), 38518, false}, // a reserved field not 0
        {header("BM", 38518, 1u << 24), 38518, false},
        {header("MB", 38518, 0), 38518, false},
        {header("BM", 38518, 0).substr(0, 13), 13, false}, // shorter than the header
        {"BM", 2, false},
        {"BM, a note", 10, false},
        {header("BM", 0x12345678, 0), 0x12345678, true},
        {header("BM", 0xffffffffu, 0), 0x1ffffffffull, false}, // no wrap of the size
    };
    for (const c &k : cases)
        EXPECT_EQ(bmpfileheader(reinterpret_cast<const unsigned char *>(k.bytes.data()),
                                k.bytes.size(), k.filesize),
                  k.seed)
            << excerpt(k.bytes) << " of " << k.filesize;
}

TEST(messages, PathsKeepTheirEndAndTheirLetters)
{
    const std::pair<std::string, std::string> cases[] = {
        {"café.rle", "café.rle"},
        {"/usr/share/golly/Patterns/Life/Spaceships/Long-names-here/glider-b.rle",
         "/usr/share/golly/\u2026/Long-names-here/glider-b.rle"},
        {"a\x01\xff.rle", "a\\x01\\xff.rle"},        // a control byte, invalid UTF-8
        {"\xc3(.rle", "\\xc3(.rle"},                 // a lead byte without its follower
        {"\xc0\xaf.rle", "\\xc0\\xaf.rle"},          // an overlong '/'
        {"\xed\xa0\x80.rle", "\\xed\\xa0\\x80.rle"}, // a surrogate
        {"\xc2\x85.rle", "\\xc2\\x85.rle"},          // NEL, a C1 control
        {"\xf0\x9f\x99\x82.rle", "\xf0\x9f\x99\x82.rle"},
        {std::string(100, 'x'), std::string(24, 'x') + "\u2026" + std::string(36, 'x')},
    };
    for (const auto &[path, shown] : cases)
        EXPECT_EQ(shownpath(path), shown) << excerpt(path);
    // Cut within a character, the cut moves to its edge.
    const std::string accents =
        std::string(20, 'x') + "/" + std::string(40, 'x') + "\u00e9\u00e9\u00e9\u00e9.rle";
    const std::string s = shownpath(accents);
    EXPECT_NE(s.find("\u2026"), std::string::npos) << s;
    EXPECT_EQ(s.substr(s.size() - 12), "\u00e9\u00e9\u00e9\u00e9.rle");
}

// A picture fitted as it will finally stand: a quarter turn fits it to the box turned.
TEST(fit, TheBoxIsTheSizeAsFinallyPlaced)
{
    const struct {
        const char *arg;
        int width, height; // the box before the orientations
    } cases[] = {
        {"p.png:fit", 320, 240},
        {"p.png:fit:rcw", 240, 320},
        {"p.png:rccw:fit", 240, 320},
        {"p.png:fit:flip", 320, 240},
        {"p.png:rcw:fit=100x50", 50, 100},
        {"p.png:fit=100x50:swap_xy", 50, 100},
        {"p.png:rcw:rcw:fit=100x50", 100, 50},
    };
    for (const auto &c : cases) {
        const patternarg a = parsepatternarg(c.arg);
        EXPECT_EQ(a.picture.fitwidth, c.width) << c.arg;
        EXPECT_EQ(a.picture.fitheight, c.height) << c.arg;
    }
}

// A 4 x 2 grey picture: 0 black, 255 white.
std::string greypng(const std::vector<uint16_t> &samples, int width, int height)
{
    pngimage im;
    im.width = width, im.height = height, im.colour = 0;
    im.samples = samples;
    return encodepng(im);
}

// Each pixel scale x scale cells, before any fit; against the model of each pixel repeated.
TEST(scale, EachPixelBecomesKByKCells)
{
    const std::vector<uint16_t> samples = {0, 255, 0, 0, 255, 255, 0, 255};
    const std::string png = greypng(samples, 4, 2);
    for (int k : {1, 2, 3, 16}) {
        SCOPED_TRACE(k);
        pictureoptions o;
        o.given = true, o.scale = k;
        picture want;
        for (int y = 0; y < 2 * k; y++) {
            std::string row;
            for (int x = 0; x < 4 * k; x++)
                row += samples[size_t(y / k) * 4 + size_t(x / k)] == 0 ? 'O' : '.';
            want.push_back(row);
        }
        EXPECT_EQ(rows(parsepattern(png, "p.png", o)), want);
        // Fitted back to the picture's own size, the scaled picture is the picture.
        o.fit = true, o.fitwidth = 4, o.fitheight = 2;
        EXPECT_EQ(rows(parsepattern(png, "p.png", o)), rows(parsepattern(png, "p.png")));
    }
    // 16 x 16 of a 21-pixel-wide picture is larger than the board: refused unless fitted, and
    // scaled then fitted within 320 x 240 it fills the width.
    const std::string wide = greypng(std::vector<uint16_t>(21 * 2, 0), 21, 2);
    pictureoptions o;
    o.given = true, o.scale = 16;
    EXPECT_NE(failure([&] { parsepattern(wide, "w.png", o); }).find("does not fit the 320 x 240"),
              std::string::npos);
    o.fit = true;
    const pattern fitted = parsepattern(wide, "w.png", o);
    EXPECT_EQ(fitted.width, 320);
    EXPECT_EQ(fitted.height, 30);
    EXPECT_NE(failure([] {
                  parsepatternarg("p.png:scale=17");
              }).find("expected scale=K, a whole number from 1 to 16"),
              std::string::npos);
}

// A pattern of width x height, its live cells along the edges and a diagonal, in every text
// format lifeseed writes for its readers' tests.
picture frame(int width, int height)
{
    picture p(size_t(height), std::string(size_t(width), '.'));
    for (int x = 0; x < width; x++)
        p[0][size_t(x)] = p[size_t(height - 1)][size_t(x)] = 'O';
    for (int y = 0; y < height; y++)
        p[size_t(y)][0] = p[size_t(y)][size_t(width - 1)] = 'O';
    for (int i = 0; i < std::min(width, height); i++)
        p[size_t(i)][size_t(i)] = 'O';
    return p;
}

std::string asrle(const picture &p)
{
    std::string s =
        "x = " + std::to_string(p[0].size()) + ", y = " + std::to_string(p.size()) + "\n";
    for (const std::string &row : p) {
        for (const char c : row)
            s += c == 'O' ? 'o' : 'b';
        s += "$\n";
    }
    return s + "!\n";
}

std::string ascells(const picture &p)
{
    std::string s = "!frame\n";
    for (const std::string &row : p)
        s += row + "\n";
    return s;
}

std::string aslife106(const picture &p)
{
    std::string s = "#Life 1.06\n";
    for (size_t y = 0; y < p.size(); y++)
        for (size_t x = 0; x < p[y].size(); x++)
            if (p[y][x] == 'O')
                s += std::to_string(x) + " " + std::to_string(y) + "\n";
    return s;
}

std::string aslife105(const picture &p)
{
    std::string s = "#Life 1.05\n#P 0 0\n";
    for (const std::string &row : p) {
        for (const char c : row)
            s += c == 'O' ? '*' : '.';
        s += "\n";
    }
    return s;
}

// With :clip the readers take patterns larger than the board, up to clipside a side, cell for
// cell; without it they refuse them as before.
TEST(clip, ReadersTakeLargerPatternsWithinTheirBound)
{
    using writer = std::string (*)(const picture &);
    const std::pair<const char *, writer> formats[] = {
        {"RLE", asrle},           {"plaintext", ascells},   {"Life 1.05", aslife105},
        {"Life 1.06", aslife106}, {"macrocell", macrocell},
    };
    for (const auto &[format, write] : formats) {
        SCOPED_TRACE(format);
        pictureoptions clip;
        clip.bound = clipbound;
        for (const auto &[w, h] : {std::pair{700, 3}, std::pair{5, 900}, std::pair{2048, 2048}}) {
            SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
            const picture p = frame(w, h);
            const std::string text = write(p);
            EXPECT_NE(failure([&] { parsepattern(text, "p"); }), "read");
            EXPECT_EQ(rows(parsepattern(text, "p", clip)), p);
        }
        const std::string over = write(frame(2049, 4));
        EXPECT_NE(failure([&] { parsepattern(over, "p", clip); }).find("2048 x 2048"),
                  std::string::npos)
            << failure([&] { parsepattern(over, "p", clip); });
    }
}

TEST(clip, PicturesLargerThanTheBoardReadWithClip)
{
    const std::string png = greypng(std::vector<uint16_t>(400 * 3, 0), 400, 3);
    pictureoptions o;
    EXPECT_NE(failure([&] { parsepattern(png, "p.png", o); }).find("does not fit the 320 x 240"),
              std::string::npos);
    o.bound = clipbound;
    const pattern p = parsepattern(png, "p.png", o);
    EXPECT_EQ(p.width, 400);
    EXPECT_EQ(p.height, 3);
    EXPECT_EQ(std::count(p.cells.begin(), p.cells.end(), 1), 1200);
}

} // namespace
