// SPDX-License-Identifier: MIT
// Speed of lifeseed's stepper beside bgolly's QuickLife and HashLife on the same patterns and
// generations, each timed from generation 0 to generation N (bgolly's own time stamps), so that
// neither's start-up counts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "readpattern.h"
#include "step.h"
#include "text.h"

namespace
{

pattern drawn(const std::vector<std::string> &rows)
{
    pattern p;
    p.height = int(rows.size());
    p.width = int(rows[0].size());
    for (const std::string &row : rows)
        for (char c : row)
            p.cells.push_back(c == 'O');
    return p;
}

pattern empty(int width, int height)
{
    pattern p;
    p.width = width;
    p.height = height;
    p.cells.assign(size_t(width) * height, 0);
    return p;
}

void put(pattern *p, const pattern &q, int x, int y)
{
    for (int j = 0; j < q.height; j++)
        for (int i = 0; i < q.width; i++)
            if (q.cells[size_t(j) * q.width + i])
                p->cells[size_t(y + j) * p->width + x + i] = 1;
}

const std::vector<std::string> glider = {".O.", "..O", "OOO"};

pattern soup(int width, int height, unsigned seed)
{
    std::mt19937 random(seed);
    pattern p = empty(width, height);
    for (uint8_t &cell : p.cells)
        cell = random() % 100 < 35;
    return p;
}

// Blocks every 20 cells across and down, from the third row of them, and a glider in the rows
// left free, on a diagonal between the blocks' (it flies through them).
pattern field(int width, int height)
{
    pattern p = empty(width, height);
    const pattern block = drawn({"OO", "OO"});
    for (int y = 40; y + 2 <= height; y += 20)
        for (int x = 0; x + 2 <= width; x += 20)
            put(&p, block, x, y);
    put(&p, drawn(glider), 0, 10);
    return p;
}

pattern pulsars()
{
    const pattern pulsar =
        drawn({"..OOO...OOO..", ".............", "O....O.O....O", "O....O.O....O", "O....O.O....O",
               "..OOO...OOO..", ".............", "..OOO...OOO..", "O....O.O....O", "O....O.O....O",
               "O....O.O....O", ".............", "..OOO...OOO.."});
    pattern p = empty(400, 400);
    for (int y = 0; y < 400; y += 20)
        for (int x = 0; x < 400; x += 20)
            put(&p, pulsar, x, y);
    return p;
}

pattern golly(const char *file)
{
    return readpattern(std::string(GOLLY_PATTERNS) + "/" + file);
}

struct run {
    const char *name;
    std::function<pattern()> make;
    long generations;
};

// A fleet of gliders apart filling a 320 x 240 board, each quarter's flying out of its
// own corner, so that none meets another and nothing repeats: a tile made and let go every few
// generations for each.
pattern gliders(int apart)
{
    const std::vector<std::string> ways[4] = {
        {"OOO", "O..", ".O."}, {"OOO", "..O", ".O."}, {".O.", "O..", "OOO"}, {".O.", "..O", "OOO"}};
    pattern p = empty(320, 240);
    for (int y = 0; y + 3 <= 240; y += apart)
        for (int x = 0; x + 3 <= 320; x += apart)
            put(&p, drawn(ways[(y >= 120 ? 2 : 0) + (x >= 160 ? 1 : 0)]), x, y);
    return p;
}

// A column of blinkers beside Golly's p103079214841, which never repeats in reach.
pattern blinkers()
{
    pattern p = empty(320, 240);
    put(&p, golly("Oscillators/p103079214841.rle"), 0, 0);
    for (int y = 1; y + 3 < 240; y += 5)
        put(&p, drawn({"OOO"}), 310, y);
    return p;
}

const std::vector<std::string> gun = {
    "........................O...........", "......................O.O...........",
    "............OO......OO............OO", "...........O...O....OO............OO",
    "OO........O.....O...OO..............", "OO........O...O.OO....O.O...........",
    "..........O.....O.......O...........", "...........O...O....................",
    "............OO......................"};

const run runs[] = {
    {"R-pentomino",
     [] {
         return drawn({".OO", "OO.", ".O."});
     },
     1103},
    {"acorn",
     [] {
         return drawn({".O.....", "...O...", "OO..OOO"});
     },
     2000},
    {"Gosper glider gun", [] { return drawn(gun); }, 4000},
    {"glider in a 320 x 240 field of blocks", [] { return field(320, 240); }, 800},
    {"glider in a 1000 x 1000 field of 2,400 blocks", [] { return field(1000, 1000); }, 3000},
    {"p103079214841", [] { return golly("Oscillators/p103079214841.rle"); }, 10000},
    {"200 x 200 soup, 35%", [] { return soup(200, 200, 1); }, 1000},
    {"900 x 900 soup, 35%", [] { return soup(900, 900, 2); }, 100},
    {"a field of 400 pulsars", pulsars, 1000},
    {"acorn",
     [] {
         return drawn({".O.....", "...O...", "OO..OOO"});
     },
     5206},
    {"200 x 200 soup, 35%", [] { return soup(200, 200, 1); }, 5000},
};

// What the work bound allows at most: patterns of the board's size run until it stops them.
const run budgets[] = {
    {"Gosper glider gun", [] { return drawn(gun); }, 1000000},
    {"320 x 240 soup, 35%", [] { return soup(320, 240, 3); }, 1000000},
    {"a fleet of gliders 7 cells apart flying out of a 320 x 240 board", [] { return gliders(7); },
     1000000},
    {"a fleet of gliders 23 cells apart flying out of a 320 x 240 board",
     [] { return gliders(23); }, 1000000},
    {"p103079214841 beside a column of blinkers", blinkers, 1000000},
    {"R-pentomino",
     [] {
         return drawn({".OO", "OO.", ".O."});
     },
     100000000},
};

// RLE of p, for bgolly.
std::string rle(const pattern &p)
{
    std::ostringstream out;
    out << "x = " << p.width << ", y = " << p.height << ", rule = B3/S23\n";
    for (int y = 0; y < p.height; y++) {
        for (int x = 0; x < p.width;) {
            const uint8_t c = p.cells[size_t(y) * p.width + x];
            int n = 1;
            while (x + n < p.width && p.cells[size_t(y) * p.width + x + n] == c)
                n++;
            out << n << (c ? 'o' : 'b');
            x += n;
        }
        out << "$\n";
    }
    out << "!\n";
    return out.str();
}

std::string folder;

std::string rlefile(size_t i)
{
    return folder + "/" + std::to_string(i) + ".rle";
}

// bgolly's time from generation 0 to generation n and the population then, or a negative time
// when it fails.
double bgolly(const std::string &algorithm, const std::string &file, long n, long *population)
{
    const std::string command = "'" BGOLLY "' -b -i " + std::to_string(n) + " -m " +
                                std::to_string(n) + " -a " + algorithm + " '" + file + "' 2>&1";
    FILE *out = popen(command.c_str(), "r");
    if (!out)
        return -1;
    std::vector<double> stamps;
    char line[512];
    while (std::fgets(line, sizeof line, out)) {
        // "T pop P" after each step, "T G" at each generation G; numbers with thousands' commas.
        double t;
        char what[64];
        if (std::sscanf(line, "%lf %63s", &t, what) != 2)
            continue;
        if (std::string(what) == "pop") {
            std::string digits;
            for (const char *c = std::strstr(line, "pop") + 3; *c; c++)
                if (*c >= '0' && *c <= '9')
                    digits += *c;
            *population = digits.empty() ? -1 : std::stol(digits);
        } else {
            stamps.push_back(t);
        }
    }
    if (pclose(out) != 0 || stamps.size() < 2)
        return -1;
    return stamps.back() - stamps.front();
}

void label(benchmark::State &state, const run &r)
{
    state.SetLabel(std::string(r.name) + " +" + std::to_string(r.generations));
}

void stepper(benchmark::State &state)
{
    const run &r = runs[state.range(0)];
    const pattern p = r.make();
    for (auto _ : state) {
        long left, top;
        try {
            benchmark::DoNotOptimize(evolve(p, r.generations, r.name, &left, &top));
        } catch (const patternerror &e) {
            state.SkipWithError(e.what());
            break;
        }
    }
    label(state, r);
}

void bgollyrun(benchmark::State &state, const char *algorithm)
{
    const run &r = runs[state.range(0)];
    for (auto _ : state) {
        long population;
        const double seconds =
            bgolly(algorithm, rlefile(size_t(state.range(0))), r.generations, &population);
        if (seconds < 0) {
            state.SkipWithError("bgolly fails");
            break;
        }
        state.SetIterationTime(seconds);
    }
    label(state, r);
}

void quicklife(benchmark::State &state)
{
    bgollyrun(state, "QuickLife");
}

void hashlife(benchmark::State &state)
{
    bgollyrun(state, "HashLife");
}

// How long the work bound lets a pattern run before it stops it.
void budget(benchmark::State &state)
{
    const run &r = budgets[state.range(0)];
    const pattern p = r.make();
    std::string why;
    for (auto _ : state) {
        long left, top;
        try {
            benchmark::DoNotOptimize(evolve(p, r.generations, r.name, &left, &top));
        } catch (const patternerror &e) {
            why = e.what();
        }
    }
    state.SetLabel(why.empty() ? std::string(r.name) + ": not stopped" : why);
}

// A repeating pattern costs the generations it takes to repeat, not those asked for.
void repeating(benchmark::State &state)
{
    const pattern p = drawn(glider);
    for (auto _ : state) {
        long left, top;
        benchmark::DoNotOptimize(evolve(p, 1000000000000, "glider", &left, &top));
    }
    state.SetLabel("glider +1000000000000");
}

} // namespace

BENCHMARK(stepper)->DenseRange(0, std::size(runs) - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(quicklife)
    ->DenseRange(0, std::size(runs) - 1)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(hashlife)
    ->DenseRange(0, std::size(runs) - 1)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(repeating)->Unit(benchmark::kMicrosecond);
BENCHMARK(budget)->DenseRange(0, std::size(budgets) - 1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    char name[] = "/tmp/step_bench.XXXXXX";
    if (!mkdtemp(name)) {
        std::perror("step_bench: mkdtemp");
        return 1;
    }
    folder = name;
    // With --patterns=FOLDER, the patterns of the work bound's worst cases as RLE there, to be
    // timed and measured one process each.
    for (int i = 1; i < argc; i++)
        if (std::strncmp(argv[i], "--patterns=", 11) == 0) {
            for (size_t k = 0; k < std::size(budgets); k++)
                std::ofstream(std::string(argv[i] + 11) + "/" + std::to_string(k) + ".rle")
                    << rle(budgets[k].make());
            return 0;
        }
    // bgolly and the stepper must make as many cells, or their times say nothing.
    for (size_t i = 0; i < std::size(runs); i++) {
        const run &r = runs[i];
        const pattern p = r.make();
        std::ofstream(rlefile(i)) << rle(p);
        long population = -1, left, top;
        if (bgolly("QuickLife", rlefile(i), r.generations, &population) < 0) {
            std::fprintf(stderr, "step_bench: %s: bgolly fails\n", r.name);
            return 1;
        }
        try {
            const pattern q = evolve(p, r.generations, r.name, &left, &top);
            long count = 0;
            for (uint8_t cell : q.cells)
                count += cell;
            if (count != population) {
                std::fprintf(stderr, "step_bench: %s +%ld: %ld cells, bgolly's %ld\n", r.name,
                             r.generations, count, population);
                return 1;
            }
        } catch (const patternerror &e) {
            std::fprintf(stderr, "step_bench: %s\n", e.what()); // timed as refused
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (size_t i = 0; i < std::size(runs); i++)
        unlink(rlefile(i).c_str());
    rmdir(name);
    return 0;
}
