// SPDX-License-Identifier: MIT
// The eight orientations of a pattern, turned and mirrored about its box.
#pragma once

#include "pattern.h"

// The eight orientations, by Golly's names, in screen coordinates (x right, y down): what (x, y)
// becomes under each.
enum orientation {
    identity,    // (x, y)
    flip,        // (-x, -y), half a turn
    flip_x,      // (-x, y), mirrored left to right
    flip_y,      // (x, -y), mirrored top to bottom
    rcw,         // (-y, x), a quarter turn clockwise on screen
    rccw,        // (y, -x), a quarter turn anticlockwise
    swap_xy,     // (y, x)
    swap_xy_flip // (-y, -x)
};

// Whether o turns a quarter, so that a box's width becomes its height: rcw, rccw, swap_xy and
// swap_xy_flip.
bool quarterturn(orientation o);

// The orientation of turning by first, then by then.
orientation compose(orientation first, orientation then);

// The pattern turned as o says, about its box: the turned box's top-left cell is the result's.
pattern orient(const pattern &p, orientation o);
