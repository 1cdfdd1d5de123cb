// SPDX-License-Identifier: MIT
// lifeicon: draws the desktop icon from a square of the seed, cell for cell, as PNGs and an SVG.
#include <ctype.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include <allegro.h>
#include <spng.h>

#include "board.h"
#include "seedcheck.h"
#include "seedload.h"

static int fail(const std::string &what, const char *why)
{
    fprintf(stderr, "lifeicon: %s: %s\n", what.c_str(), why);
    return 1;
}

// Makes each folder of path in turn, as mkdir -p does: nullptr, or why not.
static const char *makefolders(const std::string &path)
{
    for (size_t at = 1; at <= path.size(); at++)
        if ((at == path.size() || path[at] == '/') &&
            mkdir(path.substr(0, at).c_str(), 0755) != 0 && errno != EEXIST)
            return strerror(errno);
    return nullptr;
}

// An 8-bit grey picture of size x size pixels: the cells as squares of size / side pixels, black
// where live, centred on white.
static std::vector<unsigned char> draw(const std::vector<bool> &cells, int side, int size)
{
    const int cell = size / side;
    const int margin = (size - cell * side) / 2;
    std::vector<unsigned char> grey(size_t(size) * size, 255);
    for (int y = 0; y < cell * side; y++)
        for (int x = 0; x < cell * side; x++)
            if (cells[size_t(y / cell) * side + x / cell])
                grey[size_t(y + margin) * size + x + margin] = 0;
    return grey;
}

// Each writer gives nullptr once its file is written, else why not.
static const char *writepng(const std::string &path, const std::vector<unsigned char> &grey,
                            int size)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        return strerror(errno);
    spng_ctx *png = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_ihdr header = {uint32_t(size), uint32_t(size), 8, SPNG_COLOR_TYPE_GRAYSCALE, 0, 0, 0};
    int error = png ? spng_set_png_file(png, f) : SPNG_EMEM;
    if (!error)
        error = spng_set_ihdr(png, &header);
    if (!error)
        error =
            spng_encode_image(png, grey.data(), grey.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    spng_ctx_free(png);
    if (fclose(f) != 0 && !error)
        return strerror(errno);
    return error ? spng_strerror(error) : nullptr;
}

// One unit square a cell, the live ones drawn as runs along each row.
static const char *writesvg(const std::string &path, const std::vector<bool> &cells, int side)
{
    FILE *f = fopen(path.c_str(), "w");
    if (!f)
        return strerror(errno);
    fprintf(f,
            "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %d %d\" "
            "shape-rendering=\"crispEdges\">\n<rect width=\"%d\" height=\"%d\" fill=\"#fff\"/>\n"
            "<path d=\"",
            side, side, side, side);
    for (int y = 0; y < side; y++) {
        for (int x = 0; x < side;) {
            int run = 0;
            while (x + run < side && cells[size_t(y) * side + x + run])
                run++;
            if (run)
                fprintf(f, "M%d %dh%dv1h-%dz", x, y, run, run);
            x += run ? run : 1;
        }
    }
    fprintf(f, "\"/>\n</svg>\n");
    const bool written = !ferror(f);
    if (fclose(f) != 0 || !written)
        return written ? strerror(errno) : "cannot write it";
    return nullptr;
}

// The whole of text, digits alone, as a number from lo to hi, into *n; false for anything else,
// where atoi would take "12x" as 12 and "x" as 0.
static bool wholenumber(const char *text, long lo, long hi, int *n)
{
    if (!isdigit((unsigned char)*text)) // strtol would take leading blanks and signs
        return false;
    char *end;
    errno = 0;
    const long v = strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE || v < lo || v > hi)
        return false;
    *n = int(v);
    return true;
}

// The pictures as the cardinals of X's _NET_WM_ICON property, for life to build in: each its width,
// its height, then its pixels as 0xAARRGGBB, opaque; written as the body of an array's
// initializer.
static const char *writeicondata(const std::string &path, const std::vector<bool> &cells, int side,
                                 const std::vector<int> &sizes)
{
    FILE *f = fopen(path.c_str(), "w");
    if (!f)
        return strerror(errno);
    fprintf(f, "// Drawn by lifeicon from the default seed: _NET_WM_ICON's cardinals.\n");
    for (int size : sizes) {
        fprintf(f, "%d, %d,", size, size);
        const std::vector<unsigned char> grey = draw(cells, side, size);
        for (size_t i = 0; i < grey.size(); i++)
            fprintf(f, "%s0x%08xu,", i % 8 ? " " : "\n", 0xff000000u | grey[i] * 0x010101u);
        fprintf(f, "\n");
    }
    const bool written = !ferror(f);
    if (fclose(f) != 0 || !written)
        return written ? strerror(errno) : "cannot write it";
    return nullptr;
}

int main(int argc, char **argv)
{
    if (argc < 6) {
        fprintf(stderr, "usage: lifeicon SEED.bmp X Y SIDE FOLDER [SIZE]...\n"
                        "       lifeicon SEED.bmp X Y SIDE FILE.inc SIZE...\n"
                        "  draws the SIDE x SIDE cells of SEED from column X, row Y as\n"
                        "  FOLDER/SIZExSIZE/apps/life.png for each SIZE, and as\n"
                        "  FOLDER/scalable/apps/life.svg; or at each SIZE into FILE.inc,\n"
                        "  as the initializer of an array of X's _NET_WM_ICON cardinals\n");
        return 2;
    }
    const char *seed = argv[1];
    int left, top, side;
    if (!wholenumber(argv[2], 0, bmpmaxside, &left) || !wholenumber(argv[3], 0, bmpmaxside, &top) ||
        !wholenumber(argv[4], 1, 1024, &side))
        return fail(std::string(argv[2]) + " " + argv[3] + " " + argv[4], "not a square on a seed");
    const std::string folder = argv[5];
    std::vector<int> sizes;
    for (int i = 6; i < argc; i++) {
        int size;
        if (!wholenumber(argv[i], side, 1024, &size))
            return fail(argv[i], "not a size from SIDE to 1024 pixels");
        sizes.push_back(size);
    }

    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        return fail("cannot start Allegro", allegro_error);
    set_color_conversion(COLORCONV_NONE);
    std::vector<unsigned char> bytes;
    std::string refusal = readseed(seed, bytes);
    if (refusal.empty())
        refusal = seedrefusal(bytes.data(), bytes.size());
    if (!refusal.empty())
        return fail(seed, refusal.c_str());
    BITMAP *picture = loadseed(bytes.data(), bytes.size());
    if (!picture || bitmap_color_depth(picture) != 8)
        return fail(seed, "not a seed of 1, 4 or 8 bits a pixel");
    if (left + side > picture->w || top + side > picture->h)
        return fail(seed, "the square does not fit on it");
    std::vector<bool> cells;
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++)
            cells.push_back(getpixel(picture, left + x, top + y) == live);
    destroy_bitmap(picture);

    const std::string inc = ".inc";
    if (folder.size() > inc.size() &&
        folder.compare(folder.size() - inc.size(), inc.size(), inc) == 0) {
        const char *why =
            sizes.empty() ? "no SIZE given" : writeicondata(folder, cells, side, sizes);
        return why ? fail(folder, why) : 0;
    }
    for (int size : sizes) {
        const std::string apps =
            folder + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
        const char *why = makefolders(apps);
        if (why || (why = writepng(apps + "/life.png", draw(cells, side, size), size)))
            return fail(apps + "/life.png", why);
    }
    const std::string apps = folder + "/scalable/apps";
    const char *why = makefolders(apps);
    if (why || (why = writesvg(apps + "/life.svg", cells, side)))
        return fail(apps + "/life.svg", why);
    return 0;
}
END_OF_MAIN()
