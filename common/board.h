// SPDX-License-Identifier: MIT
// The board's facts, shared by life, lifeseed, the icon, the tests and the benchmarks.
#pragma once

// The board is life's screen: 320 columns by 240 rows, a cell a pixel.
constexpr int boardwidth = 320;
constexpr int boardheight = 240;

// A cell's pixel value: 0 live, 15 dead (black and white in the library's default palette). Any
// other value is not live for its neighbours.
constexpr int live = 0;
constexpr int dead = 15;
