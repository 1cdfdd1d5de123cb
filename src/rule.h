// SPDX-License-Identifier: MIT
// The cell rule: Conway's Life on an 8-bit bitmap, 0 live and 15 dead.
#pragma once

#include "board.h"

struct BITMAP; // the library's bitmap, as <allegro.h> defines it

// Writes cell (x, y) of next from its eight neighbours in current: three live make it live, two
// leave it as it is, any other count makes it dead. Off-bitmap positions are never live.
void pixelstate(BITMAP *current, BITMAP *next, int x, int y);
