// SPDX-License-Identifier: MIT
// lifeseed's pictures: one decoder for each format, each making cells of a picture as its
// modifiers ask.
#pragma once

#include <string>
#include <string_view>

#include "board.h"
#include "input.h"
#include "pattern.h"

// How a picture's pixels become cells, as its modifiers ask. The defaults are a picture taken as
// it is: live where its luminance is below half.
struct pictureoptions {
    bool given = false; // whether any picture modifier was given; a Life pattern takes none
    bool fit = false;   // scaled down, never up, keeping its aspect, to within fitwidth x fitheight
    int fitwidth = boardwidth;
    int fitheight = boardheight;
    int scale = 1;       // each pixel scale x scale pixels, before any fit: pixel art enlarged
    int threshold = 50;  // live where luminance is below this percentage, 0 to 100
    bool invert = false; // light pixels live instead of dark ones
    enum dithering { none, diffusion, ordered } dither = none; // Floyd-Steinberg, or 8 x 8 Bayer
    patternbound bound; // the largest pattern it may make unfitted: the board, larger with :clip
};

// The largest scale=K: a pixel of pixel art as 16 x 16 cells.
constexpr int maxscale = 16;

// The pictures. Each decoder reads from memory (PNG, JPEG and GIF from a source too), checks the
// picture's size against what it can hold before it allocates any of it, and hands its rows as they
// come to the one path that makes cells of them (below). A pixel is live when its luminance (Rec.
// 709 of the samples as stored), composited over white by its alpha, is below the threshold.

// Bytes in memory as a source, given from the first.
bytesource memorysource(const std::string &bytes);

// A PNG of any colour type and depth, at its full precision. Each of PNG, JPEG and GIF is read
// from memory or from a source as it comes, the same decoder over either: read as it comes, a
// file is never held whole, and the decoder stops where its picture does.
pattern parsepng(const std::string &bytes, const std::string &name, const pictureoptions &options);
pattern parsepng(const bytesource &in, const std::string &name, const pictureoptions &options);

// A JPEG, baseline or progressive, colour, grey or CMYK, turned upright by its EXIF orientation.
pattern parsejpeg(const std::string &bytes, const std::string &name, const pictureoptions &options);

// The same from a source: a JPEG of one scan is read as it comes, after its headers; one of
// several (progressive ones among them), whose coefficients libjpeg holds whole and whose cost is
// bounded from all its scans before it is decoded, is read whole first.
pattern parsejpeg(const bytesource &in, const std::string &name, const pictureoptions &options);

// Whether a JPEG whose first bytes are head is to be read as it comes: false when they show it
// has several scans, so that it is read whole at once, as parsejpeg would read it.
bool jpegstreams(std::string_view head);

// The first frame of a GIF, on its logical screen; the screen around it and its transparent
// pixels are white.
pattern parsegif(const std::string &bytes, const std::string &name, const pictureoptions &options);
pattern parsegif(const bytesource &in, const std::string &name, const pictureoptions &options);

// A still WebP, lossy or lossless, with its alpha.
pattern parsewebp(const std::string &bytes, const std::string &name, const pictureoptions &options);

// A HEIF picture, HEIC or AVIF, its primary image turned upright by its own transforms (irot,
// imir), which libheif applies; its EXIF orientation is a note of those, not applied again.
pattern parseheif(const std::string &bytes, const std::string &name, const pictureoptions &options);

// Whether bytes begin as a HEIF file does, an ISO file whose major brand is of HEIC or AVIF; in
// *avif, which.
bool heifbrand(const std::string &bytes, bool *avif);

// The first image of a TIFF, of any kind libtiff makes RGBA of, turned upright by its
// Orientation tag (274).
pattern parsetiff(const std::string &bytes, const std::string &name, const pictureoptions &options);

// Refuse, naming name, a picture whose size, as the header within its first bytes head says, is
// more than its decoder takes; nothing when head does not hold the whole header. Each says what
// its decoder would say of the whole file.
void pngheader(std::string_view head, const std::string &name);
void jpegheader(std::string_view head, const std::string &name);
void gifheader(std::string_view head, const std::string &name);
void webpheader(std::string_view head, const std::string &name);

// A BMP. One that life's seed check accepts at 1, 4 or 8 bits (RLE too) is read as life reads it,
// palette index 0 live and every other dead, its box the whole picture (a seed), unless a picture
// modifier is given; at 16, 24 or 32 bits, or with a modifier, it is a picture, by luminance. One
// that the check refuses is a picture, with a note on stderr, when it is of a kind paint programs
// write (a 108- or 124-byte header, bit fields, top-down rows), else refused saying why.
pattern parsebmp(const std::string &bytes, const std::string &name, const pictureoptions &options);
