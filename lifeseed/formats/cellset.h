// SPDX-License-Identifier: MIT
// Live cells at any coordinates, gathered one by one into the pattern of their box.
#pragma once

#include <vector>

#include "pattern.h"
#include "text.h"

// The farthest coordinate the readers take: beyond any placement a real file uses, and near enough
// to 0 that sums of coordinates stay far from overflow.
constexpr long farthest = 1000000000;

// Holds the cells near the first one, as far as a box within its bound can reach, and the box
// of all of them, so that memory stays small whatever the coordinates.
class cellset
{
  public:
    explicit cellset(const patternbound &bound = {}) : bound(bound) {}
    void add(long x, long y);
    // The box of the cells added as a pattern; a patternerror naming name when it does not fit.
    pattern crop(const std::string &name) const;

  private:
    patternbound bound; // the largest box a pattern may have
    bool any = false;
    long left = 0, top = 0, right = 0, bottom = 0; // the box, inclusive
    long originx = 0, originy = 0;                 // the window's top-left cell
    std::vector<uint8_t> window;
};
