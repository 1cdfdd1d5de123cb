// SPDX-License-Identifier: MIT
// The one way a picture becomes cells, whatever its format: fitted to its box by averaging each
// cell's area as the rows come, turned upright, then thresholded or dithered, and inverted.
#include <algorithm>

#include "rowsink.h"
#include "text.h"

namespace
{

// Orientations 5 to 8 turn the picture a quarter: its rows are the cells' columns.
bool transposed(int orientation)
{
    return orientation >= 5;
}

std::string size(long width, long height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

// Where the cell at x, y of a width x height picture shown turned by orientation stands in the
// picture as stored.
size_t stored(int orientation, int width, int height, int x, int y)
{
    const int w = transposed(orientation) ? height : width; // the stored picture's
    int sx = x, sy = y;
    switch (orientation) {
    case 2:
        sx = width - 1 - x;
        break;
    case 3:
        sx = width - 1 - x, sy = height - 1 - y;
        break;
    case 4:
        sy = height - 1 - y;
        break;
    case 5:
        sx = y, sy = x;
        break;
    case 6:
        sx = y, sy = width - 1 - x;
        break;
    case 7:
        sx = height - 1 - y, sy = width - 1 - x;
        break;
    case 8:
        sx = height - 1 - y, sy = x;
        break;
    }
    return size_t(sy) * w + sx;
}

// The 8 x 8 Bayer matrix: each cell's rank among the 64, so that any 2^k x 2^k corner of it
// spreads its ranks evenly.
int bayer(int x, int y)
{
    int rank = 0;
    for (int bit = 0; bit < 3; bit++) {
        const int xb = x >> bit & 1, yb = y >> bit & 1;
        rank |= ((xb ^ yb) << 1 | yb) << (2 * (2 - bit));
    }
    return rank;
}

// Adds the row averaged across, p.across, as row s to the one or two cell rows it falls in. Row
// s spans [8 s out, 8 (s + 1) out), the last one only up to the picture's height, and cell row j
// spans [j span, (j + 1) span), in units of 1 / (span out) of the picture's height.
void adddown(rowsink &p, long s)
{
    const long span = p.inspanheight, out = p.outheight;
    const long top = 8 * s * out, bottom = std::min(8 * (s + 1), span) * out;
    const long j = top / span;
    const long part = std::min((j + 1) * span, bottom) - top;
    const double share = double(part) / double(span);
    const double spill = double(bottom - top - part) / double(span);
    double *cells = &p.sums[size_t(j) * p.outwidth];
    for (int i = 0; i < p.outwidth; i++)
        cells[i] += p.across[i] * share;
    if (spill > 0)
        for (int i = 0; i < p.outwidth; i++)
            cells[p.outwidth + i] += p.across[i] * spill;
}

// Averages a row of luminances across the cells, into p.across.
void addacross(rowsink &p, const double *row)
{
    for (int i = 0; i < p.outwidth; i++) {
        double sum = 0;
        for (int s = p.from[i]; s < p.to[i]; s++)
            sum += row[s];
        double cell = sum * p.whole;
        if (p.before[i] > 0)
            cell += row[p.from[i] - 1] * p.before[i];
        if (p.after[i] > 0)
            cell += row[p.to[i]] * p.after[i];
        p.across[i] = cell;
    }
}

} // namespace

void picturelimit(long width, long height, long megapixels, const std::string &kind,
                  const std::string &name)
{
    if (width > 65535 || height > 65535)
        throw patternerror(name + ": " + kind + " of " + size(width, height) +
                           " pixels; lifeseed reads pictures of at most 65535 pixels a side");
    if (width * height > megapixels * 1000000)
        throw patternerror(name + ": " + kind + " of " + size(width, height) + " pixels, " +
                           std::to_string(width * height) +
                           " in all; lifeseed decodes one of at most " +
                           std::to_string(megapixels) + " megapixels");
}

rowsink startpicture(long width, long height, int orientation, const pictureoptions &options,
                     const std::string &name)
{
    if (width < 1 || height < 1)
        throw patternerror(name + ": a picture of " + size(width, height) + " pixels");
    // The fit's box is the board's, or the board turned a quarter, which the orientations turn
    // back.
    const bool box = (options.fitwidth <= boardwidth && options.fitheight <= boardheight) ||
                     (options.fitwidth <= boardheight && options.fitheight <= boardwidth);
    if (options.threshold < 0 || options.threshold > 100 || options.fitwidth < 1 ||
        options.fitheight < 1 || !box || options.scale < 1 || options.scale > maxscale ||
        options.bound.width < 1 || options.bound.height < 1 || options.bound.width > clipside ||
        options.bound.height > clipside)
        throw patternerror(name + ": picture options out of range");
    rowsink p;
    p.name = name;
    p.options = options;
    p.scale = options.scale;
    p.orientation = orientation >= 1 && orientation <= 8 ? orientation : 1;
    const long w = (transposed(p.orientation) ? height : width) * p.scale; // as shown
    const long h = (transposed(p.orientation) ? width : height) * p.scale;
    if (p.scale > 1 && (w > 65535 || h > 65535 || w * h > maxscaled))
        throw patternerror(name + ": a picture of " + size(w / p.scale, h / p.scale) +
                           " pixels scaled " + std::to_string(p.scale) + " times is " + size(w, h) +
                           "; lifeseed scales pictures to at most 65535 a side and " +
                           std::to_string(maxscaled / 1000000) + " megapixels");
    long cw = w, ch = h;
    if (!options.fit) {
        const patternbound &b = options.bound;
        const bool board = b.width == boardwidth && b.height == boardheight;
        if (const std::string why = toolarge(w, h, b); !why.empty())
            throw patternerror(name + ": a picture of " + size(w, h) + " pixels does not fit the " +
                               (board ? size(boardwidth, boardheight) + " board: " + why +
                                            "; :fit scales it down to fit"
                                      : size(b.width, b.height) + " that :clip reads at most: " +
                                            why + "; :fit scales it down"));
    } else if (w > options.fitwidth || h > options.fitheight) {
        // The side that meets its bound first is the bound; the other keeps the aspect, rounded.
        if (w * options.fitheight >= h * options.fitwidth) {
            cw = options.fitwidth;
            ch = std::max(1L, (2 * h * cw + w) / (2 * w));
        } else {
            ch = options.fitheight;
            cw = std::max(1L, (2 * w * ch + h) / (2 * h));
        }
    }
    p.width = int(cw);
    p.height = int(ch);
    p.outwidth = transposed(p.orientation) ? p.height : p.width;
    p.outheight = transposed(p.orientation) ? p.width : p.height;
    return p;
}

void picturerows(rowsink &p, int width, int height, long spanwidth, long spanheight)
{
    // Scaled, the picture is as if each pixel were scale x scale: its rows and spans so many
    // times theirs.
    const long k = p.scale;
    p.inwidth = width;
    if (k > 1)
        p.scaled.assign(size_t(width) * k, 0);
    width *= int(k);
    p.inheight = height * int(k);
    p.inspanheight = (spanheight > 0 ? spanheight : 8L * height) * k;
    spanwidth *= k;
    // Pixel s spans [8 s out, 8 (s + 1) out), the last one only up to the picture's width, and
    // cell i spans [i span, (i + 1) span), in units of 1 / (span out) of the row: as a cell is
    // at least a pixel wide, a pixel lies wholly in one cell or falls across the edge between
    // two, and a last pixel of less than a whole one lies in the last cell.
    const long span = spanwidth > 0 ? spanwidth : 8L * width, out = p.outwidth;
    p.whole = double(8 * out) / double(span);
    p.from.resize(size_t(out));
    p.to.resize(size_t(out));
    p.before.resize(size_t(out));
    p.after.resize(size_t(out));
    for (long i = 0; i < out; i++) {
        const long from = (i * span + 8 * out - 1) / (8 * out), to = (i + 1) * span / (8 * out);
        p.from[i] = int(from);
        p.to[i] = int(to);
        p.before[i] = double(8 * from * out - i * span) / double(span);    // of pixel from - 1
        p.after[i] = double((i + 1) * span - 8 * to * out) / double(span); // of pixel to
    }
    p.across.assign(size_t(out), 0);
    p.sums.assign(size_t(out) * p.outheight, 0);
}

void addrow(rowsink &p, const double *row)
{
    addrowpart(p, row, p.rows / p.scale); // the whole of the next row is a part of it
}

// A row past the picture's last is none of its. Scaled, each pixel is added scale times across
// and the row scale times down.
void addrowpart(rowsink &p, const double *row, int y)
{
    const int k = p.scale;
    if (y < 0 || long(y) * k >= p.inheight)
        return;
    if (k > 1) {
        for (int i = 0; i < p.inwidth; i++)
            std::fill_n(p.scaled.begin() + size_t(i) * k, k, row[i]);
        row = p.scaled.data();
    }
    addacross(p, row);
    for (int r = 0; r < k; r++)
        adddown(p, long(y) * k + r);
    p.rows = std::max(p.rows, (y + 1) * k);
}

void addplainrow(rowsink &p, double luminance)
{
    if (p.rows >= p.inheight)
        return;
    std::fill(p.across.begin(), p.across.end(), luminance);
    for (int r = 0; r < p.scale; r++)
        adddown(p, p.rows++);
}

pattern picturecells(const rowsink &p)
{
    if (p.rows != p.inheight)
        throw patternerror(p.name + ": the picture ends after " + many(p.rows / p.scale, "row") +
                           " of " + std::to_string(p.inheight / p.scale));
    pattern cells = blankthatfits(p.width, p.height, p.name, p.options.bound);
    const pictureoptions &o = p.options;
    std::vector<double> lum(cells.cells.size());
    for (int y = 0; y < p.height; y++)
        for (int x = 0; x < p.width; x++)
            lum[size_t(y) * p.width + x] = p.sums[stored(p.orientation, p.width, p.height, x, y)];
    // Live below the threshold; lum * 100 and threshold * lumwhite are exact, so a picture taken
    // as it is draws exactly as its samples say.
    const double level = o.threshold * lumwhite / 100;
    for (int y = 0; y < p.height; y++) {
        for (int x = 0; x < p.width; x++) {
            const size_t i = size_t(y) * p.width + x;
            bool live;
            if (o.dither == pictureoptions::ordered) {
                // The threshold moved, cell by cell, by the Bayer rank: a grey of g lights about
                // 1 - g of the cells, at any threshold the same spread.
                live = lum[i] < level + lumwhite * ((bayer(x, y) + 0.5) / 64 - 0.5);
            } else if (o.dither == pictureoptions::diffusion) {
                // Floyd-Steinberg: each cell's error, against the black or white it became,
                // goes on to the cells right and below that are not yet made.
                live = lum[i] < level;
                const double error = lum[i] - (live ? 0 : lumwhite);
                if (x + 1 < p.width)
                    lum[i + 1] += error * 7 / 16;
                if (y + 1 < p.height) {
                    if (x > 0)
                        lum[i + p.width - 1] += error * 3 / 16;
                    lum[i + p.width] += error * 5 / 16;
                    if (x + 1 < p.width)
                        lum[i + p.width + 1] += error * 1 / 16;
                }
            } else {
                live = lum[i] * 100 < o.threshold * lumwhite;
            }
            cells.cells[i] = live != o.invert;
        }
    }
    return cells;
}

bytesource memorysource(const std::string &bytes)
{
    return [&bytes, at = size_t(0)](char *to, size_t length) mutable {
        const size_t n = std::min(length, bytes.size() - at);
        bytes.copy(to, n, at);
        at += n;
        return n;
    };
}
