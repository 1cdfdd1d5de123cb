// SPDX-License-Identifier: MIT
// What every reader's pattern must be: no larger than the board.
#include "pattern.h"

#include "text.h"

std::string toolarge(long width, long height, const patternbound &bound)
{
    std::string why;
    if (width > bound.width)
        also(why, many(width - bound.width, "column") + " too wide");
    if (height > bound.height)
        also(why, many(height - bound.height, "row") + " too tall");
    return why;
}

pattern blankthatfits(long width, long height, const std::string &name, const patternbound &bound)
{
    const bool board = bound.width == boardwidth && bound.height == boardheight;
    if (const std::string why = toolarge(width, height, bound); !why.empty())
        throw patternerror(name + ": a " + std::to_string(width) + " x " + std::to_string(height) +
                           " pattern does not fit: " + why + " for the " +
                           std::to_string(bound.width) + " x " + std::to_string(bound.height) +
                           (board ? " board" : " that :clip reads at most"));
    pattern p;
    p.width = int(width);
    p.height = int(height);
    p.cells.assign(size_t(width) * height, 0);
    return p;
}
