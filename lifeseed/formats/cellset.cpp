// SPDX-License-Identifier: MIT
// Live cells at any coordinates, gathered one by one into the pattern of their box.
#include "cellset.h"

#include <algorithm>

// Every cell of a box within the bound lies within a window of 2 w - 1 x 2 h - 1 about its first.
void cellset::add(long x, long y)
{
    const long windowwidth = 2 * bound.width - 1, windowheight = 2 * bound.height - 1;
    if (!any) {
        any = true;
        left = right = x;
        top = bottom = y;
        originx = x - (bound.width - 1);
        originy = y - (bound.height - 1);
        window.assign(size_t(windowwidth) * windowheight, 0);
    }
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
    const long wx = x - originx, wy = y - originy;
    if (wx >= 0 && wx < windowwidth && wy >= 0 && wy < windowheight)
        window[size_t(wy) * windowwidth + size_t(wx)] = 1;
}

pattern cellset::crop(const std::string &name) const
{
    if (!any)
        return pattern();
    const long windowwidth = 2 * bound.width - 1;
    const long width = right - left + 1, height = bottom - top + 1;
    pattern p = blankthatfits(width, height, name, bound);
    for (long y = 0; y < height; y++)
        for (long x = 0; x < width; x++)
            p.cells[size_t(y) * width + x] =
                window[size_t(top - originy + y) * windowwidth + size_t(left - originx + x)];
    return p;
}
