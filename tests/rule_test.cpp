// SPDX-License-Identifier: MIT
// Tests of the cell rule on in-memory 8-bit bitmaps; the library runs with no display.
#include <errno.h>
#include <stdlib.h>

#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <allegro.h>

#include "rule.h"

namespace
{

using cellset = std::set<std::pair<int, int>>;

constexpr int unwritten = 99; // marks pixels of next that the rule must not touch

// The neighbours in the order the rule reads them, north first and clockwise.
const int around[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};

class rule : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, atexit), 0);
    }

    BITMAP *make(int w, int h, int value)
    {
        BITMAP *b = create_bitmap_ex(8, w, h);
        clear_to_color(b, value);
        made.push_back(b);
        return b;
    }

    BITMAP *board(int w, int h, const cellset &cells)
    {
        BITMAP *b = make(w, h, dead);
        for (auto [x, y] : cells)
            putpixel(b, x, y, live);
        return b;
    }

    static cellset cellsof(BITMAP *b)
    {
        cellset cells;
        for (int y = 0; y < b->h; y++)
            for (int x = 0; x < b->w; x++)
                if (getpixel(b, x, y) == live)
                    cells.insert({x, y});
        return cells;
    }

    // One generation as the program runs it: next starts equal to current.
    static void generation(BITMAP *current, BITMAP *next)
    {
        blit(current, next, 0, 0, 0, 0, current->w, current->h);
        for (int y = 0; y < current->h; y++)
            for (int x = 0; x < current->w; x++)
                pixelstate(current, next, x, y);
        blit(next, current, 0, 0, 0, 0, current->w, current->h);
    }

    static cellset shifted(const cellset &cells, int dx, int dy)
    {
        cellset out;
        for (auto [x, y] : cells)
            out.insert({x + dx, y + dy});
        return out;
    }

    void TearDown() override
    {
        for (BITMAP *b : made)
            destroy_bitmap(b);
    }

    std::vector<BITMAP *> made;
};

// Every subset of the eight neighbours, with the cell's own value 0, 15 or another, and the
// neighbours that are not live drawn from 15 and values that are neither live nor dead.
TEST_F(rule, ActsOnTheCountOfLiveNeighboursAlone)
{
    const int notlive[] = {dead, 1, 255};
    for (int own : {live, dead, 7}) {
        for (int mask = 0; mask < 256; mask++) {
            BITMAP *current = make(3, 3, dead);
            BITMAP *next = make(3, 3, unwritten);
            putpixel(current, 1, 1, own);
            int count = 0;
            for (int i = 0; i < 8; i++) {
                const bool on = mask >> i & 1;
                count += on;
                putpixel(current, 1 + around[i][0], 1 + around[i][1],
                         on ? live : notlive[(mask + i) % 3]);
            }

            pixelstate(current, next, 1, 1);

            const int expected = count == 3 ? live : count == 2 ? unwritten : dead;
            SCOPED_TRACE(::testing::Message() << "own " << own << ", neighbours mask " << mask);
            EXPECT_EQ(getpixel(next, 1, 1), expected) << count << " live neighbours";
            for (int y = 0; y < 3; y++)
                for (int x = 0; x < 3; x++)
                    if (x != 1 || y != 1) {
                        EXPECT_EQ(getpixel(next, x, y), unwritten) << "wrote " << x << ", " << y;
                    }
            EXPECT_EQ(getpixel(current, 1, 1), own) << "changed current";
        }
    }
}

// On a bitmap that is all live, a cell sees only the neighbours that lie on the bitmap.
TEST_F(rule, PositionsOffTheBitmapAreNeverLive)
{
    struct place {
        int x, y, expected;
    } const places[] = {
        {0, 0, live}, {3, 0, live}, {0, 3, live}, {3, 3, live}, // corners: 3 neighbours
        {1, 0, dead}, {0, 2, dead}, {3, 1, dead}, {2, 3, dead}, // edges: 5
        {1, 1, dead}, {2, 2, dead},                             // inside: 8
    };
    for (const place &p : places) {
        BITMAP *current = make(4, 4, live);
        BITMAP *next = make(4, 4, unwritten);
        pixelstate(current, next, p.x, p.y);
        EXPECT_EQ(getpixel(next, p.x, p.y), p.expected) << "at (" << p.x << ", " << p.y << ")";
    }
}

TEST_F(rule, TheBoardDoesNotWrapRound)
{
    // Three live cells down the right edge would give the left edge's middle cell a birth if the
    // board wrapped; the vertical blinker there turns horizontal on its own.
    BITMAP *current = board(6, 3, {{5, 0}, {5, 1}, {5, 2}});
    BITMAP *next = make(6, 3, dead);
    generation(current, next);
    EXPECT_EQ(cellsof(current), (cellset{{4, 1}, {5, 1}}));
}

TEST_F(rule, BlockStaysForEver)
{
    const cellset block = {{3, 3}, {4, 3}, {3, 4}, {4, 4}};
    BITMAP *current = board(8, 8, block);
    BITMAP *next = make(8, 8, dead);
    for (int g = 1; g <= 5; g++) {
        generation(current, next);
        EXPECT_EQ(cellsof(current), block) << "generation " << g;
    }
}

TEST_F(rule, BlinkerAwayFromTheEdgesTurnsEveryGeneration)
{
    const cellset across = {{3, 4}, {4, 4}, {5, 4}};
    const cellset down = {{4, 3}, {4, 4}, {4, 5}};
    BITMAP *current = board(9, 9, across);
    BITMAP *next = make(9, 9, dead);
    for (int g = 1; g <= 6; g++) {
        generation(current, next);
        EXPECT_EQ(cellsof(current), g % 2 ? down : across) << "generation " << g;
    }
}

TEST_F(rule, BlinkerAlongTheTopRowBecomesAPairThenVanishes)
{
    BITMAP *current = board(9, 6, {{3, 0}, {4, 0}, {5, 0}});
    BITMAP *next = make(9, 6, dead);
    generation(current, next);
    EXPECT_EQ(cellsof(current), (cellset{{4, 0}, {4, 1}}));
    generation(current, next);
    EXPECT_EQ(cellsof(current), cellset{});
}

TEST_F(rule, GliderMovesOneCellDiagonallyEveryFourGenerations)
{
    const cellset glider = {{1, 0}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};
    BITMAP *current = board(12, 12, shifted(glider, 1, 1));
    BITMAP *next = make(12, 12, dead);
    for (int step = 1; step <= 4; step++) {
        for (int g = 0; g < 4; g++)
            generation(current, next);
        EXPECT_EQ(cellsof(current), shifted(glider, 1 + step, 1 + step)) << "after " << 4 * step;
    }
}

} // namespace
