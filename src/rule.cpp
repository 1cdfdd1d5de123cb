// SPDX-License-Identifier: MIT
// The cell rule: one cell of the next generation from the present one.
#include "rule.h"

#include <allegro.h>

void pixelstate(BITMAP *current, BITMAP *next, int x, int y)
{
    // getpixel gives -1 off the bitmap, so only a real 0 counts and the border is dead.
    int count = 0;
    count += getpixel(current, x, y - 1) == live;
    count += getpixel(current, x + 1, y - 1) == live;
    count += getpixel(current, x + 1, y) == live;
    count += getpixel(current, x + 1, y + 1) == live;
    count += getpixel(current, x, y + 1) == live;
    count += getpixel(current, x - 1, y + 1) == live;
    count += getpixel(current, x - 1, y) == live;
    count += getpixel(current, x - 1, y - 1) == live;

    // Two live neighbours leave the cell unwritten: next already holds its present value.
    if (count != 2)
        putpixel(next, x, y, count == 3 ? live : dead);
}
