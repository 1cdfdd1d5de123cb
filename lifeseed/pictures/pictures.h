// SPDX-License-Identifier: MIT
// lifeseed's pictures: one decoder for each format, each making cells of a picture as its
// modifiers ask.
#pragma once

#include <string>

#include "board.h"
#include "pattern.h"

// How a picture's pixels become cells, as its modifiers ask. The defaults are a picture taken as
// it is: live where its luminance is below half.
struct pictureoptions {
    bool given = false; // whether any picture modifier was given; a Life pattern takes none
    bool fit = false;   // scaled down, never up, keeping its aspect, to within fitwidth x fitheight
    int fitwidth = boardwidth;
    int fitheight = boardheight;
    int threshold = 50;  // live where luminance is below this percentage, 0 to 100
    bool invert = false; // light pixels live instead of dark ones
    enum dithering { none, diffusion, ordered } dither = none; // Floyd-Steinberg, or 8 x 8 Bayer
};

// The pictures. Each decoder reads from memory, checks the picture's size against what it can
// hold before it allocates any of it, and hands its rows as they come to the one path that makes
// cells of them (below). A pixel is live when its luminance (Rec. 709 of the samples as stored),
// composited over white by its alpha, is below the threshold.

// A PNG of any colour type and depth, at its full precision.
pattern parsepng(const std::string &bytes, const std::string &name, const pictureoptions &options);

// A JPEG, baseline or progressive, colour, grey or CMYK, turned upright by its EXIF orientation.
pattern parsejpeg(const std::string &bytes, const std::string &name, const pictureoptions &options);

// The first frame of a GIF, on its logical screen; the screen around it and its transparent
// pixels are white.
pattern parsegif(const std::string &bytes, const std::string &name, const pictureoptions &options);

// A still WebP, lossy or lossless, with its alpha.
pattern parsewebp(const std::string &bytes, const std::string &name, const pictureoptions &options);

// A BMP. One that life's seed check accepts at 1, 4 or 8 bits (RLE too) is read as life reads it,
// palette index 0 live and every other dead, its box the whole picture (a seed), unless a picture
// modifier is given; at 16, 24 or 32 bits, or with a modifier, it is a picture, by luminance. One
// that the check refuses is a picture, with a note on stderr, when it is of a kind paint programs
// write (a 108- or 124-byte header, bit fields, top-down rows), else refused saying why.
pattern parsebmp(const std::string &bytes, const std::string &name, const pictureoptions &options);
