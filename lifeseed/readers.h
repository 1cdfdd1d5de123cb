// SPDX-License-Identifier: MIT
// lifeseed's readers: one for each format, each making the pattern that a file or code holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "text.h"

// The most a pattern's text may hold, gzipped or not: large enough for any pattern that fits the
// board, with its comments; no text is parsed past it, nor gzip data decompressed past it.
constexpr size_t maxinput = 16 << 20;

// The most a picture file may hold: a phone's photograph, with room to spare.
constexpr size_t maxpicture = 64 << 20;

struct pattern {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> cells; // width * height, row by row from the top; 1 live, 0 dead
};

// An RLE pattern: optional '#' lines, "x = W, y = H[, rule = R]", then runs of cells ('b' or '.'
// dead; 'o', 'A' and 'p' to 'y' live, as Golly reads a rule of two states) and '$' ends of rows,
// up to '!' or the end of the text; line breaks may fall anywhere in the runs, blanks between
// them, and '#' lines among them are comments.
pattern parserle(const std::string &text, const std::string &name);

// A plaintext pattern: '!' comment lines, then rows of '.' dead and 'O' live; short rows end dead.
pattern parseplaintext(const std::string &text, const std::string &name);

// Life 1.05: "#Life 1.05", '#D' and other '#' comment lines, "#N" (Conway's rule) or "#R RULE",
// and "#P X Y" blocks of rows of '.' dead and '*' live, each block's top-left cell at X, Y.
pattern parselife105(const std::string &text, const std::string &name);

// Life 1.06: "#Life 1.06", then an "X Y" pair of a live cell a line; '#' lines are comments but
// "#R RULE".
pattern parselife106(const std::string &text, const std::string &name);

// Macrocell: "[M2]", "#R RULE" and other '#' lines, 8 x 8 leaves of '.', '*' and '$', and
// "LEVEL NW NE SW SE" nodes; the last node is the whole pattern, of which the live cells' box is
// found in the tree before any of it is drawn.
pattern parsemacrocell(const std::string &text, const std::string &name);

// In every text format, LF, CRLF and CR end lines, blanks before a line's first character are
// ignored, a UTF-8 byte-order mark at the start is skipped, and a rule must be Conway's on this
// board (ruleproblem).

// gzip data decompressed, in one member or several; refused when it holds more than maxinput
// bytes.
std::string gunzip(const std::string &bytes, const std::string &name);

// True when name begins as an apgcode does, in any case: "xs", "xp" or "xq", then a digit or '_'.
bool apgcodelike(const std::string &name);

// What an apgcode's prefix says its object is: 's' a still life of number cells, 'p' an
// oscillator of period number, 'q' a spaceship of period number.
struct apgclaim {
    char kind = 0;
    long number = 0;
};

// An apgcode, the extended Wechsler format of still lifes (xs), oscillators (xp) and spaceships
// (xq): the population or period, '_', then columns of five cells '0'-'9' and 'a'-'v', 'w', 'x'
// and 'y?' for runs of empty columns, and 'z' for the next strip of five rows; at least one cell
// live. Its prefix's claim in *claim, when claim is given; it is not checked here.
pattern parseapgcode(const std::string &code, apgclaim *claim = nullptr);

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

// A HEIF picture, HEIC or AVIF, its primary image turned upright by its own transforms (irot,
// imir), which libheif applies; its EXIF orientation is a note of those, not applied again.
pattern parseheif(const std::string &bytes, const std::string &name, const pictureoptions &options);

// Whether bytes begin as a HEIF file does, an ISO file whose major brand is of HEIC or AVIF; in
// *avif, which.
bool heifbrand(const std::string &bytes, bool *avif);

// The first image of a TIFF, of any kind libtiff makes RGBA of, turned upright by its
// Orientation tag (274).
pattern parsetiff(const std::string &bytes, const std::string &name, const pictureoptions &options);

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
    int rows = 0;               // how many it has given
    std::vector<int> from, to;  // for each cell of a row, the pixels that lie wholly in it,
    std::vector<double> before; // and the parts of its width that the pixels either side
    std::vector<double> after;  // of those cover
    double whole = 1;           // the part of a cell's width that one whole pixel covers
    std::vector<double> across; // the row being added, averaged across
    std::vector<double> sums;   // outwidth x outheight: each cell's luminance, its area's mean
};

// Refuses, naming name, a width x height picture of what kind that its decoder cannot hold: a
// side of more than 65535 pixels, or more than megapixels millions of pixels.
void picturelimit(long width, long height, long megapixels, const std::string &kind,
                  const std::string &name);

// A picture of width x height pixels as stored, turned by orientation (1 to 8, EXIF's) to be
// shown: the size of its cells. That is its own when options ask for no fit, when it is refused
// unless it fits the board; else the largest that fits options' box, never larger than itself.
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

// The whole of an input, read once as a stream so that FIFOs, pipes and standard input ("-") read
// as files do; a FIFO with no writer is refused at once, and so is an input larger than
// maxpicture (parsepattern holds the text formats to maxinput).
std::string readinput(const std::string &path);

// The same, with lookat given the input's first 64 KiB (or all of it, if shorter) before any more
// is read, so that it may refuse the input at once by throwing.
std::string readinput(const std::string &path, const std::function<void(std::string_view)> &lookat);

// Refuse, naming name, a picture whose size, as the header within its first bytes head says, is
// more than its decoder takes; nothing when head does not hold the whole header. Each says what
// its decoder would say of the whole file.
void pngheader(std::string_view head, const std::string &name);
void jpegheader(std::string_view head, const std::string &name);
void gifheader(std::string_view head, const std::string &name);
void webpheader(std::string_view head, const std::string &name);

// Empty when a width x height pattern fits on the board, else by how much it does not ("1 column
// too wide and 2 rows too tall").
std::string toolarge(long width, long height);

// A width x height pattern of dead cells; throws, naming name, when it would not fit the board.
pattern deadpattern(long width, long height, const std::string &name);
