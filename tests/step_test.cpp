// SPDX-License-Identifier: MIT
// The stepper against Golly's: evolve beside `bgolly -m N`, cell for cell and place for place, on
// the classic patterns and on soups; its bounds, to the generation; how patterns recur; and
// apgcodes checked by evolution.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "collectioncheck.h"
#include "patterncheck.h"
#include "step.h"
#include "tempdir.h"

namespace
{

pattern drawn(const picture &rows)
{
    pattern p;
    p.height = int(rows.size());
    p.width = rows.empty() ? 0 : int(rows[0].size());
    for (const std::string &row : rows)
        for (char c : row)
            p.cells.push_back(c == 'O');
    return p;
}

// The live cells of p, from its top-left cell moved by x, y.
cellset livecells(const pattern &p, long x = 0, long y = 0)
{
    cellset live;
    for (int j = 0; j < p.height; j++)
        for (int i = 0; i < p.width; i++)
            if (p.cells[size_t(j) * p.width + i])
                live.insert({x + i, y + j});
    return live;
}

// RLE of live cells, the first row and column of the text those of the cell at left, top.
std::string rle(const cellset &live, long left, long top)
{
    std::ostringstream out;
    out << "x = 0, y = 0, rule = B3/S23\n";
    long y = top, x = left;
    std::vector<std::pair<long, long>> byrow;
    for (const auto &c : live)
        byrow.push_back({c.second, c.first});
    std::sort(byrow.begin(), byrow.end());
    for (size_t i = 0; i < byrow.size();) {
        const long row = byrow[i].first;
        if (row > y) {
            out << row - y << "$";
            y = row;
            x = left;
        }
        size_t j = i;
        while (j + 1 < byrow.size() && byrow[j + 1].first == row &&
               byrow[j + 1].second == byrow[j].second + 1)
            j++;
        if (byrow[i].second > x)
            out << byrow[i].second - x << "b";
        out << j - i + 1 << "o\n";
        x = byrow[j].second + 1;
        i = j + 1;
    }
    out << "!\n";
    return out.str();
}

std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Golly's generation n of p: its live cells from p's top-left cell. Golly writes a pattern's box
// but not where it lies, so a block goes beside p where nothing of p can reach in n generations,
// above and left of all of it: the box's top-left cell is then the block's.
cellset golly(const pattern &p, long n, const tempdir &work)
{
    const long far = n + 5;
    cellset live = livecells(p);
    for (long y : {-far, 1 - far})
        for (long x : {-far, 1 - far})
            live.insert({x, y});
    const std::string in = work.write("in.rle", rle(live, -far, -far));
    const std::string out = work.path + "/out.rle", log = work.path + "/golly.log";
    const std::string command = "'" BGOLLY "' -a HashLife -m " + std::to_string(n) + " -o '" + out +
                                "' '" + in + "' >'" + log + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << slurp(log);
    cellset moved;
    for (const auto &c : gollycells(slurp(out)))
        if (c.first > 1 || c.second > 1) // not the block
            moved.insert({c.first - far, c.second - far});
    return moved;
}

// lifeseed's generation n of p, from p's top-left cell.
cellset lifeseed(const pattern &p, long n, long work = evolvework)
{
    long left, top;
    const pattern q = evolve(p, n, "p", &left, &top, work);
    return livecells(q, left, top);
}

// A random soup, a third of it live.
pattern soup(int width, int height, unsigned seed)
{
    std::mt19937 random(seed);
    pattern p;
    p.width = width;
    p.height = height;
    for (int i = 0; i < width * height; i++)
        p.cells.push_back(random() % 3 == 0);
    return p;
}

const picture glider = {".O.", "..O", "OOO"};
const picture lwss = {".O..O", "O....", "O...O", "OOOO."};
const picture rpentomino = {".OO", "OO.", ".O."};
const picture diehard = {"......O.", "OO......", ".O...OOO"};
const picture acorn = {".O.....", "...O...", "OO..OOO"};
const picture pentadecathlon = {"..O....O..", "OO.OOOO.OO", "..O....O.."};
const picture gun = {"........................O...........", "......................O.O...........",
                     "............OO......OO............OO", "...........O...O....OO............OO",
                     "OO........O.....O...OO..............", "OO........O...O.OO....O.O...........",
                     "..........O.....O.......O...........", "...........O...O....................",
                     "............OO......................"};

// The same picture with dead rows above it and dead columns to its left.
picture margined(const picture &p, size_t left, size_t top)
{
    picture out(top, std::string(left + p[0].size(), '.'));
    for (const std::string &row : p)
        out.push_back(std::string(left, '.') + row);
    return out;
}

TEST(evolve, AgreesWithGolly)
{
    struct run {
        const char *name;
        pattern p;
        std::vector<long> generations;
    };
    const run runs[] = {
        {"glider", drawn(glider), {0, 1, 2, 3, 4, 37, 100000}},
        {"glider, with dead rows and columns", drawn(margined(glider, 3, 2)), {0, 5, 1001}},
        {"glider, up and left", drawn({"OOO", "O..", ".O."}), {6, 4003}},
        {"lightweight spaceship", drawn(lwss), {1, 2, 3, 1001, 20002}},
        {"R-pentomino", drawn(rpentomino), {1, 100, 1103, 1500}},
        {"diehard", drawn(diehard), {129, 130, 1000}},
        {"acorn", drawn(acorn), {2000}},
        {"pentadecathlon", drawn(pentadecathlon), {14, 15, 16, 100001}},
        {"Gosper glider gun", drawn(gun), {29, 30, 1000}},
        {"soup 16 x 16", soup(16, 16, 1), {50, 400}},
        {"soup 40 x 30", soup(40, 30, 2), {300}},
        {"soup 900 x 6", soup(900, 6, 3), {1, 20}},
        {"soup 6 x 900", soup(6, 900, 4), {1, 20}},
        {"soup 300 x 300", soup(300, 300, 5), {2, 60}},
    };
    tempdir work;
    for (const run &r : runs)
        for (long n : r.generations) {
            SCOPED_TRACE(std::string(r.name) + " +" + std::to_string(n));
            EXPECT_EQ(lifeseed(r.p, n), golly(r.p, n, work));
        }
}

// A pattern that repeats costs its period, not its generations: these are far past anything
// Golly's output could hold, so they are checked against the pattern's own motion.
TEST(evolve, SkipsWholePeriods)
{
    struct run {
        picture p;
        long period, dx, dy;
    };
    const run runs[] = {
        {glider, 4, 1, 1},
        {lwss, 4, -2, 0},
        {pentadecathlon, 15, 0, 0},
        {{"OO", "OO"}, 1, 0, 0},
    };
    const long periods = 1000000000000;
    for (const run &r : runs)
        for (long phase = 0; phase < r.period; phase++) {
            const pattern p = drawn(r.p);
            const long n = periods * r.period + phase;
            long left, top, nearleft, neartop;
            const pattern far = evolve(p, n, "p", &left, &top);
            const pattern near = evolve(p, phase, "p", &nearleft, &neartop);
            EXPECT_EQ(rows(far), rows(near)) << n;
            EXPECT_EQ(left, nearleft + periods * r.dx) << n;
            EXPECT_EQ(top, neartop + periods * r.dy) << n;
        }
}

// Patterns of no width or no height hold no cell, whatever they say of the other side.
TEST(evolve, TakesPatternsOfNoCells)
{
    for (const auto &[width, height] : {std::pair<int, int>{0, 3}, {5, 0}, {0, 0}}) {
        pattern p;
        p.width = width;
        p.height = height;
        p.cells.assign(size_t(width) * height, 0);
        long left = 1, top = 1;
        const pattern q = evolve(p, 5, "p", &left, &top);
        EXPECT_EQ(q.width, 0);
        EXPECT_EQ(q.height, 0);
        EXPECT_EQ(left, 0);
        EXPECT_EQ(top, 0);
        universeptr u = boundedboard(p);
        long spent = 0;
        EXPECT_EQ(stepuniverse(*u, &spent, evolvework), "");
        EXPECT_EQ(population(*u), 0);
        EXPECT_TRUE(window(*u, 0, 0, width, height).cells == p.cells);
    }
}

// What evolve says when it refuses, or "read".
std::string refusal(const pattern &p, long n, long work = evolvework)
{
    long left, top;
    return failure([&] { return evolve(p, n, "p", &left, &top, work); });
}

// The generation at which evolve stops p for the work bound work: the first that it refuses.
long stopsat(const pattern &p, long work)
{
    const std::string why = refusal(p, 100000000, work);
    const std::string at = "p: at generation ";
    if (why.rfind(at, 0) != 0)
        return -1;
    return std::stol(why.substr(at.size()));
}

const std::string spent = ", the work bound is spent (it allows " + std::to_string(evolvework) +
                          " updates of a tile of 64 x 16 cells)";

// What the old bound of 1,024 x 1,024 cells refused, the work bound takes; a gun stays refused,
// at the budget and saying so, at a generation whose cells Golly agrees with.
TEST(evolve, IsBoundedByWorkNotByBox)
{
    struct run {
        const char *name;
        pattern p;
        long n;
    };
    const run runs[] = {
        {"acorn", drawn(acorn), 5206},
        {"R-pentomino", drawn(rpentomino), 5000},
        {"soup 200 x 200", soup(200, 200, 6), 5000},
    };
    tempdir work;
    for (const run &r : runs) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(lifeseed(r.p, r.n), golly(r.p, r.n, work));
    }
    const pattern g = drawn(gun);
    const long stop = stopsat(g, evolvework);
    EXPECT_GT(stop, 4000);
    EXPECT_LT(stop, 1000000);
    EXPECT_EQ(refusal(g, 1000000),
              "p: at generation " + std::to_string(stop) + " of 1000000" + spent);
    // Stopped sooner by less work, its cells at that generation are Golly's.
    const long sooner = stopsat(g, 300000);
    EXPECT_EQ(lifeseed(g, sooner, 300000), golly(g, sooner, work));
}

// The work is counted, so that a bound stops a pattern at one generation and never after: less
// work stops it no later, and what it stops at is taken whole.
TEST(evolve, CountsItsWorkAgainstTheBound)
{
    const pattern p = drawn(gun);
    long last = 0;
    for (long work : {100L, 1000L, 10000L, 100000L, 1000000L}) {
        SCOPED_TRACE(work);
        const long stop = stopsat(p, work);
        EXPECT_GE(stop, last);
        EXPECT_EQ(refusal(p, stop, work), "read");
        EXPECT_NE(refusal(p, stop + 1, work), "read");
        last = stop;
    }
    EXPECT_GT(last, 1000);
    // Repeating patterns spend it only until they repeat.
    EXPECT_EQ(refusal(drawn(glider), 1000000000, 100), "read");
    EXPECT_EQ(refusal(drawn(pentadecathlon), 1000000000, 1000), "read");
}

// p's cells repeated across times, tilewidth apart, each in the middle rows of a tile.
pattern repeated(const picture &p, long times)
{
    pattern out;
    out.width = int(times * tilewidth);
    out.height = tileheight;
    out.cells.assign(size_t(out.width) * out.height, 0);
    for (long i = 0; i < times; i++)
        for (size_t y = 0; y < p.size(); y++)
            for (size_t x = 0; x < p[y].size(); x++)
                out.cells[(6 + y) * size_t(out.width) + size_t(i * tilewidth) + 20 + x] =
                    p[y][x] == 'O';
    return out;
}

// The tiles held at once are bounded, and so is the box of what is given back.
TEST(evolve, BoundsItsMemory)
{
    EXPECT_EQ(refusal(repeated({"OOO"}, evolvedtiles), 100), "read");
    EXPECT_EQ(refusal(repeated({"OOO"}, evolvedtiles + 1), 100),
              "p: at generation 0 of 100, its live cells and those beside them take more than " +
                  std::to_string(evolvedtiles) + " tiles of 64 x 16 cells");
    // Two gliders flying apart, up and left and down and right, 4 generations a cell.
    const pattern apart =
        drawn({"OOO.....", "O.......", ".O......", "........", "......O.", ".......O", ".....OOO"});
    tempdir work;
    const long n = 12000;
    const std::string box = boxof(golly(apart, n, work));
    ASSERT_GT(std::stol(box) * std::stol(box.substr(box.find('x') + 1)), evolvedcells) << box;
    EXPECT_EQ(refusal(apart, n), "p: at generation 12000 of 12000, its live cells span " + box +
                                     ", more than the " + std::to_string(evolvedcells) +
                                     " cells that lifeseed gives back");
    EXPECT_EQ(lifeseed(apart, 8000), golly(apart, 8000, work));
}

// A glider started 10 cells inside the reach, flying towards it: it is refused at the first
// generation at which one of its cells lies more than 10 cells past its start's top-left cell on
// that side, as the same glider stepped from 0, 0 tells.
TEST(evolve, ReachesTwoToTheThirtyAndNoFurther)
{
    struct run {
        const char *name;
        picture p;
        long x, y; // where its top-left cell starts
    };
    const picture upleft = {"OOO", "O..", ".O."};
    const long reach = evolvedreach;
    const run runs[] = {
        {"right", glider, reach - 10, 0},
        {"left", upleft, -reach + 10, 0},
        {"down", glider, 0, reach - 10},
        {"up", upleft, 0, -reach + 10},
    };
    for (const run &r : runs) {
        SCOPED_TRACE(r.name);
        const pattern p = drawn(r.p);
        const bool across = r.x != 0, forward = r.x + r.y > 0;
        long expect = -1, spent = 0;
        universeptr near = openplane(p);
        for (long g = 1; g < 200 && expect < 0; g++) {
            ASSERT_EQ(stepuniverse(*near, &spent, evolvework), "");
            long left, top, width, height;
            ASSERT_TRUE(livebox(*near, &left, &top, &width, &height));
            const long first = across ? left : top, last = first + (across ? width : height) - 1;
            if (forward ? last > 10 : first < -10)
                expect = g;
        }
        ASSERT_GT(expect, 0);
        universeptr far = openplane(p, r.x, r.y);
        long g = 0;
        std::string why;
        while (why.empty() && g < 1000) {
            why = stepuniverse(*far, &spent, evolvework);
            g++;
        }
        EXPECT_EQ(why, "a live cell lies more than 1073741824 cells from generation 0's top-left "
                       "cell");
        EXPECT_EQ(g, expect);
        // And up to there its cells are those stepped from 0, 0, moved.
        universeptr again = openplane(p, r.x, r.y), there = openplane(p);
        for (long k = 1; k < expect; k++) {
            ASSERT_EQ(stepuniverse(*again, &spent, evolvework), "");
            ASSERT_EQ(stepuniverse(*there, &spent, evolvework), "");
        }
        EXPECT_EQ(rows(window(*again, r.x - 20, r.y - 20, 60, 60)),
                  rows(window(*there, -20, -20, 60, 60)));
    }
}

// The rule on the open plane, cell by cell: the model the tiles are checked against.
cellset modelstep(const cellset &live)
{
    std::map<std::pair<long, long>, int> around;
    for (const auto &[x, y] : live)
        for (long dy = -1; dy <= 1; dy++)
            for (long dx = -1; dx <= 1; dx++)
                if (dx || dy)
                    around[{x + dx, y + dy}]++;
    cellset next;
    for (const auto &[cell, count] : around)
        if (count == 3 || (count == 2 && live.count(cell)))
            next.insert(cell);
    return next;
}

// The live cells of u, from its box.
cellset cellsin(const universe &u)
{
    long left, top, width, height;
    if (!livebox(u, &left, &top, &width, &height))
        return {};
    return livecells(window(u, left, top, int(width), int(height)), left, top);
}

// p started at x, y of the plane and stepped n generations, against the model at each.
void followsthemodel(const pattern &p, long x, long y, long n)
{
    universeptr u = openplane(p, x, y);
    cellset model = livecells(p, x, y);
    ASSERT_EQ(cellsin(*u), model);
    long spent = 0;
    for (long g = 1; g <= n; g++) {
        ASSERT_EQ(stepuniverse(*u, &spent, evolvework), "");
        model = modelstep(model);
        ASSERT_EQ(cellsin(*u), model) << "generation " << g;
        ASSERT_EQ(population(*u), long(model.size())) << "generation " << g;
    }
}

// The picture turned a quarter clockwise.
picture turned(const picture &p)
{
    picture out(p[0].size(), std::string(p.size(), '.'));
    for (size_t y = 0; y < p.size(); y++)
        for (size_t x = 0; x < p[y].size(); x++)
            out[x][p.size() - 1 - y] = p[y][x];
    return out;
}

// Spaceships flying every way, started on every side of a tile's corner, cross tiles in every
// direction: each generation is the model's. A tile is 64 x 16 cells from 0, 0.
TEST(evolve, CrossesTilesEveryWay)
{
    for (const picture &ship : {glider, lwss}) {
        picture p = ship;
        for (int turn = 0; turn < 4; turn++, p = turned(p))
            for (long x : {-4L, 59L, 62L, 63L, 64L, 127L})
                for (long y : {-3L, 12L, 14L, 15L, 16L}) {
                    SCOPED_TRACE(rows(drawn(p))[0] + " at " + std::to_string(x) + ", " +
                                 std::to_string(y));
                    followsthemodel(drawn(p), x, y, 80);
                }
    }
}

// Soups and methuselahs whose cells straddle tiles' sides and corners, against the model.
TEST(evolve, FollowsTheModelAcrossTiles)
{
    followsthemodel(soup(70, 20, 7), 30, 5, 300);
    followsthemodel(soup(130, 40, 8), -65, -17, 200);
    followsthemodel(soup(3, 200, 9), 63, -100, 100);
    followsthemodel(drawn(rpentomino), 63, 15, 600);
    followsthemodel(drawn(acorn), -3, -1, 400);
}

// The board as it is: width x height cells, dead outside and never born there.
struct boardmodel {
    int width, height;
    std::vector<uint8_t> cells;

    int at(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width && y < height ? cells[size_t(y) * width + x] : 0;
    }

    void step()
    {
        std::vector<uint8_t> next(cells.size());
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) {
                int count = 0;
                for (int dy = -1; dy <= 1; dy++)
                    for (int dx = -1; dx <= 1; dx++)
                        count += (dx || dy) && at(x + dx, y + dy);
                next[size_t(y) * width + x] = count == 3 || (count == 2 && at(x, y));
            }
        cells = next;
    }
};

pattern onboard(int width, int height, const picture &p, int x, int y)
{
    pattern board;
    board.width = width;
    board.height = height;
    board.cells.assign(size_t(width) * height, 0);
    for (size_t j = 0; j < p.size(); j++)
        for (size_t i = 0; i < p[j].size(); i++)
            board.cells[(y + j) * size_t(width) + x + i] = p[j][i] == 'O';
    return board;
}

// The bounded board against its model, generation by generation: gliders into each edge and
// corner, where they end as blocks or die, the R-pentomino, a gun firing into the edge, soups
// filling life's board and boards whose sides are no whole number of tiles.
TEST(boundedboard, AgreesWithAModelOfDeadEdges)
{
    struct run {
        const char *name;
        pattern board;
        long n;
    };
    const picture upleft = {"OOO", "O..", ".O."}, upright = {"OOO", "..O", ".O."},
                  downleft = {".O.", "O..", "OOO"};
    const run runs[] = {
        {"glider down and right", onboard(320, 240, glider, 300, 220), 120},
        {"glider up and left", onboard(320, 240, upleft, 10, 10), 80},
        {"glider up and right", onboard(320, 240, upright, 300, 100), 120},
        {"glider down and left", onboard(320, 240, downleft, 30, 200), 200},
        {"R-pentomino", onboard(320, 240, rpentomino, 158, 118), 1200},
        {"Gosper glider gun", onboard(320, 240, gun, 200, 150), 600},
        {"soup of the board", soup(320, 240, 10), 300},
        {"soup of 100 x 37", soup(100, 37, 11), 300},
        {"soup of 65 x 17", soup(65, 17, 12), 200},
        {"soup of 1 x 50", soup(1, 50, 13), 5},
    };
    for (const run &r : runs) {
        SCOPED_TRACE(r.name);
        boardmodel model{r.board.width, r.board.height, r.board.cells};
        universeptr u = boundedboard(r.board);
        long spent = 0;
        for (long g = 1; g <= r.n; g++) {
            ASSERT_EQ(stepuniverse(*u, &spent, evolvework), "");
            model.step();
            ASSERT_EQ(generation(*u), g);
            const pattern seen = window(*u, 0, 0, r.board.width, r.board.height);
            ASSERT_TRUE(seen.cells == model.cells) << "generation " << g;
            ASSERT_EQ(population(*u), std::count(model.cells.begin(), model.cells.end(), 1));
        }
        // Nothing outside the board.
        long left, top, width, height;
        if (livebox(*u, &left, &top, &width, &height)) {
            EXPECT_GE(left, 0);
            EXPECT_GE(top, 0);
            EXPECT_LE(left + width, r.board.width);
            EXPECT_LE(top + height, r.board.height);
        }
    }
}

// Boards compared by their fingerprints and cell by cell: a copy stepped as far holds the same
// cells, one stepped a generation on does not, and a board that settles into period 2 comes
// back after 2 and not after 1.
TEST(boundedboard, TellsBoardsApart)
{
    universeptr u = boundedboard(soup(320, 240, 14));
    long spent = 0;
    for (int g = 0; g < 50; g++)
        ASSERT_EQ(stepuniverse(*u, &spent, evolvework), "");
    universeptr v = copyuniverse(*u), w = copyuniverse(*u);
    EXPECT_TRUE(samecells(*u, *v));
    EXPECT_EQ(fingerprint(*u), fingerprint(*v));
    for (int g = 0; g < 30; g++) {
        ASSERT_EQ(stepuniverse(*u, &spent, evolvework), "");
        ASSERT_EQ(stepuniverse(*v, &spent, evolvework), "");
    }
    EXPECT_TRUE(samecells(*u, *v));
    EXPECT_EQ(fingerprint(*u), fingerprint(*v));
    ASSERT_EQ(stepuniverse(*v, &spent, evolvework), "");
    EXPECT_FALSE(samecells(*u, *v));
    EXPECT_NE(fingerprint(*u), fingerprint(*v));
    EXPECT_FALSE(samecells(*u, *w));
    // A block and a blinker: period 2, whatever the generation's parity.
    universeptr b = boundedboard(
        onboard(320, 240, {"OO.....", "OO.....", ".......", ".......", "....OOO"}, 63, 14));
    std::vector<uint64_t> prints;
    for (int g = 0; g < 6; g++) {
        prints.push_back(fingerprint(*b));
        ASSERT_EQ(stepuniverse(*b, &spent, evolvework), "");
    }
    for (int g = 2; g < 6; g++) {
        EXPECT_EQ(prints[g], prints[g - 2]) << g;
        EXPECT_NE(prints[g], prints[g - 1]) << g;
    }
    // Cells at another place are other cells.
    universeptr here = boundedboard(onboard(320, 240, {"OO", "OO"}, 10, 10));
    universeptr there = boundedboard(onboard(320, 240, {"OO", "OO"}, 11, 10));
    EXPECT_FALSE(samecells(*here, *there));
    EXPECT_NE(fingerprint(*here), fingerprint(*there));
}

TEST(recur, TellsWhatAPatternIs)
{
    struct object {
        const char *name;
        picture p;
        long period, dx, dy, diesat;
        const char *is;
    };
    const object objects[] = {
        {"block", {"OO", "OO"}, 1, 0, 0, 0, "a still life"},
        {"block, with dead rows and columns", margined({"OO", "OO"}, 4, 1), 1, 0, 0, 0,
         "a still life"},
        {"blinker", {"OOO"}, 2, 0, 0, 0, "an oscillator of period 2"},
        {"pentadecathlon", pentadecathlon, 15, 0, 0, 0, "an oscillator of period 15"},
        {"glider", glider, 4, 1, 1, 0, "a spaceship of period 4"},
        {"lightweight spaceship", lwss, 4, -2, 0, 0, "a spaceship of period 4"},
        {"diehard", diehard, 0, 0, 0, 130, "a pattern that dies out at generation 130"},
        {"domino", {"OO"}, 0, 0, 0, 1, "a pattern that dies out at generation 1"},
        {"four in a row",
         {"OOOO"},
         0,
         0,
         0,
         0,
         "a pattern that never returns to its first "
         "generation"},
        {"pi-heptomino",
         {"OOO", "O.O", "O.O"},
         0,
         0,
         0,
         0,
         "a pattern that never returns to its first generation"},
    };
    for (const object &o : objects) {
        SCOPED_TRACE(o.name);
        const recurrence r = recur(drawn(o.p), o.name);
        EXPECT_EQ(r.period, o.period);
        EXPECT_EQ(r.dx, o.dx);
        EXPECT_EQ(r.dy, o.dy);
        EXPECT_EQ(r.diesat, o.diesat);
        EXPECT_EQ(describe(r), o.is);
    }
}

TEST(recur, StopsAtTheBounds)
{
    const long stop = stopsat(drawn(gun), 100000);
    EXPECT_EQ(failure([] { return recur(drawn(gun), "gun", 100000); }),
              "gun: at generation " + std::to_string(stop) +
                  ", the work bound is spent (it allows " + std::to_string(evolvework) +
                  " updates of a tile of 64 x 16 cells), and it has not come back to its first "
                  "generation");
    EXPECT_EQ(failure([] { return recur(repeated({"OOO"}, evolvedtiles + 1), "wide"); }),
              "wide: at generation 0, its live cells and those beside them take more than " +
                  std::to_string(evolvedtiles) + " tiles of 64 x 16 cells");
}

TEST(apgcode, CheckedByEvolution)
{
    const std::pair<std::string, std::string> cases[] = {
        // right codes draw their objects
        {"xs4_33", "read"},
        {"xs6_696", "read"},
        {"xs7_2596", "read"},
        {"xp2_7", "read"},
        {"xp3_co9nas0san9oczgoldlo0oldlogz1047210127401", "read"}, // pulsar
        {"xp15_4r4z4r4", "read"},
        {"xq4_153", "read"},
        {"xq4_6frc", "read"},
        // wrong prefixes say what the object is
        {"xp3_33", "apgcode xp3_33: a still life, not a period-3 oscillator"},
        {"xp1_33", "apgcode xp1_33: a still life, not a period-1 oscillator"},
        {"xs3_7", "apgcode xs3_7: an oscillator of period 2, not a still life"},
        {"xs5_33", "apgcode xs5_33: a still life of 4 cells, not 5"},
        {"xp30_7", "apgcode xp30_7: an oscillator of period 2, not a period-30 oscillator"},
        {"xp2_153", "apgcode xp2_153: a spaceship of period 4, not a period-2 oscillator"},
        {"xq2_7", "apgcode xq2_7: an oscillator of period 2, not a period-2 spaceship"},
        {"xq8_153", "apgcode xq8_153: a spaceship of period 4, not a period-8 spaceship"},
        {"xs2_3", "apgcode xs2_3: a pattern that dies out at generation 1, not a still life"},
        {"xs4_f", "apgcode xs4_f: a pattern that never returns to its first generation, not a "
                  "still life"},
        // and malformed codes are the reader's to refuse, before any evolution
        {"XS4_33", "apgcode XS4_33, character 1: unexpected 'X'; an apgcode begins \"xs\", "
                   "\"xp\" or \"xq\", in lower case"},
        {"xs1_0", "apgcode xs1_0: no live cell"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(failure([&] { return apgcodepattern(c.first); }), c.second) << c.first;
    // The R-pentomino's gliders fly on for ever: its recurrence is not known within the bound.
    const std::string why = failure([] { return apgcodepattern("xs5_271"); });
    const std::string first = "apgcode xs5_271: at generation ",
                      last = spent + ", and it has not come back to its first generation, so it "
                                     "is not known to be a still life";
    EXPECT_EQ(why.substr(0, first.size()), first) << why;
    EXPECT_GT(why.size(), first.size() + last.size()) << why;
    EXPECT_EQ(why.substr(why.size() - std::min(why.size(), last.size())), last) << why;
    EXPECT_EQ(rows(apgcodepattern("xq4_153")), picture({"OOO", "..O", ".O."}));
}

} // namespace
