// SPDX-License-Identifier: MIT
// What every reader's pattern must be: no larger than the board.
#include "pattern.h"

#include "text.h"

std::string toolarge(long width, long height)
{
    std::string why;
    if (width > boardwidth)
        also(why, many(width - boardwidth, "column") + " too wide");
    if (height > boardheight)
        also(why, many(height - boardheight, "row") + " too tall");
    return why;
}

pattern blankthatfits(long width, long height, const std::string &name)
{
    if (const std::string why = toolarge(width, height); !why.empty())
        throw patternerror(name + ": a " + std::to_string(width) + " x " + std::to_string(height) +
                           " pattern does not fit: " + why + " for the " +
                           std::to_string(boardwidth) + " x " + std::to_string(boardheight) +
                           " board");
    pattern p;
    p.width = int(width);
    p.height = int(height);
    p.cells.assign(size_t(width) * height, 0);
    return p;
}
