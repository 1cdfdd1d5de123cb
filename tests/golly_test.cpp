// SPDX-License-Identifier: MIT
// lifeseed's readers against an independent one, Golly's: the project's patterns, Golly's own
// collection, each dialect of the formats, and generated patterns in every text format, plain and
// gzipped, in every line-end convention, cell for cell; and every file Golly reads under another
// rule refused.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "collectioncheck.h"
#include "formats.h"
#include "input.h"
#include "orient.h"
#include "patterncheck.h"
#include "readpattern.h"
#include "tempdir.h"

namespace
{

using cells = std::set<std::pair<int, int>>; // live cells, as column and row

std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The RLE bgolly writes, as cells.
cells canonical(const std::string &text)
{
    cells live;
    for (const auto &[x, y] : gollycells(text))
        live.insert({int(x), int(y)});
    return live;
}

// Has bgolly read the file at path with its algorithm algo and write what it read as out, in the
// format out's name says, or that many generations on; false when it cannot read the file so.
bool bgollyreads(const std::string &path, const std::string &algo, const std::string &out,
                 const std::string &work, long generations = 0)
{
    std::filesystem::remove(out);
    const std::string command = "'" BGOLLY "' -a '" + algo + "' -s '" GOLLY_RULES "/' -m " +
                                std::to_string(generations) + " -o '" + out + "' '" + path +
                                "' >'" + work + "/golly.log' 2>&1";
    return std::system(command.c_str()) == 0;
}

// Has bgolly write the pattern in the file at path as out, in the format out's name says. Its
// HashLife reads macrocell too.
void bgolly(const std::string &path, const std::string &out, const std::string &work)
{
    EXPECT_TRUE(bgollyreads(path, "HashLife", out, work)) << slurp(work + "/golly.log");
}

// Golly's reading of a pattern file: the live cells of its bounding box, from the top-left one.
cells golly(const std::string &path, const std::string &work)
{
    bgolly(path, work + "/golly.rle", work);
    return canonical(slurp(work + "/golly.rle"));
}

// What Golly reads from a file: whether it reads it at all, under which rule, and for a two-state
// rule the live cells where Golly puts them.
struct reading {
    bool read = false;
    std::string rule; // as Golly writes it: "B3/S23" is Conway's rule on the unbounded plane
    cells live;
    bool many = false; // more live cells than the board holds, so not all of them in live
};

// The rule and live cells of bgolly's macrocell, at Golly's coordinates: the root is centred on
// the origin but for the south-east child's corner, which is at 0, 1. It stops past the board's
// count of cells, so a pattern far larger than the board costs no more than one that fills it.
reading macrocellcells(const std::string &text)
{
    struct node {
        int level = 3;
        int child[4] = {};
        cells live; // a leaf's, at 0 to 7
    };
    reading r;
    r.read = true;
    std::vector<node> nodes(1); // node 0 has no live cell
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("#R ", 0) == 0)
            r.rule = line.substr(3);
        if (line.empty() || line[0] == '#' || line[0] == '[')
            continue;
        node n;
        if (line[0] == '.' || line[0] == '*' || line[0] == '$') {
            int x = 0, y = 0;
            for (char c : line) {
                if (c == '$') {
                    y++;
                    x = 0;
                } else if (c == '*') {
                    n.live.insert({x++, y});
                } else {
                    x++;
                }
            }
        } else {
            std::istringstream(line) >> n.level >> n.child[0] >> n.child[1] >> n.child[2] >>
                n.child[3];
        }
        nodes.push_back(n);
    }
    const int top = nodes.back().level;
    if (top > 30) { // cells far apart, or too far out for these coordinates
        r.many = true;
        return r;
    }
    const std::function<void(int, long, long)> place = [&](int i, long x, long y) {
        const node &n = nodes[size_t(i)];
        if (i == 0 || r.many)
            return;
        for (const auto &[cx, cy] : n.live)
            r.live.insert({int(x + cx), int(y + cy)});
        r.many = r.live.size() > size_t(boardwidth) * boardheight;
        const long half = n.level > 3 ? long(1) << (n.level - 1) : 0;
        for (int q = 0; q < 4 && n.level > 3; q++)
            place(n.child[q], x + (q & 1) * half, y + (q >> 1) * half);
    };
    const long half = long(1) << (top - 1);
    place(int(nodes.size()) - 1, -half, 1 - half);
    return r;
}

// The text of a file, decompressed if it is gzip data.
std::string contents(const std::string &path)
{
    std::string text;
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f)
        return text;
    char buffer[1 << 16];
    for (int n; (n = gzread(f, buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    gzclose(f);
    return text;
}

// Golly 3.3 reads a line that begins with a blank, where a format's lines begin with '#', '!' or
// a cell, as a picture of characters, and a byte-order mark as part of the first line. A copy of
// the text without either is what it reads as every other reader does; empty when the text has
// neither.
std::string normalised(const std::string &text)
{
    std::string out;
    bool changed = text.rfind("\xef\xbb\xbf", 0) == 0;
    bool start = true; // at a line's start
    for (size_t i = changed ? 3 : 0; i < text.size(); i++) {
        const char c = text[i];
        if (start && (c == ' ' || c == '\t')) {
            const size_t next = text.find_first_not_of(" \t", i);
            if (next != std::string::npos && text[next] != '\n' && text[next] != '\r') {
                changed = true;
                i = next - 1;
                continue;
            }
        }
        out += c;
        start = c == '\n' || c == '\r';
    }
    return changed ? out : "";
}

// Golly's reading of the file at path, by the first of its algorithms that reads it, of a
// normalised copy where Golly misreads the file itself (named in *copy).
reading gollyreading(const std::string &path, const std::string &work, bool *copy = nullptr)
{
    std::string read = path;
    if (const std::string normal = normalised(contents(path)); !normal.empty()) {
        read = work + "/normalised";
        std::ofstream(read, std::ios::binary) << normal;
    }
    if (copy)
        *copy = read != path;
    if (bgollyreads(read, "HashLife", work + "/golly.mc", work))
        return macrocellcells(slurp(work + "/golly.mc"));
    // Rules of more than two states: only the rule matters.
    reading r;
    for (const char *algo : {"QuickLife", "Generations", "JvN", "RuleLoader", "Larger than Life"})
        if (bgollyreads(read, algo, work + "/golly.rle", work)) {
            std::istringstream in(slurp(work + "/golly.rle"));
            for (std::string line; std::getline(in, line);)
                if (line.rfind("x = ", 0) == 0 && line.find("rule = ") != std::string::npos) {
                    r.read = true;
                    r.rule = line.substr(line.find("rule = ") + 7);
                    return r;
                }
        }
    return r;
}

// Whether Golly reads the file under Conway's rule on the unbounded plane.
bool conway(const reading &r)
{
    return r.read && r.rule == "B3/S23";
}

// lifeseed's reading of the file at path: its live cells in its pattern's box, or why it refuses
// the file.
std::string lifeseed(const std::string &path, cells *live)
{
    try {
        const pattern p = readpattern(path);
        for (int y = 0; y < p.height; y++)
            for (int x = 0; x < p.width; x++)
                if (p.cells[size_t(y) * p.width + x])
                    live->insert({x, y});
        return "read";
    } catch (const patternerror &e) {
        return e.what();
    }
}

// lifeseed's reading of it.
cells lifeseed(const std::string &path)
{
    cells live;
    EXPECT_EQ(lifeseed(path, &live), "read") << path;
    return live;
}

// The same cells moved so that their bounding box starts at 0, 0.
cells fromcorner(const cells &live)
{
    int left = 1 << 30, top = 1 << 30;
    for (const auto &c : live) {
        left = std::min(left, c.first);
        top = std::min(top, c.second);
    }
    cells out;
    for (const auto &c : live)
        out.insert({c.first - left, c.second - top});
    return out;
}

// Golly's cells in the frame of lifeseed's pattern. An RLE pattern's box starts at its first run,
// which Golly puts at 0, 0, or where "#CXRLE Pos=X,Y" says; the other formats' pattern is the box
// of its live cells.
cells inframe(const reading &g, const std::string &text, bool rle)
{
    if (!rle)
        return fromcorner(g.live);
    int x = 0, y = 0;
    if (const size_t pos = text.find("#CXRLE Pos="); pos != std::string::npos)
        std::sscanf(text.c_str() + pos, "#CXRLE Pos=%d,%d", &x, &y);
    cells out;
    for (const auto &c : g.live)
        out.insert({c.first - x, c.second - y});
    return out;
}

// Whether live cells fit the board.
bool fits(const cells &live)
{
    const cells corner = fromcorner(live);
    int right = -1, bottom = -1;
    for (const auto &[x, y] : corner) {
        right = std::max(right, x);
        bottom = std::max(bottom, y);
    }
    return right < boardwidth && bottom < boardheight;
}

TEST(golly, ReadsTheCollectionAsLifeseedDoes)
{
    tempdir work;
    int files = 0;
    for (const auto &entry : std::filesystem::directory_iterator(SEEDS_DIR)) {
        const std::string path = entry.path().string(), ext = entry.path().extension().string();
        if (ext != ".rle" && ext != ".cells")
            continue;
        files++;
        const cells live = lifeseed(path);
        EXPECT_FALSE(live.empty()) << path;
        EXPECT_EQ(fromcorner(live), golly(path, work.path)) << path;
    }
    EXPECT_GE(files, 12);
    std::printf("golly: %d files of the collection compared\n", files);
}

// Each dialect of the formats that real files use, read by both; as Golly reads them, or refused
// where Golly reads another rule, or no cells from a file that holds some.
struct dialect {
    const char *name;
    const char *ext; // ".rle" for a pattern whose frame is the header's, as Golly's is
    const char *text;
    bool alike; // read alike; or refused by lifeseed
};

const dialect dialects[] = {
    // Life 1.05's "#P" without its numbers, or with one, as in Golly's own acorn.lif.
    {"a bare #P", ".lif", "#Life 1.05\n#D Acorn\n#P\n.*\n...*\n**..***\n", true},
    {"#P with one number", ".lif", "#Life 1.05\n#P 5 7\n*\n#P 2\n**\n#P\n.*\n#P -3 1\n*\n", true},
    // Life 1.05 without its "#Life 1.05" line, as search programs write it.
    {"#P first", ".lif", "#P -1 -1\n.*\n..*\n***\n#P 4 0\n**\n**\n", true},
    {"#P first, a rule after it", ".lif", "#P 0 0\n*\n#R 23/3\n#P 3 3\n**\n", true},
    {"#D before #P with no #Life line", ".lif", "#D glider\n#P 0 0\n.*\n..*\n***\n", false},
    {"#N before #P with no #Life line", ".lif", "#N\n#P 0 0\n.*\n..*\n***\n", false},
    // RLE without a header line.
    {"no header", ".rle", "#N Glider\n#C no header\nbo$2bo$3o!\n", true},
    {"no header, empty rows first", ".rle", "#C\n\n$2bo$3o!\n", true},
    {"no header, no '!'", ".rle", "#C\nbo$\n#C among the runs\n2bo$3o\n", true},
    {"no header, rows of plaintext", ".rle", "#N glider\n.O\n..O\nOOO\n", false},
    // Letters for live cells beside 'o', and the states of rules of more than two states.
    {"letters Golly reads as live", ".rle", "x = 5, y = 2\nbAxyq$pwo2r!\n", true},
    {"a cell of state 2", ".rle", "x = 3, y = 1\noBo!\n", false},
    {"a cell of state 25", ".rle", "x = 3, y = 1\nopAo!\n", false},
    // Header keys beyond x, y and rule.
    {"skip and fps", ".rle", "x = 5, y = 18, skip = 21, fps = 40\nbo$2bo$3o!\n", true},
    {"keys in any order", ".rle", "x = 3, y = 3, fps = 40, rule = B3/S23, skip = 2\nbo$2bo$3o!\n",
     true},
    {"keys without blanks", ".rle", "x=3,y=3,gen=4,rule=b3s23\nbo$2bo$3o!\n", true},
    // A header smaller than its cells.
    {"x = 0, y = 0", ".rle", "x = 0, y = 0\nbo$2bo$3o!\n", true},
    {"a header one row short", ".rle", "x = 3, y = 2\nbo$2bo$3o!\n", true},
    {"a dead run past x = 0", ".rle", "#N Empty\nx = 0, y = 0\nb!\n", true},
    {"cells below and right of the header's box", ".rle", "x = 2, y = 2\n$$5o$bo!\n", true},
    // Rule spellings that mean Conway's Life.
    {"b3s23", ".rle", "x = 3, y = 3, rule = b3s23\nbo$2bo$3o!\n", true},
    {"B3S23", ".rle", "x = 3, y = 3, rule = B3S23\nbo$2bo$3o!\n", true},
    {"S23B3", ".rle", "x = 3, y = 3, rule = S23B3\nbo$2bo$3o!\n", true},
    {"an unbounded torus", ".rle", "x = 3, y = 3, rule = B3/S23:T0,0\nbo$2bo$3o!\n", true},
    {"an empty grid", ".rle", "x = 3, y = 3, rule = B3/S23:\nbo$2bo$3o!\n", true},
    {"#R b3s23", ".lif", "#Life 1.05\n#R b3s23\n#P 0 0\n***\n", true},
    // Another rule, wherever Golly takes one; the last rule line wins.
    {"#r before the header", ".rle", "#r 34/34\nx = 3, y = 3\nbo$2bo$3o!\n", false},
    {"#r after the header", ".rle", "x = 3, y = 3\n#r 34/34\nbo$2bo$3o!\n", false},
    {"#r among the runs", ".rle", "x = 3, y = 3\nbo$2bo$\n#r B34/S34\n3o!\n", false},
    {"#r without a header", ".rle", "#C\n#r 34/34\nbo$2bo$3o!\n", false},
    {"#r 34/34, then rule = B3/S23", ".rle", "#r 34/34\nx = 3, y = 3, rule = B3/S23\nbo$2bo$3o!\n",
     true},
    {"rule = B34/S34, then #r 23/3", ".rle", "x = 3, y = 3, rule = B34/S34\n#r 23/3\nbo$2bo$3o!\n",
     true},
    {"#r after the '!'", ".rle", "x = 3, y = 3\nbo$2bo$3o!\n#r 34/34\n", true},
    {"#R is a comment in RLE", ".rle", "#R 34/34\nx = 3, y = 3\nbo$2bo$3o!\n", true},
    {"a rule cut at a blank", ".rle", "x = 3, y = 3, rule = B3 /S23\nbo$2bo$3o!\n", false},
    {"a key holding \"rule\"", ".rle", "x = 3, y = 3, myrule = B34/S34\nbo$2bo$3o!\n", false},
    {"a torus", ".rle", "x = 3, y = 3, rule = B3/S23:T72,48\nbo$2bo$3o!\n", false},
    {"a tube", ".rle", "x = 3, y = 3, rule = B3/S23:T0,20\nbo$2bo$3o!\n", false},
    {"#R 34/34, then #N", ".lif", "#Life 1.05\n#R 34/34\n#N\n#P 0 0\n***\n", true},
    {"#N, then #R 34/34", ".lif", "#Life 1.05\n#N\n#R 34/34\n#P 0 0\n***\n", false},
    {"#R twice", ".lif", "#Life 1.05\n#R 34/34\n#P 0 0\n***\n#R 23/3\n", true},
    {"#r is a comment in Life 1.05", ".lif", "#Life 1.05\n#r 34/34\n#P 0 0\n***\n", true},
    {"Life 1.06, #R last", ".lif", "#Life 1.06\n#R B3/S23\n0 0\n1 0\n#R 34/34\n", false},
    {"Life 1.06, #N last", ".lif", "#Life 1.06\n#R 34/34\n0 0\n1 0\n#N\n", true},
    {"macrocell, #R twice", ".mc", "[M2]\n#R 34/34\n#R B3/S23\n**$\n4 1 0 0 0\n", true},
    {"macrocell, #R last", ".mc", "[M2]\n#R 23/3\n**$\n4 1 0 0 0\n#R 34/34\n", false},
    {"macrocell, #N is no rule", ".mc", "[M2]\n#R 34/34\n#N\n**$\n4 1 0 0 0\n", false},
    // What Golly 3.3 misreads, compared with its reading of a normalised copy.
    {"blanks before lines", ".rle", "  #N indented\n  x = 3, y = 3\n  bo$2bo$\n\t3o!\n", true},
    {"a byte-order mark", ".rle", "\xef\xbb\xbfx = 3, y = 3\nbo$2bo$3o!\n", true},
    {"a byte-order mark and blanks, Life 1.05", ".lif",
     "\xef\xbb\xbf#Life 1.05\n  #P 1 1\n  .*\n  ..*\n  ***\n", true},
};

TEST(golly, ReadsEachDialectAsGollyDoes)
{
    tempdir work;
    int copies = 0;
    for (const dialect &d : dialects)
        for (const char *ends : lineends) {
            SCOPED_TRACE(std::string(d.name) + ", " + ends);
            const std::string text = withends(d.text, ends);
            const std::string path = work.write(std::string("dialect") + d.ext, text);
            bool copy;
            const reading g = gollyreading(path, work.path, &copy);
            copies += copy;
            cells ours;
            const std::string why = lifeseed(path, &ours);
            if (d.alike) {
                ASSERT_TRUE(conway(g)) << "Golly reads the rule " << g.rule;
                EXPECT_EQ(why, "read");
                EXPECT_EQ(ours, inframe(g, text, std::string(d.ext) == ".rle"));
            } else {
                // Golly reads another rule, or nothing from a file that holds cells.
                EXPECT_TRUE(!conway(g) || g.live.empty()) << "Golly reads " << g.live.size();
                EXPECT_NE(why, "read");
            }
        }
    std::printf("golly: %zu dialects in 4 line-end conventions compared, %d through normalised "
                "copies\n",
                std::size(dialects), copies);
}

// Every file of Golly's own collection: each that Golly reads as Conway's Life and that fits the
// board read alike, in the same frame; each of another rule, or too large, refused. Golly runs a
// .lua file as a script and opens a .zip as an archive of patterns and scripts; bgolly's reading
// of their bytes as a picture of cells is no pattern, and lifeseed refuses them.
TEST(golly, ReadsGollysCollectionAsGollyDoes)
{
    tempdir work;
    std::vector<std::string> paths;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(GOLLY_PATTERNS))
        if (entry.is_regular_file())
            paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());
    std::map<std::string, int> tally;
    for (const std::string &path : paths) {
        SCOPED_TRACE(path);
        cells ours;
        const std::string why = lifeseed(path, &ours);
        const std::string ext = std::filesystem::path(path).extension().string();
        if (ext == ".lua" || ext == ".zip") {
            EXPECT_NE(why, "read");
            tally["scripts and archives, refused"]++;
            continue;
        }
        bool copy;
        const reading g = gollyreading(path, work.path, &copy);
        tally["read by Golly through a normalised copy"] += copy;
        if (!g.read) {
            EXPECT_NE(why, "read");
            tally["unread by Golly, refused"]++;
        } else if (!conway(g)) {
            EXPECT_NE(why, "read") << "Golly reads the rule " << g.rule;
            tally["of another rule, refused"]++;
        } else if (g.many || !fits(g.live)) {
            EXPECT_NE(why.find("does not fit"), std::string::npos) << why;
            tally["of Conway's rule, too large for the board, refused"]++;
        } else {
            EXPECT_EQ(why, "read");
            EXPECT_EQ(ours, inframe(g, contents(path), path.find(".rle") != std::string::npos));
            tally["of Conway's rule, read alike"]++;
        }
    }
    EXPECT_EQ(paths.size(), 353u); // Debian's golly 3.3
    for (const auto &[what, count] : tally)
        std::printf("golly: collection: %d %s\n", count, what.c_str());
}

// A random soup with a live cell in its first row and one in its first column, so that its
// bounding box is the whole of it.
struct soup {
    int width, height;
    std::vector<bool> live;
    bool at(int x, int y) const
    {
        return live[size_t(y) * width + x];
    }
};

class writer
{
  public:
    explicit writer(unsigned seed) : random(seed) {}

    soup make()
    {
        const int width = pick(1, 40);
        return make(width, pick(1, 30));
    }

    soup make(int width, int height)
    {
        soup s{width, height, {}};
        const int density = pick(5, 60);
        for (int i = 0; i < s.width * s.height; i++)
            s.live.push_back(pick(1, 100) <= density);
        s.live[size_t(pick(0, s.width - 1))] = true;
        s.live[size_t(pick(0, s.height - 1)) * s.width] = true;
        return s;
    }

    // RLE as collections write it: comments, any header spacing and rule notation, keys that
    // change no cell, a header smaller than the cells or none, rule lines, letters other than
    // 'o' for live cells and '.' for dead, runs split across lines anywhere between and within
    // tokens, blanks between them, and comment lines among them.
    std::string rle(const soup &s)
    {
        std::string text;
        for (int i = pick(0, 3); i > 0; i--)
            text += pickfrom({"#N soup", "#C a random soup", "#O lifeseed's tests", ""}) + "\n";
        text += pickfrom({"", "", "", "#r 23/3\n", "#r b3s23\n", "#R 34/34\n"});
        const std::string w = std::to_string(s.width), h = std::to_string(s.height);
        switch (pick(0, 7)) {
        case 0: // none: comment lines, then the runs
            text += "#C no header\n";
            break;
        case 1: // smaller than the cells, as some writers make it
            text += pickfrom({"x = 0, y = 0", "x = 1, y = 1"}) + std::string("\n");
            break;
        case 2: // keys that change no cell, in any order after x and y
        {
            std::vector<std::string> keys = {", skip = 21", ", fps = 40"};
            keys.push_back(pickfrom({", rule = B3/S23", ", rule = b3s23", ", rule = B3S23:T0,0"}));
            std::shuffle(keys.begin(), keys.end(), random);
            text += "x = " + w + ", y = " + h + keys[0] + keys[1] + keys[2] + "\n";
            break;
        }
        default:
            text += pick(0, 1) ? "x = " + w + ", y = " + h : "x=" + w + ",y=" + h;
            text += pickfrom(
                {"", ", rule = B3/S23", ", rule = b3/s23", ", rule = 23/3", ",rule=B3/S23"});
            text += "\n";
        }
        std::vector<std::string> tokens;
        int empty = 0; // rows ended with nothing in them yet
        for (int y = 0; y < s.height; y++) {
            std::vector<std::string> row;
            for (int x = 0; x < s.width;) {
                int n = 1;
                while (x + n < s.width && s.at(x + n, y) == s.at(x, y))
                    n++;
                const std::string tag =
                    s.at(x, y) ? pickfrom({"o", "o", "x", "y"}) : pickfrom({"b", "b", "."});
                row.push_back((n > 1 || pick(0, 9) == 0 ? std::to_string(n) : "") + tag);
                x += n;
            }
            if (!s.at(s.width - 1, y) && pick(0, 1))
                row.pop_back(); // dead cells at a row's end may go unsaid
            if (row.empty()) {
                empty++;
                continue;
            }
            if (y > 0)
                tokens.push_back((empty + 1 > 1 ? std::to_string(empty + 1) : "") + "$");
            empty = 0;
            tokens.insert(tokens.end(), row.begin(), row.end());
        }
        tokens.push_back("!");
        size_t width = size_t(pick(8, 70)), line = 0;
        for (std::string token : tokens) {
            if (line + token.size() > width) {
                if (pick(0, 4) == 0 && token.size() > 2) { // a break inside the count
                    text += token.substr(0, 1) + "\n" + token.substr(1);
                    line = token.size() - 1;
                    continue;
                }
                text += "\n";
                line = 0;
                if (pick(0, 5) == 0)
                    text += pickfrom({"#C among the runs\n", "\n"});
                text += pickfrom({"", "", " ", "\t", "  "});
            } else if (line > 0 && pick(0, 6) == 0) {
                text += pickfrom({" ", "\t"});
            }
            // Golly takes a line that starts with 'x' for a header, wherever it is; lifeseed reads
            // one among the runs as cells, so none is written here.
            if (line == 0 && token[0] == 'x')
                token[0] = 'y';
            text += token;
            line += token.size();
        }
        return text + pickfrom({"\n", "", "\n#C after the end\n"});
    }

    // Plaintext: a name and comments, rows with blanks before and after them, dead cells at the
    // end of a row left out, comment lines among the rows and empty lines after them.
    std::string plaintext(const soup &s)
    {
        std::string text = "!Name: soup\n";
        for (int i = pick(0, 2); i > 0; i--)
            text += "!a comment\n";
        for (int y = 0; y < s.height; y++) {
            std::string row;
            for (int x = 0; x < s.width; x++)
                row += s.at(x, y) ? 'O' : '.';
            if (pick(0, 1))
                row.erase(row.find_last_of('O') + 1 == 0 ? 0 : row.find_last_of('O') + 1);
            if (pick(0, 9) == 0)
                text += "!among the rows\n";
            text += pickfrom({"", "", " ", "  "}) + row + pickfrom({"", "", " ", "\t"}) + "\n";
        }
        return text + pickfrom({"", "\n", "\n\n"});
    }

    // Life 1.06: the live cells in any order, around any origin.
    std::string life106(const soup &s)
    {
        std::vector<std::pair<int, int>> live;
        for (int y = 0; y < s.height; y++)
            for (int x = 0; x < s.width; x++)
                if (s.at(x, y))
                    live.push_back({x, y});
        std::shuffle(live.begin(), live.end(), random);
        const int ox = pick(-100000, 100000), oy = pick(-100000, 100000);
        std::string text = "#Life 1.06\n";
        for (const auto &[x, y] : live)
            text += std::to_string(x + ox) + " " + std::to_string(y + oy) + "\n";
        return text;
    }

    // Life 1.05: a description and the rule, or none of it and no "#Life 1.05" line, as search
    // programs write it; then bands of rows around any origin, each band split in two blocks
    // placed by "#P", or by "#P X" or a bare "#P" where the block goes on from where the rows
    // before it left off; dead cells at a row's end left out.
    std::string life105(const soup &s)
    {
        const int ox = pick(-100000, 100000), oy = pick(-100000, 100000);
        const std::string rule = pickfrom({"#N\n", "#R 23/3\n", "#R B3/S23\n", "#R b3s23\n", ""});
        const bool bare = pick(0, 3) == 0;
        std::string text = bare ? "" : "#Life 1.05\n#D a random soup\n" + rule;
        bool placed = false;
        long atx = 0, aty = 0; // where the next row goes
        for (int top = 0; top < s.height;) {
            const int band = std::min(s.height - top, pick(1, 30)), split = pick(0, s.width);
            for (const auto &[left, right] : {std::pair<int, int>{0, split}, {split, s.width}}) {
                if (left == right)
                    continue;
                const long x = left + ox, y = top + oy;
                if (placed && y == aty && (x == atx || pick(0, 1)) && pick(0, 2))
                    text += x == atx ? "#P\n" : "#P " + std::to_string(x) + "\n";
                else
                    text += "#P " + std::to_string(x) + " " + std::to_string(y) + "\n";
                placed = true;
                atx = x;
                aty = y + band;
                for (int y = top; y < top + band; y++) {
                    std::string row;
                    for (int x = left; x < right; x++)
                        row += s.at(x, y) ? '*' : '.';
                    const size_t last = row.find_last_of('*');
                    text += (last == std::string::npos ? "." : row.substr(0, last + 1)) + "\n";
                }
            }
            top += band;
        }
        return text + (bare ? rule : "");
    }

    // Macrocell: the soup's tree, its leaves and nodes shared.
    std::string mc(const soup &s)
    {
        picture p(size_t(s.height), std::string(size_t(s.width), '.'));
        for (int y = 0; y < s.height; y++)
            for (int x = 0; x < s.width; x++)
                if (s.at(x, y))
                    p[size_t(y)][size_t(x)] = 'O';
        return macrocell(p);
    }

  private:
    int pick(int low, int high)
    {
        return std::uniform_int_distribution<int>(low, high)(random);
    }
    std::string pickfrom(std::initializer_list<const char *> choices)
    {
        return *(choices.begin() + pick(0, int(choices.size()) - 1));
    }
    std::mt19937 random;
};

// Soups written in every text format, plain and gzipped, and as Golly writes macrocell: Golly
// reads every file as the soup, and lifeseed as Golly.
TEST(golly, ReadsGeneratedSoupsAsLifeseedDoes)
{
    tempdir work;
    writer write(2026);
    const char *const formats[] = {"rle", "cells", "105.lif", "106.lif", "mc"};
    std::map<std::string, std::pair<int, int>> tally; // files and agreements, by format
    for (int i = 0; i < 150; i++) {
        // Mostly small soups, some the board's size.
        const soup s = i % 25 == 24 ? write.make(boardwidth, boardheight) : write.make();
        const char *const ends = lineends[i % 4];
        cells want;
        for (int y = 0; y < s.height; y++)
            for (int x = 0; x < s.width; x++)
                if (s.at(x, y))
                    want.insert({x, y});
        std::vector<std::pair<std::string, std::string>> files; // format, path
        for (const std::string format : formats) {
            const std::string text = withends(format == "rle"       ? write.rle(s)
                                              : format == "cells"   ? write.plaintext(s)
                                              : format == "105.lif" ? write.life105(s)
                                              : format == "106.lif" ? write.life106(s)
                                                                    : write.mc(s),
                                              ends);
            const std::string path = work.path + "/soup" + std::to_string(i) + "." + format;
            std::ofstream(path, std::ios::binary) << text;
            std::ofstream(path + ".gz", std::ios::binary)
                << gzipped(text, i % 3 ? std::string::npos : 100);
            files.push_back({format, path});
            files.push_back({format + ".gz", path + ".gz"});
        }
        const std::string own = work.path + "/golly" + std::to_string(i) + ".mc";
        bgolly(files[0].second, own, work.path);
        bgolly(files[0].second, own + ".gz", work.path);
        files.push_back({"Golly's mc", own});
        files.push_back({"Golly's mc.gz", own + ".gz"});
        for (const auto &[format, path] : files) {
            const cells theirs = golly(path, work.path), ours = lifeseed(path);
            tally[format].first++;
            tally[format].second += ours == theirs;
            // Golly's reading is the check; the soup itself says whether the writer is sound.
            EXPECT_EQ(theirs, want) << path << ", " << ends << ":\n" << slurp(path);
            EXPECT_EQ(ours, theirs) << path << ", " << ends << ":\n" << slurp(path);
        }
    }
    for (const auto &[format, count] : tally)
        std::printf("golly: %s: %d of %d generated files read alike\n", format.c_str(),
                    count.second, count.first);
}

// Cells as RLE whose "#CXRLE Pos" line gives Golly their place.
std::string placedrle(const cellset &cells)
{
    std::map<long, std::vector<long>> rows; // the live columns of each row, in order
    long left = LONG_MAX;
    for (const auto &[x, y] : cells) {
        rows[y].push_back(x);
        left = std::min(left, x);
    }
    for (auto &[y, xs] : rows)
        std::sort(xs.begin(), xs.end());
    std::vector<std::string> tokens;
    const auto run = [&](long n, char c) {
        tokens.push_back((n > 1 ? std::to_string(n) : "") + c);
    };
    long right = left;
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        if (it != rows.begin())
            run(it->first - std::prev(it)->first, '$');
        const std::vector<long> &xs = it->second;
        for (size_t i = 0, x = 0; i < xs.size();) {
            size_t j = i;
            while (j + 1 < xs.size() && xs[j + 1] == xs[j] + 1)
                j++;
            if (xs[i] - left > long(x))
                run(xs[i] - left - long(x), 'b');
            run(long(j - i + 1), 'o');
            x = size_t(xs[j] - left + 1);
            right = std::max(right, xs[j]);
            i = j + 1;
        }
    }
    tokens.push_back("!");
    std::string text;
    if (!rows.empty())
        text = "#CXRLE Pos=" + std::to_string(left) + "," + std::to_string(rows.begin()->first) +
               "\nx = " + std::to_string(right - left + 1) +
               ", y = " + std::to_string(rows.rbegin()->first - rows.begin()->first + 1) +
               ", rule = B3/S23\n";
    size_t line = 0;
    for (const std::string &token : tokens) {
        if (line + token.size() > 70) {
            text += "\n";
            line = 0;
        }
        text += token;
        line += token.size();
    }
    return text + "\n";
}

// Every pattern of the collection does what its kind line says, run by Golly: a still life stays,
// an oscillator returns after its period and not before, a spaceship returns moved after its
// period at its speed, a gun gains one of its spaceships a period, and a methuselah settles at its
// lifespan, with its final population, and not a generation before.
TEST(golly, EveryPatternOfTheCollectionDoesWhatItsKindLineSays)
{
    tempdir work;
    const stepper step = [&](const cellset &start, long n) {
        const std::string in = work.write("start.rle", placedrle(start)),
                          out = work.path + "/step.mc";
        if (!bgollyreads(in, "HashLife", out, work.path, n))
            throw std::runtime_error("bgolly fails: " + slurp(work.path + "/golly.log"));
        const std::string text = slurp(out);
        if (n > 0 && text.find("\n#G " + std::to_string(n) + "\n") == std::string::npos)
            throw std::runtime_error("bgolly ran to another generation than " + std::to_string(n));
        const reading r = macrocellcells(text);
        if (r.many)
            throw std::runtime_error("more cells than bgolly's reading here takes");
        return cellset(r.live.begin(), r.live.end());
    };
    const auto kindof = [](const std::string &name) {
        return readkind(kindline(slurp(std::string(SEEDS_DIR) + "/" + name + ".rle")));
    };
    std::map<std::string, int> kinds;
    for (const auto &entry : std::filesystem::directory_iterator(SEEDS_DIR)) {
        if (entry.path().extension() != ".rle")
            continue;
        const std::string name = entry.path().stem().string();
        const kind k = kindof(name);
        const cellset start = cellsof(readpattern(entry.path().string()));
        try {
            EXPECT_EQ(behaves(start, k, step, k.what == "gun" ? kindof(k.emits) : kind{}), "")
                << name << ", " << kindline(slurp(entry.path().string()));
        } catch (const std::runtime_error &e) {
            ADD_FAILURE() << name << ": " << e.what();
        }
        kinds[k.what]++;
    }
    // As published: the R-pentomino's cells, gliders and all, span 501 x 525 when it settles; the
    // acorn's and the rabbits' spread more than 1024 cells either way.
    const auto settled = [&](const std::string &name) {
        const std::string path = std::string(SEEDS_DIR) + "/" + name + ".rle";
        return boxof(step(cellsof(readpattern(path)), kindof(name).lifespan));
    };
    EXPECT_EQ(settled("r-pentomino"), "501 x 525");
    for (const char *name : {"acorn", "rabbits"}) {
        long width = 0, height = 0;
        EXPECT_EQ(std::sscanf(settled(name).c_str(), "%ld x %ld", &width, &height), 2);
        EXPECT_GT(std::min(width, height), 1024) << name << ": " << settled(name);
    }
    for (const auto &[what, count] : kinds)
        std::printf("golly: %d patterns of the collection said to be of kind %s checked\n", count,
                    what.c_str());
}

} // namespace
