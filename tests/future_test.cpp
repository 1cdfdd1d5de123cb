// SPDX-License-Identifier: MIT
// A seed's future on life's board: where it settles, against bgolly running the same bounded
// board (B3/S23:P320,240); what it leaves, on boards built of known objects; canonical apgcodes.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "board.h"
#include "census.h"
#include "collectioncheck.h"
#include "formats.h"
#include "future.h"
#include "orient.h"
#include "patterncheck.h"
#include "report.h"
#include "tempdir.h"

namespace
{

pattern emptyboard()
{
    pattern p;
    p.width = boardwidth;
    p.height = boardheight;
    p.cells.assign(size_t(boardwidth) * boardheight, 0);
    return p;
}

// Draws p onto board with its top-left cell at x, y.
void put(pattern &board, const pattern &p, int x, int y)
{
    for (int j = 0; j < p.height; j++)
        for (int i = 0; i < p.width; i++)
            if (p.cells[size_t(j) * p.width + i])
                board.cells[size_t(y + j) * boardwidth + size_t(x + i)] = 1;
}

pattern collectionpattern(const std::string &name)
{
    return readpattern(std::string(SEEDS_DIR) + "/" + name + ".rle");
}

// The pattern of the collection, centred, as lifeseed draws it without @X,Y.
pattern centred(const std::string &name)
{
    pattern board = emptyboard();
    const pattern p = collectionpattern(name);
    put(board, p, (boardwidth - p.width) / 2, (boardheight - p.height) / 2);
    return board;
}

std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The board as RLE on Golly's bounded grid of the same size, which is centred on 0, 0.
std::string gollyboard(const pattern &board)
{
    std::string rle = "#CXRLE Pos=" + std::to_string(-boardwidth / 2) + "," +
                      std::to_string(-boardheight / 2) + "\nx = " + std::to_string(boardwidth) +
                      ", y = " + std::to_string(boardheight) + ", rule = B3/S23:P" +
                      std::to_string(boardwidth) + "," + std::to_string(boardheight) + "\n";
    for (int y = 0; y < boardheight; y++) {
        for (int x = 0; x < boardwidth; x++)
            rle += board.cells[size_t(y) * boardwidth + x] ? 'o' : 'b';
        rle += y + 1 < boardheight ? "$\n" : "!\n";
    }
    return rle;
}

// What bgolly makes of a board over n generations: the population of each generation, and the
// live cells of the last, from the top-left of their box.
struct gollyrun {
    std::vector<long> populations;
    cellset last;
};

gollyrun golly(const tempdir &dir, const pattern &board, long n)
{
    const std::string in = dir.write("board.rle", gollyboard(board));
    const std::string out = dir.path + "/out.rle", log = dir.path + "/log.txt";
    const std::string command = "'" BGOLLY "' -a HashLife -m " + std::to_string(n) + " -o '" + out +
                                "' '" + in + "' >'" + log + "' 2>&1";
    gollyrun run;
    std::remove(out.c_str());
    EXPECT_EQ(std::system(command.c_str()), 0) << slurp(log);
    std::istringstream lines(slurp(log));
    std::string line;
    while (std::getline(lines, line)) {
        line.erase(std::remove(line.begin(), line.end(), ','), line.end()); // "1,000: 1,234"
        const size_t colon = line.find(": ");
        if (colon != std::string::npos && colon > 0 &&
            std::all_of(line.begin(), line.begin() + long(colon), ::isdigit))
            run.populations.push_back(std::stol(line.substr(colon + 2)));
    }
    const std::string text = slurp(out); // none, of an empty board

    for (const auto &c : gollycells(text.empty() ? "x = 0, y = 0\n!\n" : text))
        run.last.insert(c);
    return run;
}

cellset boxcells(const pattern &board)
{
    long left = boardwidth, top = boardheight;
    for (int y = 0; y < boardheight; y++)
        for (int x = 0; x < boardwidth; x++)
            if (board.cells[size_t(y) * boardwidth + x]) {
                left = std::min<long>(left, x);
                top = std::min<long>(top, y);
            }
    cellset cells;
    for (int y = 0; y < boardheight; y++)
        for (int x = 0; x < boardwidth; x++)
            if (board.cells[size_t(y) * boardwidth + x])
                cells.insert({x - left, y - top});
    return cells;
}

long livecount(const pattern &p)
{
    return long(std::count(p.cells.begin(), p.cells.end(), 1));
}

// A soup filling the board, half its cells live.
pattern soup(unsigned seed)
{
    std::mt19937 random(seed);
    pattern board = emptyboard();
    for (auto &c : board.cells)
        c = random() & 1;
    return board;
}

// Boards of every kind: still lifes, oscillators of coprime periods, methuselahs, a glider into
// the edge, a gun firing into it, a soup and an empty board.
std::vector<std::pair<std::string, pattern>> boards()
{
    std::vector<std::pair<std::string, pattern>> b;
    {
        pattern still = emptyboard();
        put(still, collectionpattern("block"), 10, 10);
        put(still, collectionpattern("beehive"), 100, 50);
        put(still, collectionpattern("loaf"), 0, 200);
        put(still, collectionpattern("snake"), 300, 230);
        b.push_back({"still lifes", still});
    }
    {
        pattern oscillators = emptyboard();
        put(oscillators, collectionpattern("pulsar"), 20, 20);          // period 3
        put(oscillators, collectionpattern("figure-eight"), 150, 100);  // period 8
        put(oscillators, collectionpattern("pentadecathlon"), 250, 60); // period 15
        put(oscillators, collectionpattern("blinker"), 0, 120);         // at the edge
        b.push_back({"oscillators", oscillators});
    }
    for (const char *m : {"r-pentomino", "acorn", "diehard", "b-heptomino", "pi-heptomino"})
        b.push_back({m, centred(m)});
    {
        pattern glider = emptyboard();
        put(glider, collectionpattern("glider"), 300, 220);
        b.push_back({"glider into the edge", glider});
    }
    b.push_back({"gun", centred("gosper-gun")});
    b.push_back({"soup", soup(1)});
    b.push_back({"empty", emptyboard()});
    return b;
}

// The distinct prime factors of n.
std::vector<long> primes(long n)
{
    std::vector<long> p;
    for (long d = 2; d * d <= n; d++)
        if (n % d == 0) {
            p.push_back(d);
            while (n % d == 0)
                n /= d;
        }
    if (n > 1)
        p.push_back(n);
    return p;
}

} // namespace

// mu and the period against bgolly: generation mu + period is generation mu, generation mu - 1
// + period is not mu - 1, and no period / p for a prime p of it comes back; and the populations
// of every generation to mu + period are Golly's.
TEST(settle, AgreesWithGollysBoundedGrid)
{
    tempdir dir;
    for (const auto &[name, board] : boards()) {
        SCOPED_TRACE(name);
        pattern end;
        const settling s = settle(board, settlelimit, &end);
        ASSERT_TRUE(s.settled());
        const long mu = s.mu, period = s.period;
        const gollyrun whole = golly(dir, board, mu + period);
        ASSERT_EQ(whole.populations.size(), size_t(mu + period + 1));
        const universeptr ours = boundedboard(board);
        for (long g = 0; g <= mu + period; g++) {
            ASSERT_EQ(population(*ours), whole.populations[size_t(g)]) << "generation " << g;
            stepboard(*ours);
        }
        EXPECT_EQ(boxcells(end), whole.last);
        EXPECT_EQ(golly(dir, board, mu).last, whole.last);
        if (mu > 0) {
            EXPECT_NE(golly(dir, board, mu - 1).last, golly(dir, board, mu + period - 1).last);
        }
        for (const long p : primes(period))
            EXPECT_NE(golly(dir, board, mu + period / p).last, whole.last) << period / p;
    }
}

TEST(settle, FiguresOfTheClassics)
{
    // The R-pentomino centred settles as the README says; the oscillators of periods 3, 8 and 15
    // and a blinker at once, into their least common multiple; the empty board is its own.
    const auto settled = [](const pattern &p) {
        const settling s = settle(p, settlelimit);
        return std::make_pair(s.mu, s.period);
    };
    EXPECT_EQ(settled(centred("r-pentomino")), std::make_pair(1144L, 2L));
    EXPECT_EQ(settled(boards()[1].second), std::make_pair(0L, 120L));
    EXPECT_EQ(settled(emptyboard()), std::make_pair(0L, 1L));
    // Not settled within the limit asked for: nothing is found.
    EXPECT_FALSE(settle(centred("acorn"), 5000).settled());
}

TEST(settle, BoardAfterSkipsWholePeriods)
{
    const pattern board = centred("r-pentomino");
    EXPECT_EQ(boardafter(board, 1144 + 2 * 500000001L, "r").cells,
              boardafter(board, 1144, "r").cells);
    EXPECT_EQ(boardafter(board, 1145 + 2 * 500000000L, "r").cells,
              boardafter(board, 1145, "r").cells);
}

// What a board built of known objects leaves is those objects, named by their canonical codes;
// those the edge holds are counted apart.
TEST(census, NamesTheObjectsOfBuiltBoards)
{
    const struct {
        const char *what;
        std::vector<std::pair<const char *, std::pair<int, int>>> objects; // name, where
        std::map<std::string, long> expected;
        long edgecells;
    } cases[] = {
        {"still lifes apart",
         {{"block", {10, 10}}, {"block", {40, 10}}, {"beehive", {100, 50}}, {"boat", {0, 0}}},
         {{"xs4_33", 2}, {"xs6_696", 1}, {"xs5_253", 1}},
         0},
        {"oscillators of coprime periods",
         {{"pulsar", {20, 20}}, {"figure-eight", {150, 100}}, {"pentadecathlon", {250, 60}}},
         {{"xp3_co9nas0san9oczgoldlo0oldlogz1047210127401", 1},
          {"xp8_gk2gb3z11", 1},
          {"xp15_4r4z4r4", 1}},
         0},
        // A blinker beside the edge still blinks, and a block in the corner is a block.
        {"a blinker on the edge", {{"blinker", {0, 100}}}, {{"xp2_7", 1}}, 0},
        {"a block in the corner", {{"block", {318, 238}}}, {{"xs4_33", 1}}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        pattern board = emptyboard();
        for (const auto &[name, at] : c.objects)
            put(board, collectionpattern(name), at.first, at.second);
        const settling s = settle(board, settlelimit);
        ASSERT_TRUE(s.settled());
        pattern settled = boardafter(board, s.mu, c.what);
        const census found = takecensus(settled, s.period);
        EXPECT_EQ(found.objects, c.expected);
        EXPECT_EQ(found.edgecells, c.edgecells);
    }
}

TEST(census, GliderIntoTheEdgeEndsAsABlockAndTheGunIsHeldByTheEdge)
{
    pattern glider = emptyboard();
    put(glider, collectionpattern("glider"), 300, 220);
    pattern end;
    settling s = settle(glider, settlelimit, &end);
    ASSERT_TRUE(s.settled());
    EXPECT_EQ(takecensus(end, s.period).objects, (std::map<std::string, long>{{"xs4_33", 1}}));

    s = settle(centred("gosper-gun"), settlelimit, &end);
    ASSERT_TRUE(s.settled());
    const census gun = takecensus(end, s.period);
    EXPECT_TRUE(gun.objects.empty());
    EXPECT_EQ(gun.edgecells, livecount(end));
}

// On a soup and the methuselahs, every object named is what its code says (evolution checks the
// code's claim), its code is canonical, and the objects' cells with the edge's are all the
// board's cells at generation mu.
TEST(census, ObjectsOfSoupsAreWhatTheirCodesSay)
{
    for (const auto &[name, board] : boards()) {
        SCOPED_TRACE(name);
        pattern end;
        const settling s = settle(board, settlelimit, &end);
        ASSERT_TRUE(s.settled());
        const census c = takecensus(end, s.period);
        long cells = c.edgecells;
        for (const auto &[code, count] : c.objects) {
            SCOPED_TRACE(code);
            pattern object;
            ASSERT_NO_THROW(object = apgcodepattern(code));
            const recurrence r = recur(object, code);
            std::vector<pattern> phases;
            for (long k = 0; k < r.period; k++) {
                long left, top;
                phases.push_back(evolve(object, k, code, &left, &top));
            }
            EXPECT_EQ(canonicalapgcode(phases), code);
            EXPECT_EQ(s.period % r.period, 0);
            (void)count;
        }
        // Still lifes keep their cells in every phase, so the populations add up where the
        // board leaves nothing else.
        bool still = c.edgecells == 0;
        for (const auto &[code, count] : c.objects) {
            still = still && code.compare(0, 2, "xs") == 0;
            if (code.compare(0, 2, "xs") == 0)
                cells += count * std::stol(code.substr(2, code.find('_') - 2));
        }
        if (still) {
            EXPECT_EQ(cells, livecount(end));
        }
    }
}

TEST(census, CanonicalCodesAreTheShortestThenEarliestOverOrientationsAndPhases)
{
    const auto code = [](const picture &rows, long period) {
        pattern p;
        p.height = int(rows.size());
        p.width = int(rows[0].size());
        for (const std::string &row : rows)
            for (char ch : row)
                p.cells.push_back(ch == 'O');
        std::vector<pattern> phases;
        for (long k = 0; k < period; k++) {
            long left, top;
            phases.push_back(evolve(p, k, "p", &left, &top));
        }
        return canonicalapgcode(phases);
    };
    EXPECT_EQ(code({"OO", "OO"}, 1), "xs4_33");
    EXPECT_EQ(code({"OOO"}, 2), "xp2_7");
    EXPECT_EQ(code({"O", "O", "O"}, 2), "xp2_7");
    EXPECT_EQ(code({".OO.", "O..O", ".OO."}, 1), "xs6_696");
    EXPECT_EQ(code({"OO.", "O.O", ".OO"}, 1), "xs6_356");
    EXPECT_EQ(code({".O.", "O.O", ".OO"}, 1), "xs5_253");
    EXPECT_EQ(code({".OO.", "O..O", ".O.O", "..O."}, 1), "xs7_2596");
    EXPECT_EQ(code({".OO.", "O..O", "O..O", ".OO."}, 1), "xs8_6996");
    // Every orientation of a pattern gives the same code.
    const picture loaf = {".OO.", "O..O", ".O.O", "..O."};
    pattern p;
    p.width = 4, p.height = 4;
    for (const std::string &row : loaf)
        for (char ch : row)
            p.cells.push_back(ch == 'O');
    for (int o = identity; o <= swap_xy_flip; o++)
        EXPECT_EQ(canonicalapgcode({orient(p, orientation(o))}), "xs7_2596") << o;
    // Runs of empty columns: '0', 'w', 'x', then 'y' and a count from 4.
    pattern wide;
    wide.width = 48, wide.height = 1;
    wide.cells.assign(48, 0);
    for (int x : {0, 2, 5, 9, 14, 47})
        wide.cells[size_t(x)] = 1;
    EXPECT_EQ(wechsler(wide), "101w1x1y01ys1");
}

// The report's lines: not settled by the limit, dying out, and what is left named by the names
// given, most first, then by name, the edge's cells last.
TEST(report, SaysWhatTheBoardDoes)
{
    const pattern acorn = centred("acorn");
    EXPECT_EQ(report(acorn, "seed", {}, 5000),
              "seed: 7 live cells on the 320 x 240 board\nhas not settled by generation 5000, "
              "with " +
                  std::to_string(livecount(boardafter(acorn, 5000, "acorn"))) + " live cells\n");
    EXPECT_EQ(report(centred("diehard"), "d.bmp", {}),
              "d.bmp: 7 live cells on the 320 x 240 board\ndies out at generation 130\n");
    pattern board = emptyboard();
    put(board, collectionpattern("block"), 10, 10);
    put(board, collectionpattern("block"), 20, 10);
    put(board, collectionpattern("blinker"), 40, 40);
    put(board, collectionpattern("glider"), 300, 220);
    const std::string r = report(board, "seed", {{"xs4_33", "block"}});
    EXPECT_EQ(r.substr(r.find(", with ")), ", with 15 live cells, leaving:\n"
                                           "    3  block\n"
                                           "    1  xp2_7\n");
    // The gun's cells, and what its gliders make of the edge, come last, however many they are.
    put(board, collectionpattern("gosper-gun"), 150, 10);
    const std::string gun = report(board, "seed", {{"xs4_33", "block"}});
    EXPECT_EQ(gun.substr(gun.size() - 25), "  cells held by the edge\n") << gun;
    EXPECT_NE(gun.find("  block\n"), std::string::npos) << gun;
}

// The census is bounded by counted work: a board of 49 oscillators whose period is 840 is told
// within the bound, and not within a tenth of what it takes.
TEST(census, IsBoundedByCountedWork)
{
    const char *const kinds[] = {"pulsar", "figure-eight", "tumbler", "pentadecathlon",
                                 "queen-bee-shuttle"};
    pattern board = emptyboard();
    int k = 0;
    for (int y = 2; y + 30 <= boardheight; y += 30)
        for (int x = 2; x + 40 <= boardwidth; x += 40)
            put(board, collectionpattern(kinds[k++ % 5]), x + 6, y + 6);
    const settling s = settle(board, settlelimit);
    ASSERT_EQ(s.period, 840);
    const census whole = takecensus(board, s.period);
    EXPECT_TRUE(whole.told);
    long objects = 0;
    for (const auto &o : whole.objects)
        objects += o.second;
    EXPECT_EQ(objects, 49);
    EXPECT_EQ(whole.edgecells, 0);
    const census cut = takecensus(board, s.period, 840 * (49 + 40));
    EXPECT_FALSE(cut.told);
    EXPECT_TRUE(cut.objects.empty());
    EXPECT_GT(cut.pieces, 0);
}
