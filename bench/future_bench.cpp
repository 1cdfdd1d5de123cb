// SPDX-License-Identifier: MIT
// What lifeseed's report and preview cost on life's board: the settling with its census, the
// settling's per-generation cost at its busiest (what the 100,000-generation budget costs at
// most), and the GIF preview of 1,000 and 10,000 frames.
#include <cstdio>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "board.h"
#include "census.h"
#include "collection.h"
#include "future.h"
#include "preview.h"
#include "readpattern.h"
#include "report.h"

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

// The collection's pattern at x, y, or centred when x is negative.
pattern placed(const std::string &name, int x = -1, int y = -1, pattern board = emptyboard())
{
    const pattern p = readpattern(std::string(SEEDS_DIR) + "/" + name + ".rle");
    if (x < 0) {
        x = (boardwidth - p.width) / 2;
        y = (boardheight - p.height) / 2;
    }
    for (int j = 0; j < p.height; j++)
        for (int i = 0; i < p.width; i++)
            if (p.cells[size_t(j) * p.width + i])
                board.cells[size_t(y + j) * boardwidth + size_t(x + i)] = 1;
    return board;
}

// A soup filling the board, half its cells live: it changes nearly every cell at first, and
// settles after some 2,000 to 7,000 generations.
pattern soup()
{
    std::mt19937 random(1);
    pattern board = emptyboard();
    for (auto &c : board.cells)
        c = random() & 1;
    return board;
}

pattern seedof(int which)
{
    switch (which) {
    case 0:
        return placed("r-pentomino");
    case 1:
        return placed("acorn");
    case 2:
        return placed("gosper-gun");
    case 3: // periods 3, 8 and 15: the board's is 120
        return placed("pentadecathlon", 250, 60,
                      placed("figure-eight", 150, 100, placed("pulsar", 20, 20)));
    case 4:
        return soup();
    default: { // the board full of oscillators of periods 3, 8, 14, 15 and 30: its period is 840
        const char *const kinds[] = {"pulsar", "figure-eight", "tumbler", "pentadecathlon",
                                     "queen-bee-shuttle"};
        pattern board = emptyboard();
        int k = 0;
        for (int y = 2; y + 30 <= boardheight; y += 30)
            for (int x = 2; x + 40 <= boardwidth; x += 40)
                board = placed(kinds[k++ % 5], x + 6, y + 6, board);
        return board;
    }
    }
}

const char *const seednames[] = {"R-pentomino",      "acorn", "Gosper gun",
                                 "oscillators p120", "soup",  "oscillators p840 filling the board"};

// The whole report: settling, census, names.
void report(benchmark::State &state)
{
    const pattern seed = seedof(int(state.range(0)));
    const auto names = collectioncodes(SEEDS_DIR);
    for (auto _ : state) {
        const std::string text = report(seed, "seed", names);
        benchmark::DoNotOptimize(text);
    }
    pattern end;
    const settling s = settle(seed, settlelimit, &end);
    if (s.settled())
        state.counters["census work"] = double(takecensus(end, s.period).work);
    state.SetLabel(seednames[state.range(0)]);
    state.counters["mu"] = double(s.mu);
    state.counters["period"] = double(s.period);
}
BENCHMARK(report)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// The settling of a soup's first 2,000 generations, when it changes most: the cost of a
// generation at its busiest, which bounds what the 100,000-generation budget can cost.
void settlebusiest(benchmark::State &state)
{
    const pattern seed = soup();
    for (auto _ : state)
        benchmark::DoNotOptimize(settle(seed, 2000));
    state.counters["per generation"] = benchmark::Counter(
        2000, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(settlebusiest)->Unit(benchmark::kMillisecond);

// The preview's GIF, written to a file that is replaced each time.
void previewgif(benchmark::State &state)
{
    const pattern seed = seedof(int(state.range(0)));
    const long frames = state.range(1);
    seedoutput out;
    out.name = out.path = "/tmp/lifeseed-future-bench.gif";
    out.mode = 0600;
    for (auto _ : state)
        writepreview(out, seed, frames);
    std::remove(out.path.c_str());
    state.SetLabel(seednames[state.range(0)]);
    state.counters["per frame"] =
        benchmark::Counter(double(frames), benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
}
BENCHMARK(previewgif)
    ->Args({0, defaultpreviewframes})
    ->Args({4, defaultpreviewframes})
    ->Args({4, maxpreviewgenerations + 1})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
