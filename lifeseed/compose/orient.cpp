// SPDX-License-Identifier: MIT
// Turning and mirroring a pattern about its box, in the eight ways Golly names.
#include "orient.h"

namespace
{

// What an orientation makes of (x, y): (xx x + xy y, yx x + yy y).
struct matrix {
    int xx, xy, yx, yy;
};

// In the order of the orientations.
const matrix matrices[] = {
    {1, 0, 0, 1},   // identity
    {-1, 0, 0, -1}, // flip
    {-1, 0, 0, 1},  // flip_x
    {1, 0, 0, -1},  // flip_y
    {0, -1, 1, 0},  // rcw
    {0, 1, -1, 0},  // rccw
    {0, 1, 1, 0},   // swap_xy
    {0, -1, -1, 0}, // swap_xy_flip
};

} // namespace

bool quarterturn(orientation o)
{
    return o == rcw || o == rccw || o == swap_xy || o == swap_xy_flip;
}

orientation compose(orientation first, orientation then)
{
    const matrix a = matrices[first], b = matrices[then];
    const matrix ba = {b.xx * a.xx + b.xy * a.yx, b.xx * a.xy + b.xy * a.yy,
                       b.yx * a.xx + b.yy * a.yx, b.yx * a.xy + b.yy * a.yy};
    int o = 0;
    while (matrices[o].xx != ba.xx || matrices[o].xy != ba.xy || matrices[o].yx != ba.yx ||
           matrices[o].yy != ba.yy)
        o++; // the eight are a group: the product is one of them
    return orientation(o);
}

pattern orient(const pattern &p, orientation o)
{
    const matrix m = matrices[o];
    const bool swapped = m.xy != 0;
    pattern turned;
    turned.seed = p.seed;
    turned.width = swapped ? p.height : p.width;
    turned.height = swapped ? p.width : p.height;
    turned.cells.assign(p.cells.size(), 0);
    // Where the turned box's top-left cell falls, to be moved to 0, 0.
    const int left = (m.xx < 0 ? m.xx * (p.width - 1) : 0) + (m.xy < 0 ? m.xy * (p.height - 1) : 0);
    const int top = (m.yx < 0 ? m.yx * (p.width - 1) : 0) + (m.yy < 0 ? m.yy * (p.height - 1) : 0);
    for (int y = 0; y < p.height; y++)
        for (int x = 0; x < p.width; x++)
            if (p.cells[size_t(y) * p.width + x]) {
                const int tx = m.xx * x + m.xy * y - left, ty = m.yx * x + m.yy * y - top;
                turned.cells[size_t(ty) * turned.width + tx] = 1;
            }
    return turned;
}
