// SPDX-License-Identifier: MIT
// The one way from a picture's pixels to cells: its rows of luminance, averaged down as they come
// when it is fitted, turned upright and thresholded or dithered.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pictures.h"

// The luminance of a pixel of 16-bit samples, composited over white by its alpha, in units of
// which white is lumwhite: exact, as an integer, in a double.
constexpr double lumwhite = 10000.0 * 65535 * 65535;
inline double luminance(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    const int64_t full = 65535;
    const int64_t y = 2126 * int64_t(r) + 7152 * int64_t(g) + 722 * int64_t(b); // 1/10000ths
    return double(y * a + 10000 * full * (full - int64_t(a)));
}

// The same of 8-bit samples, each the 16-bit one it stands for.
inline double luminance8(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return luminance(r * 257, g * 257, b * 257, a * 257);
}

// The same of 8-bit samples premultiplied by their alpha: the colour's part as it stands, white's
// by what the alpha leaves.
inline double luminance8premultiplied(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return luminance8(r, g, b, 255) + 10000.0 * 65535 * (65535 - 257 * int64_t(a));
}

// A unique_ptr's deleter that hands what it holds to a library's function for freeing it.
template <auto release> struct releasewith {
    template <class T> void operator()(T *p) const
    {
        release(p);
    }
};

// A picture on its way to cells: sized from its header, given its rows of luminance as its
// decoder has them (averaged down as they come, when it is fitted), then turned upright and made
// into cells.
struct rowsink {
    std::string name;
    pictureoptions options;
    int orientation = 1;        // EXIF's, 1 to 8: how the picture as stored is turned to be shown
    int width = 0, height = 0;  // the cells', as shown
    int outwidth = 0;           // the cells' width and height as stored, before the turn
    int outheight = 0;          //
    int inheight = 0;           // how many rows the decoder gives
    long inspanheight = 0;      // the picture's own height in eighths of them: 8 x inheight,
                                // less a last part row
    int scale = 1;              // each pixel as scale x scale, before any fit
    int inwidth = 0;            // how many pixels a row the decoder gives
    std::vector<double> scaled; // a row of those, each pixel scale times
    int rows = 0;               // how many it has given, each scale times
    std::vector<int> from, to;  // for each cell of a row, the pixels that lie wholly in it,
    std::vector<double> before; // and the parts of its width that the pixels either side
    std::vector<double> after;  // of those cover
    double whole = 1;           // the part of a cell's width that one whole pixel covers
    std::vector<double> across; // the row being added, averaged across
    std::vector<double> sums;   // outwidth x outheight: each cell's luminance, its area's mean
};

// The most pixels a picture may have once scaled: scaling costs a pass over each of them.
constexpr long maxscaled = 64000000;

// Refuses, naming name, a width x height picture of what kind that its decoder cannot hold: a
// side of more than 65535 pixels, or more than megapixels millions of pixels.
void picturelimit(long width, long height, long megapixels, const std::string &kind,
                  const std::string &name);

// A picture of width x height pixels as stored, turned by orientation (1 to 8, EXIF's) to be
// shown, each pixel options.scale x options.scale: the size of its cells. That is its own when
// options ask for no fit, when it is refused unless it fits options.bound (the board, unless
// :clip); else the largest that fits options' box, never larger than itself. A scaled picture is
// refused past 65535 a side or maxscaled pixels.
rowsink startpicture(long width, long height, int orientation, const pictureoptions &options,
                     const std::string &name);

// The size of the rows the decoder will give, the picture as stored or scaled as it decodes;
// and, when it is scaled so that its last column or row stands for less than a whole pixel of
// them, its own width and height in eighths of those pixels, each at least 8 x outwidth and
// 8 x outheight. A cell's mean gives each pixel the part of the picture that it stands for.
void picturerows(rowsink &p, int width, int height, long spanwidth = 0, long spanheight = 0);

// Adds the next row, of as many luminances as picturerows was told it is wide.
void addrow(rowsink &p, const double *row);

// Adds a part of row y: row's luminances at its pixels that the part holds, 0 at the others.
// The parts of a row, in any order, add up to the row; so an interlaced picture's passes, each of
// which gives some pixels of some rows, are added as they come.
void addrowpart(rowsink &p, const double *row, int y);

// Adds the next row, all of one luminance, at the cost of the cells' row alone.
void addplainrow(rowsink &p, double luminance);

// The picture's cells, once every row is in: turned upright, thresholded or dithered, inverted.
pattern picturecells(const rowsink &p);
