// SPDX-License-Identifier: MIT
// Speed of one generation on a 320 x 240 board, beside the eight library reads a cell costs.
#include <errno.h>
#include <stdlib.h>

#include <random>

#include <benchmark/benchmark.h>

#include <allegro.h>

#include "rule.h"

namespace
{

// Board 0 is a random soup, a quarter live, whose counts no branch predictor can guess; board 1 is
// the same soup 500 generations on, settled into the sparse still lifes, blinkers and gliders that
// a board mostly holds. Each call returns a new copy.
BITMAP *soup(int board)
{
    static BITMAP *boards[2];
    if (!boards[0]) {
        boards[0] = create_bitmap_ex(8, boardwidth, boardheight);
        std::mt19937 random(1);
        for (int y = 0; y < boardheight; y++)
            for (int x = 0; x < boardwidth; x++)
                putpixel(boards[0], x, y, random() % 4 == 0 ? live : dead);

        boards[1] = create_bitmap_ex(8, boardwidth, boardheight);
        BITMAP *next = create_bitmap_ex(8, boardwidth, boardheight);
        blit(boards[0], boards[1], 0, 0, 0, 0, boardwidth, boardheight);
        for (int g = 0; g < 500; g++) {
            blit(boards[1], next, 0, 0, 0, 0, boardwidth, boardheight);
            for (int y = 0; y < boardheight; y++)
                for (int x = 0; x < boardwidth; x++)
                    pixelstate(boards[1], next, x, y);
            blit(next, boards[1], 0, 0, 0, 0, boardwidth, boardheight);
        }
        destroy_bitmap(next);
    }
    BITMAP *b = create_bitmap_ex(8, boardwidth, boardheight);
    blit(boards[board], b, 0, 0, 0, 0, boardwidth, boardheight);
    return b;
}

// Reports the time of an iteration a cell of the board, in seconds with an SI prefix ("65n").
void percell(benchmark::State &state)
{
    state.counters["per_cell"] =
        benchmark::Counter(boardwidth * boardheight, benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

// The floor: the eight getpixel calls a cell that the rule is made of, and nothing else.
void eightgetpixels(benchmark::State &state)
{
    BITMAP *current = soup(int(state.range(0)));
    for (auto _ : state) {
        int live_seen = 0;
        for (int y = 0; y < boardheight; y++)
            for (int x = 0; x < boardwidth; x++)
                live_seen += (getpixel(current, x, y - 1) == live) +
                             (getpixel(current, x + 1, y - 1) == live) +
                             (getpixel(current, x + 1, y) == live) +
                             (getpixel(current, x + 1, y + 1) == live) +
                             (getpixel(current, x, y + 1) == live) +
                             (getpixel(current, x - 1, y + 1) == live) +
                             (getpixel(current, x - 1, y) == live) +
                             (getpixel(current, x - 1, y - 1) == live);
        benchmark::DoNotOptimize(live_seen);
    }
    percell(state);
    destroy_bitmap(current);
}

// The floor plus the one putpixel a cell that the rule adds wherever it writes.
void eightgetpixelsandaputpixel(benchmark::State &state)
{
    BITMAP *current = soup(int(state.range(0)));
    BITMAP *next = soup(int(state.range(0)));
    for (auto _ : state) {
        for (int y = 0; y < boardheight; y++)
            for (int x = 0; x < boardwidth; x++)
                putpixel(next, x, y,
                         (getpixel(current, x, y - 1) == live) +
                             (getpixel(current, x + 1, y - 1) == live) +
                             (getpixel(current, x + 1, y) == live) +
                             (getpixel(current, x + 1, y + 1) == live) +
                             (getpixel(current, x, y + 1) == live) +
                             (getpixel(current, x - 1, y + 1) == live) +
                             (getpixel(current, x - 1, y) == live) +
                             (getpixel(current, x - 1, y - 1) == live));
        blit(current, next, 0, 0, 0, 0, boardwidth, boardheight);
    }
    percell(state);
    destroy_bitmap(next);
    destroy_bitmap(current);
}

// The sweep of one generation, as the program runs it.
void sweep(benchmark::State &state)
{
    BITMAP *current = soup(int(state.range(0)));
    BITMAP *next = soup(int(state.range(0)));
    for (auto _ : state) {
        for (int y = 0; y < boardheight; y++)
            for (int x = 0; x < boardwidth; x++)
                pixelstate(current, next, x, y);
        // Keep the board the same from one iteration to the next.
        blit(current, next, 0, 0, 0, 0, boardwidth, boardheight);
    }
    percell(state);
    destroy_bitmap(next);
    destroy_bitmap(current);
}

// The program's whole pass but the pause: the copy out, the sweep and the copy back. The screen is
// a memory bitmap here; on a display the first copy goes through the display driver.
void pass(benchmark::State &state)
{
    BITMAP *current = soup(int(state.range(0)));
    BITMAP *next = create_bitmap_ex(8, boardwidth, boardheight);
    BITMAP *screen_ = create_bitmap_ex(8, boardwidth, boardheight);
    BITMAP *seed = soup(int(state.range(0)));
    blit(current, next, 0, 0, 0, 0, boardwidth, boardheight);
    for (auto _ : state) {
        blit(next, screen_, 0, 0, 0, 0, boardwidth, boardheight);
        for (int y = 0; y < boardheight; y++)
            for (int x = 0; x < boardwidth; x++)
                pixelstate(current, next, x, y);
        blit(next, current, 0, 0, 0, 0, boardwidth, boardheight);
        state.PauseTiming();
        blit(seed, current, 0, 0, 0, 0, boardwidth, boardheight);
        blit(seed, next, 0, 0, 0, 0, boardwidth, boardheight);
        state.ResumeTiming();
    }
    percell(state);
    destroy_bitmap(seed);
    destroy_bitmap(screen_);
    destroy_bitmap(next);
    destroy_bitmap(current);
}

} // namespace

BENCHMARK(eightgetpixels)->ArgName("board")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(eightgetpixelsandaputpixel)
    ->ArgName("board")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(sweep)->ArgName("board")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(pass)->ArgName("board")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
