// SPDX-License-Identifier: MIT
// lifeseed's pictures: each format against its lossless twin, EXIF orientations, fitting,
// thresholds, inversion and dithering, and the limits that keep a hostile file cheap.
#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>
#include <webp/decode.h>

#include "formats.h"
#include "input.h"
#include "orient.h"
#include "patterncheck.h"
#include "picturecraft.h"
#include "pngcraft.h"
#include "readpattern.h"
#include "tempdir.h"

namespace
{

// 8-bit RGBA pixels.
struct image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba; // width * height * 4, top row first
};

// The same pixels as an 8-bit RGBA PNG.
std::string pngof(const image &im)
{
    pngimage p;
    p.width = im.width;
    p.height = im.height;
    p.samples.assign(im.rgba.begin(), im.rgba.end());
    return encodepng(p);
}

image grey(int width, int height, const std::function<int(int, int)> &level)
{
    image im{width, height, {}};
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            const uint8_t v = uint8_t(level(x, y));
            im.rgba.insert(im.rgba.end(), {v, v, v, 255});
        }
    return im;
}

pattern read(const std::string &bytes, const pictureoptions &options = {})
{
    return parsepattern(bytes, "p", options);
}

pictureoptions fitted(int width, int height, pictureoptions::dithering dither)
{
    pictureoptions o;
    o.given = o.fit = true;
    o.fitwidth = width;
    o.fitheight = height;
    o.dither = dither;
    return o;
}

// Ways of making cells under which a picture and its twin, of the same pixels, must agree.
struct way {
    const char *name;
    pictureoptions options;
};

std::vector<way> ways()
{
    pictureoptions lighter;
    lighter.given = lighter.invert = true;
    lighter.threshold = 30;
    return {
        {"as it is", {}},
        {"threshold 30, inverted", lighter},
        {"fitted to 9 x 7, dithered", fitted(9, 7, pictureoptions::diffusion)},
        {"fitted to 20 x 13, ordered dither", fitted(20, 13, pictureoptions::ordered)},
    };
}

void expecttwins(const std::string &bytes, const std::string &twin)
{
    for (const way &w : ways()) {
        const pattern a = read(bytes, w.options), b = read(twin, w.options);
        EXPECT_EQ(a.width, b.width) << w.name;
        EXPECT_EQ(a.height, b.height) << w.name;
        EXPECT_EQ(rows(a), rows(b)) << w.name;
    }
}

// A GIF frame and the PNG of what it shows: its palette colours, its transparent index and the
// screen around it white.
struct gifcase {
    const char *name;
    int width, height, left, top, framewidth, frameheight;
    bool interlaced, local;
    int transparent;
};

const gifcase gifcases[] = {
    {"the frame fills the screen", 23, 17, 0, 0, 23, 17, false, false, -1},
    {"a transparent index", 23, 17, 0, 0, 23, 17, false, false, 3},
    {"interlaced", 23, 17, 0, 0, 23, 17, true, false, 3},
    {"a local palette", 23, 17, 0, 0, 23, 17, false, true, -1},
    {"the frame inside a larger screen", 40, 30, 5, 9, 23, 17, false, false, 3},
    {"interlaced inside a larger screen", 40, 30, 5, 9, 23, 17, true, false, -1},
    {"the frame past the screen's edges", 20, 12, 6, 4, 23, 17, false, false, -1},
    {"interlaced past the screen's edges", 20, 12, 6, 4, 23, 17, true, false, 3},
    {"the frame wholly off the screen", 20, 12, 30, 4, 23, 17, false, false, -1},
};

TEST(twins, AGifIsItsPngTwin)
{
    std::mt19937 random(89);
    for (const gifcase &c : gifcases) {
        SCOPED_TRACE(c.name);
        gifimage g;
        g.width = c.width, g.height = c.height, g.left = c.left, g.top = c.top;
        g.framewidth = c.framewidth, g.frameheight = c.frameheight;
        g.interlaced = c.interlaced, g.local = c.local, g.transparent = c.transparent;
        for (int i = 0; i < 16 * 3; i++)
            g.palette.push_back(uint8_t(random()));
        for (int i = 0; i < c.framewidth * c.frameheight; i++)
            g.indices.push_back(uint8_t(random() % 16));
        image twin = grey(c.width, c.height, [](int, int) { return 255; });
        for (int y = 0; y < c.frameheight; y++)
            for (int x = 0; x < c.framewidth; x++) {
                const int sx = c.left + x, sy = c.top + y;
                const int index = g.indices[size_t(y) * c.framewidth + x];
                if (sx >= c.width || sy >= c.height || index == c.transparent)
                    continue;
                uint8_t *to = &twin.rgba[(size_t(sy) * c.width + sx) * 4];
                std::copy_n(&g.palette[size_t(index) * 3], 3, to);
            }
        expecttwins(encodegif(g), pngof(twin));
    }
}

// A graphic control block one byte longer than its 4: its transparent index still holds, as
// ImageMagick reads it.
TEST(twins, AGifsLongerGraphicControlBlockStillGivesTransparency)
{
    gifimage g;
    g.width = g.framewidth = 4, g.height = g.frameheight = 2;
    g.palette = {0, 0, 0, 255, 255, 255};
    g.indices = {0, 1, 0, 0, 1, 0, 1, 0};
    g.transparent = 0;
    std::string gif = encodegif(g);
    const size_t at = gif.find("\x21\xf9\x04");
    ASSERT_NE(at, std::string::npos);
    gif[at + 2] = 5;
    gif.insert(at + 7, 1, '\0'); // after the 4 bytes, before the block's terminator
    EXPECT_EQ(rows(read(gif)), rows(read(pngof(grey(4, 2, [](int, int) { return 255; })))));
    EXPECT_EQ(rows(read(encodegif(g))), rows(read(gif)));
}

image randomrgba(int width, int height, unsigned seed)
{
    std::mt19937 random(seed);
    image im{width, height, {}};
    for (int i = 0; i < width * height; i++) {
        const int a = random() % 4 == 0 ? 0 : random() % 3 == 0 ? int(random() % 256) : 255;
        im.rgba.insert(im.rgba.end(),
                       {uint8_t(random()), uint8_t(random()), uint8_t(random()), uint8_t(a)});
    }
    return im;
}

TEST(twins, ALosslessWebpIsItsPngTwin)
{
    const image im = randomrgba(29, 19, 5);
    expecttwins(encodewebp(im.rgba, im.width, im.height, true), pngof(im));
}

// An interlaced PNG's seven passes, each added as it comes, make the picture that its rows in
// order make, every way; at sizes too whose last passes are empty (one pixel tall, one wide),
// where libspng's last row is not the one that says the image has ended.
pngimage interlacedof(const image &im)
{
    pngimage interlaced;
    interlaced.width = im.width;
    interlaced.height = im.height;
    interlaced.interlaced = true;
    interlaced.samples.assign(im.rgba.begin(), im.rgba.end());
    return interlaced;
}

TEST(twins, AnInterlacedPngIsItsTwinOfRowsInOrder)
{
    const int sizes[][2] = {{29, 19}, {2, 1}, {1, 1}, {5, 1}, {1, 2}, {1, 9}, {3, 2}, {9, 4}};
    for (const auto &size : sizes) {
        SCOPED_TRACE(std::to_string(size[0]) + " x " + std::to_string(size[1]));
        const image im = randomrgba(size[0], size[1], 13);
        expecttwins(encodepng(interlacedof(im)), pngof(im));
    }
    // Each pixel of a black picture one pixel tall counted once: a cell each, and, fitted, cells
    // of its plain black, as its twin of rows in order.
    const image two = grey(2, 1, [](int, int) { return 0; });
    EXPECT_EQ(rows(read(encodepng(interlacedof(two)))), picture{"OO"});
    const image wide = grey(1280, 1, [](int x, int) { return x % 3 ? 255 : 0; });
    const pictureoptions o = fitted(320, 240, pictureoptions::none);
    EXPECT_EQ(rows(read(encodepng(interlacedof(wide)), o)), rows(read(pngof(wide), o)));
}

// Black and white in blocks of 4 x 4, some of it transparent: what lossy coding keeps, each
// pixel far from the threshold.
image blocks(int width, int height, unsigned seed, bool alpha)
{
    std::mt19937 random(seed);
    std::vector<int> kinds;
    for (int i = 0; i < (width / 4 + 1) * (height / 4 + 1); i++)
        kinds.push_back(int(random() % (alpha ? 3 : 2)));
    image im{width, height, {}};
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            const int kind = kinds[size_t(y / 4) * (width / 4 + 1) + x / 4];
            const uint8_t v = kind == 1 ? 0 : 255;
            im.rgba.insert(im.rgba.end(), {v, v, v, uint8_t(kind == 2 ? 0 : 255)});
        }
    return im;
}

TEST(twins, ALossyWebpOfBlackAndWhiteWithAlphaIsItsPngTwin)
{
    const image im = blocks(48, 32, 11, true);
    const pattern lossy = read(encodewebp(im.rgba, im.width, im.height, false, 100));
    EXPECT_EQ(rows(lossy), rows(read(pngof(im))));
}

// A black and white picture of width x height, every pixel on its own, at quality 100 in each
// kind of JPEG, is its PNG twin.
void expectjpegtwins(int width, int height)
{
    std::mt19937 random(3);
    std::vector<bool> black;
    for (int i = 0; i < width * height; i++)
        black.push_back(random() % 2);
    const image twin =
        grey(width, height, [&](int x, int y) { return black[size_t(y) * width + x] ? 0 : 255; });
    struct kind {
        const char *name;
        int components;
        bool progressive = false, subsampled = false, ycck = false, adobe = true;
    };
    const kind kinds[] = {
        {"grey", 1},
        {"colour", 3},
        {"colour, chroma subsampled", 3, false, true},
        {"progressive grey", 1, true},
        {"progressive colour", 3, true},
        {"CMYK, Adobe's inverted inks", 4},
        {"CMYK without Adobe's marker", 4, false, false, false, false},
        {"YCCK", 4, false, false, true},
        {"progressive YCCK", 4, true, false, true},
    };
    for (const kind &k : kinds) {
        jpegimage j;
        j.width = width, j.height = height, j.components = k.components;
        j.progressive = k.progressive, j.subsampled = k.subsampled;
        j.ycck = k.ycck, j.adobe = k.adobe;
        for (size_t i = 0; i < black.size(); i++) {
            if (k.components == 4) {
                // Black as black ink or as the three colours' full inks, in turn.
                const uint8_t ink = black[i] ? 255 : 0;
                const bool bykey = i % 2;
                j.samples.insert(j.samples.end(),
                                 {bykey ? uint8_t(0) : ink, bykey ? uint8_t(0) : ink,
                                  bykey ? uint8_t(0) : ink, bykey ? ink : uint8_t(0)});
            } else {
                j.samples.insert(j.samples.end(), size_t(k.components), black[i] ? 0 : 255);
            }
        }
        EXPECT_EQ(rows(read(encodejpeg(j))), rows(read(pngof(twin))))
            << k.name << ", " << width << " x " << height;
    }
}

// Pictures smaller than a JPEG's 8 x 8 blocks too, which libjpeg could decode at a smaller
// scale that blends their pixels.
TEST(twins, AJpegOfBlackAndWhiteAtQuality100IsItsPngTwin)
{
    const int sizes[][2] = {{40, 24}, {7, 5}, {6, 3}};
    for (const auto &size : sizes)
        expectjpegtwins(size[0], size[1]);
}

// The picture as EXIF's orientations describe the turn that shows it upright: mirrored left to
// right, turned clockwise.
image mirrored(const image &im)
{
    image out = im;
    for (int y = 0; y < im.height; y++)
        for (int x = 0; x < im.width; x++)
            std::copy_n(&im.rgba[(size_t(y) * im.width + im.width - 1 - x) * 4], 4,
                        &out.rgba[(size_t(y) * im.width + x) * 4]);
    return out;
}

image clockwise(const image &im, int quarters)
{
    image out = im;
    for (int q = 0; q < quarters; q++) {
        const image in = out;
        out.width = in.height;
        out.height = in.width;
        // The picture's left column becomes the top row.
        for (int y = 0; y < out.height; y++)
            for (int x = 0; x < out.width; x++)
                std::copy_n(&in.rgba[(size_t(in.height - 1 - x) * in.width + y) * 4], 4,
                            &out.rgba[(size_t(y) * out.width + x) * 4]);
    }
    return out;
}

jpegimage greyjpeg(const image &im)
{
    jpegimage j;
    j.width = im.width, j.height = im.height, j.components = 1;
    for (size_t i = 0; i < im.rgba.size(); i += 4)
        j.samples.push_back(im.rgba[i]);
    return j;
}

TEST(orientation, EveryExifOrientationShowsThePictureUpright)
{
    const image stored = blocks(24, 12, 17, false);
    const image upright[9] = {
        {},
        stored,                         // 1: as stored
        mirrored(stored),               // 2: mirrored left to right
        clockwise(stored, 2),           // 3: turned half round
        clockwise(mirrored(stored), 2), // 4: mirrored top to bottom
        clockwise(mirrored(stored), 3), // 5: mirrored, then turned three quarters clockwise
        clockwise(stored, 1),           // 6: turned a quarter clockwise
        clockwise(mirrored(stored), 1), // 7: mirrored, then turned a quarter clockwise
        clockwise(stored, 3),           // 8: turned three quarters clockwise
    };
    jpegimage j = greyjpeg(stored);
    for (int o = 1; o <= 8; o++)
        for (bool bigendian : {false, true}) {
            j.app1 = exif(o, bigendian);
            EXPECT_EQ(rows(read(encodejpeg(j))), rows(read(pngof(upright[o]))))
                << "orientation " << o << (bigendian ? ", big-endian" : "");
        }
    // The fit is of the picture as shown: turned a quarter, 24 x 12 is 12 x 24, within 6 x 6 3 x 6.
    j.app1 = exif(6);
    const pattern small = read(encodejpeg(j), fitted(6, 6, pictureoptions::none));
    EXPECT_EQ(small.width, 3);
    EXPECT_EQ(small.height, 6);

    // Tags that are not a single orientation of 1 to 8, and broken TIFF data, leave it as stored.
    std::string nine = exif(9), twice = exif(6), asbyte = exif(6), far = exif(6);
    twice[20] = 2;    // two values
    asbyte[18] = 1;   // of type BYTE
    far[10] = '\x7f'; // its IFD past the segment's end
    for (const std::string &app1 :
         {nine, twice, asbyte, far, exif(6).substr(0, 20), std::string("Exif\0\0XX*\0", 10)}) {
        j.app1 = app1;
        EXPECT_EQ(rows(read(encodejpeg(j))), rows(read(pngof(stored)))) << excerpt(app1);
    }
}

// A HEIC and an AVIF written losslessly in RGB are their PNG twins, every way; a lossy one of
// black and white blocks, far from the threshold, is too.
TEST(twins, ALosslessHeicAndAvifAreTheirPngTwins)
{
    const image im = randomrgba(29, 19, 31);
    image opaque = im;
    for (size_t i = 3; i < opaque.rgba.size(); i += 4)
        opaque.rgba[i] = 255;
    for (bool avif : {false, true}) {
        SCOPED_TRACE(avif ? "AVIF" : "HEIC");
        expecttwins(encodeheif(opaque.rgba, opaque.width, opaque.height, avif, true),
                    pngof(opaque));
        expecttwins(encodeheif(im.rgba, im.width, im.height, avif, true), pngof(im));
        const image b = blocks(48, 32, 11, true);
        EXPECT_EQ(rows(read(encodeheif(b.rgba, b.width, b.height, avif, false, 90))),
                  rows(read(pngof(b))));
    }
}

// A TIFF of every kind of sample and storage is its PNG twin, every way. Alpha is 0 or 255
// only: libtiff hands pixels premultiplied, exact at those two.
TEST(twins, ATiffIsItsPngTwin)
{
    struct kind {
        const char *name;
        int channels, depth = 8, rowsperstrip = 0, tile = 0, compression = 1;
        bool bigtiff = false;
    };
    const kind kinds[] = {
        {"grey", 1},
        {"grey and alpha", 2},
        {"RGB", 3},
        {"RGBA", 4},
        {"16-bit grey", 1, 16},
        {"16-bit RGBA", 4, 16},
        {"a row a strip", 3, 8, 1},
        {"one strip", 3, 8, 1000},
        {"tiles of 32", 3, 8, 0, 32, 5},
        {"16-bit tiles", 3, 16, 0, 48, 8},
        {"LZW", 4, 8, 5, 0, 5},
        {"deflate", 1, 8, 3, 0, 8},
        {"PackBits", 3, 8, 0, 0, 32773},
        {"BigTIFF", 3, 8, 7, 0, 8, true},
    };
    const image im = randomrgba(37, 21, 43);
    for (const kind &k : kinds) {
        SCOPED_TRACE(k.name);
        tiffimage t;
        t.width = im.width, t.height = im.height, t.channels = k.channels, t.depth = k.depth;
        t.rowsperstrip = k.rowsperstrip, t.tile = k.tile, t.compression = k.compression;
        t.bigtiff = k.bigtiff;
        image twin = im;
        for (size_t i = 0; i < im.rgba.size(); i += 4) {
            uint8_t *px = &twin.rgba[i];
            if (k.channels <= 2)
                px[1] = px[2] = px[0];
            px[3] = k.channels == 2 || k.channels == 4 ? (px[3] < 128 ? 0 : 255) : 255;
            const int take[4][4] = {{0}, {0, 3}, {0, 1, 2}, {0, 1, 2, 3}};
            for (int c = 0; c < k.channels; c++)
                t.samples.push_back(
                    uint16_t(px[take[k.channels - 1][c]] * (k.depth == 16 ? 257 : 1)));
        }
        expecttwins(encodetiff(t), pngof(twin));
    }
}

// A TIFF is turned upright by its Orientation tag, and a HEIF by its irot and imir boxes, which
// libheif writes from EXIF's orientations and applies as it decodes; a HEIF's own EXIF
// orientation is a note of those, and is not applied again.
TEST(orientation, TiffAndHeifShowThePictureUpright)
{
    const image stored = blocks(24, 12, 17, false);
    const image upright[9] = {
        {},
        stored,
        mirrored(stored),
        clockwise(stored, 2),
        clockwise(mirrored(stored), 2),
        clockwise(mirrored(stored), 3),
        clockwise(stored, 1),
        clockwise(mirrored(stored), 1),
        clockwise(stored, 3),
    };
    tiffimage t;
    t.width = stored.width, t.height = stored.height, t.channels = 1;
    for (size_t i = 0; i < stored.rgba.size(); i += 4)
        t.samples.push_back(stored.rgba[i]);
    for (int o = 1; o <= 8; o++) {
        t.orientation = o;
        EXPECT_EQ(rows(read(encodetiff(t))), rows(read(pngof(upright[o])))) << "TIFF " << o;
        for (bool avif : {false, true})
            EXPECT_EQ(
                rows(read(encodeheif(stored.rgba, stored.width, stored.height, avif, true, 90, o))),
                rows(read(pngof(upright[o]))))
                << (avif ? "AVIF " : "HEIC ") << o;
    }
    // Fitted as shown: turned a quarter, 24 x 12 stands 12 x 24, within 6 x 6 3 x 6.
    t.orientation = 6;
    const pattern small = read(encodetiff(t), fitted(6, 6, pictureoptions::none));
    EXPECT_EQ(small.width, 3);
    EXPECT_EQ(small.height, 6);
    t.orientation = 0; // no tag: as stored
    EXPECT_EQ(rows(read(encodetiff(t))), rows(read(pngof(stored))));
    EXPECT_EQ(rows(read(encodeheif(stored.rgba, stored.width, stored.height, false, true, 90, 1,
                                   exif(6)))),
              rows(read(pngof(stored))));
}

// Each pixel repeated 4 x 4 and fitted back to the picture's own size: every cell's area is 16
// equal pixels, so the cells are the picture's own, under every way of making them.
TEST(fit, PixelsRepeatedFourByFourComeBackWhole)
{
    std::mt19937 random(41);
    std::vector<int> levels;
    for (int i = 0; i < 37 * 23; i++)
        levels.push_back(int(random() % 256));
    const image small = grey(37, 23, [&](int x, int y) { return levels[size_t(y) * 37 + x]; });
    const image large =
        grey(4 * 37, 4 * 23, [&](int x, int y) { return levels[size_t(y / 4) * 37 + x / 4]; });
    for (auto dither : {pictureoptions::none, pictureoptions::diffusion, pictureoptions::ordered}) {
        const pictureoptions o = fitted(37, 23, dither);
        pictureoptions same = o;
        same.fit = false;
        EXPECT_EQ(rows(read(pngof(large), o)), rows(read(pngof(small), same))) << int(dither);
    }
}

// The size a picture is fitted to: the box's limiting side, the other kept in proportion and
// rounded, never larger than the picture.
TEST(fit, SizesKeepTheAspectAndNeverGrow)
{
    struct sizecase {
        int width, height, boxwidth, boxheight, wantwidth, wantheight;
    };
    const sizecase cases[] = {
        {640, 100, 320, 240, 320, 50},    {100, 640, 320, 240, 38, 240}, // 37.5 rounds up
        {4000, 3000, 320, 240, 320, 240}, {300, 200, 320, 240, 300, 200},
        {1000, 3, 320, 240, 320, 1},      {3, 1000, 320, 240, 1, 240},
        {100, 50, 30, 30, 30, 15},        {100, 50, 10, 40, 10, 5},
        {321, 1, 320, 240, 320, 1},       {64, 48, 1, 1, 1, 1},
    };
    for (const sizecase &c : cases) {
        const pattern p = read(pngof(grey(c.width, c.height, [](int x, int) { return x % 256; })),
                               fitted(c.boxwidth, c.boxheight, pictureoptions::none));
        EXPECT_EQ(p.width, c.wantwidth) << c.width << " x " << c.height;
        EXPECT_EQ(p.height, c.wantheight) << c.width << " x " << c.height;
    }
}

// Three pixels to two cells: each cell is two thirds of one pixel and one third of the next.
TEST(fit, EachCellIsTheMeanOfItsArea)
{
    struct areacase {
        int a, b, c;        // the pixels' levels: 0 black, 255 white
        const char *across; // the two cells
    };
    const areacase cases[] = {
        {0, 255, 255, "O."}, // 1/3 white, then white
        {0, 0, 255, "O."},   // black, then 2/3 white
        {255, 0, 255, ".."}, // 2/3 white, and 2/3 white
        {255, 0, 0, ".O"},   // 2/3 white, then black
        {255, 255, 0, ".O"}, // white, then 1/3 white
    };
    for (const areacase &c : cases) {
        const int levels[] = {c.a, c.b, c.c};
        const pattern across = read(pngof(grey(3, 1, [&](int x, int) { return levels[x]; })),
                                    fitted(2, 1, pictureoptions::none));
        EXPECT_EQ(rows(across), picture{c.across});
        const pattern down = read(pngof(grey(1, 3, [&](int, int y) { return levels[y]; })),
                                  fitted(1, 2, pictureoptions::none));
        EXPECT_EQ(rows(down), (picture{std::string(1, c.across[0]), std::string(1, c.across[1])}));
    }
}

// Each cell's level: the lowest threshold, in percent, at which it is live (101 if none).
std::vector<int> levels(const std::string &bytes, const pictureoptions &fit)
{
    std::vector<int> level;
    for (int t = 0; t <= 100; t++) {
        pictureoptions o = fit;
        o.threshold = t;
        const pattern p = read(bytes, o);
        level.resize(p.cells.size(), 101);
        for (size_t i = 0; i < p.cells.size(); i++)
            if (p.cells[i] && level[i] == 101)
                level[i] = t;
    }
    return level;
}

// A lossy WebP of no alpha that is fitted to a quarter of its size or less is scaled by libwebp
// as it decodes, to 4 x 4 pixels a cell: each cell within 2% of white of the luminance that its
// whole decode, averaged by lifeseed, gives (measured on photographs and sharp drawings of 1 to
// 12 megapixels: 1 to 2% at most, 0.03 to 0.05% on average, where JPEG's scaled decoding differs
// from its whole decode by 3 to 22% at most and 0.3 to 3.4% on average). Fitted less, it is
// decoded whole.
TEST(fit, ALossyWebpScaledByLibwebpIsItsWholeDecodeAveraged)
{
    std::mt19937 random(53);
    image im{401, 299, {}};
    for (int y = 0; y < im.height; y++)
        for (int x = 0; x < im.width; x++) {
            const int light = 255 * x / im.width / 2 + 255 * y / im.height / 3;
            const int edge = (x / 23 + y / 17) % 3 == 0 ? 90 : 0;
            const uint8_t v = uint8_t(std::min(255, light + edge + int(random() % 24)));
            im.rgba.insert(im.rgba.end(), {v, uint8_t(255 - v), uint8_t(v / 2), 255});
        }
    const std::string webp = encodewebp(im.rgba, im.width, im.height, false, 90);
    int width = 0, height = 0;
    uint8_t *decoded = WebPDecodeRGBA(reinterpret_cast<const uint8_t *>(webp.data()), webp.size(),
                                      &width, &height);
    ASSERT_NE(decoded, nullptr);
    const image whole{width, height,
                      std::vector<uint8_t>(decoded, decoded + size_t(width) * height * 4)};
    WebPFree(decoded);
    for (const auto &box :
         {std::pair<int, int>{64, 48}, {37, 29}, {100, 75}, {160, 119}, {200, 149}, {300, 223}}) {
        const pictureoptions o = fitted(box.first, box.second, pictureoptions::none);
        const std::vector<int> scaled = levels(webp, o), averaged = levels(pngof(whole), o);
        ASSERT_EQ(scaled.size(), averaged.size());
        int most = 0;
        for (size_t i = 0; i < scaled.size(); i++)
            most = std::max(most, std::abs(scaled[i] - averaged[i]));
        EXPECT_LE(most, 2) << box.first << " x " << box.second;
    }
}

// A JPEG fitted is decoded at a smaller scale, where its last column and row may stand for less
// than a whole pixel: 1001 pixels at 3/8 are 375 and three eighths. Black there, beside white,
// weighs in its last cell as much as it covers of it, as in its PNG twin: a third, so dead.
TEST(fit, AJpegsLastPartPixelsWeighWhatTheyCover)
{
    const image across = grey(1001, 9, [](int x, int) { return x == 1000 ? 0 : 255; });
    const image down = grey(9, 1001, [](int, int y) { return y == 1000 ? 0 : 255; });
    for (const image &im : {across, down}) {
        const pictureoptions o = fitted(320, 240, pictureoptions::none);
        const pattern jpeg = read(encodejpeg(greyjpeg(im)), o), png = read(pngof(im), o);
        EXPECT_EQ(rows(jpeg), rows(png)) << im.width << " x " << im.height;
        EXPECT_EQ(std::count(png.cells.begin(), png.cells.end(), 1), 0);
    }
}

// A ramp of the 256 grey levels: level v is live under threshold P when v / 255 < P / 100, and
// inverted, when it is not.
TEST(threshold, ARampOfEveryGreyLevel)
{
    const std::string ramp = pngof(grey(256, 1, [](int x, int) { return x; }));
    for (int threshold : {0, 1, 10, 25, 50, 51, 75, 99, 100}) {
        for (bool invert : {false, true}) {
            pictureoptions o;
            o.given = true;
            o.threshold = threshold;
            o.invert = invert;
            std::string want;
            for (int v = 0; v < 256; v++)
                want += (100 * v < 255 * threshold) != invert ? 'O' : '.';
            EXPECT_EQ(rows(read(ramp, o)), picture{want})
                << "threshold " << threshold << (invert ? ", inverted" : "");
        }
    }
}

double density(const pattern &p)
{
    return double(std::count(p.cells.begin(), p.cells.end(), 1)) / double(p.cells.size());
}

// A flat grey of level v lights 1 - v / 255 of the cells, dithered either way, to within 2%;
// a plain threshold lights all or none.
TEST(dither, AFlatGreyKeepsItsDensity)
{
    for (int level : {20, 64, 100, 128, 160, 200, 235}) {
        const std::string flat = pngof(grey(320, 240, [&](int, int) { return level; }));
        const double want = 1 - level / 255.0;
        for (auto dither : {pictureoptions::diffusion, pictureoptions::ordered}) {
            pictureoptions o;
            o.given = true;
            o.dither = dither;
            EXPECT_NEAR(density(read(flat, o)), want, 0.02)
                << "level " << level << ", " << int(dither);
            o.invert = true;
            EXPECT_NEAR(density(read(flat, o)), 1 - want, 0.02) << "inverted, level " << level;
        }
        EXPECT_GT(std::fabs(density(read(flat)) - want), 0.02) << "level " << level;
    }
}

// A WebP of 4 bytes of RIFF size, a VP8X header with flags, and a canvas of width x height.
std::string vp8x(int flags, int width, int height)
{
    const auto le24 = [](int v) { return std::string{char(v), char(v >> 8), char(v >> 16)}; };
    return std::string("RIFF\x16\0\0\0WEBPVP8X\x0a\0\0\0", 20) + char(flags) +
           std::string(3, '\0') + le24(width - 1) + le24(height - 1);
}

// A small lossless WebP whose VP8L header says it is width x height.
std::string webpclaiming(uint32_t width, uint32_t height)
{
    const image im = randomrgba(4, 4, 1);
    std::string webp = encodewebp(im.rgba, 4, 4, true);
    const uint32_t bits = (width - 1) | (height - 1) << 14 | 1u << 28;
    for (int i = 0; i < 4; i++)
        webp[21 + size_t(i)] = char(bits >> (8 * i));
    return webp;
}

std::string pngclaiming(uint32_t width, uint32_t height, bool interlaced)
{
    return pngsignature() + pngheader(width, height, 8, 0, interlaced) + pngchunk("IEND", "");
}

// A HEIF whose image spatial extent (ispe) box says it is width x height.
std::string heifclaiming(bool avif, uint32_t width, uint32_t height)
{
    const image im = randomrgba(8, 8, 1);
    std::string heif = encodeheif(im.rgba, 8, 8, avif, false);
    // Each image's, the alpha's too: past each box's version and flags.
    for (size_t at = heif.find("ispe"); at != std::string::npos; at = heif.find("ispe", at + 1))
        for (int i = 0; i < 4; i++) {
            heif[at + 8 + size_t(i)] = char(width >> (24 - 8 * i));
            heif[at + 12 + size_t(i)] = char(height >> (24 - 8 * i));
        }
    return heif;
}

// A small little-endian TIFF of libtiff's, of 8-bit grey in strips.
std::string smalltiff()
{
    tiffimage t;
    t.width = 16, t.height = 16, t.channels = 1, t.rowsperstrip = 4;
    for (int i = 0; i < 16 * 16; i++)
        t.samples.push_back(uint16_t(i));
    return encodetiff(t);
}

// The TIFF with the value of its first directory's entry for tag, a SHORT or LONG, changed.
std::string tiffwith(std::string tiff, int tag, uint32_t value)
{
    const auto u16 = [&](size_t at) {
        return uint32_t(uint8_t(tiff[at])) | uint8_t(tiff[at + 1]) << 8;
    };
    const size_t ifd = u16(4) | u16(6) << 16;
    for (size_t i = 0, n = u16(ifd); i < n; i++) {
        const size_t at = ifd + 2 + 12 * i;
        if (int(u16(at)) != tag)
            continue;
        tiff[at + 2] = 4; // LONG
        for (int b = 0; b < 4; b++)
            tiff[at + 8 + size_t(b)] = char(value >> (8 * b));
    }
    return tiff;
}

struct refusal {
    const char *name;
    std::function<std::string()> make;
    pictureoptions options;
    const char *message; // or its start, ending in a space, when the decoder's reason follows
};

pictureoptions given(std::function<void(pictureoptions &)> set)
{
    pictureoptions o;
    o.given = true;
    set(o);
    return o;
}

const pictureoptions fit = fitted(320, 240, pictureoptions::none);

const refusal refusals[] = {
    {"a picture larger than the board, without fit",
     [] { return pngof(grey(400, 300, [](int, int) { return 0; })); },
     {},
     "p: a picture of 400 x 300 pixels does not fit the 320 x 240 board: 80 columns too wide and "
     "60 rows too tall; :fit scales it down to fit"},
    {"a picture modifier on a Life pattern", [] { return std::string("x = 1, y = 1\no!\n"); },
     given([](pictureoptions &o) { o.invert = true; }),
     "p: not a picture, so it takes no picture modifier (:fit, :threshold, :invert, :dither)"},
    {"a threshold out of range", [] { return pngof(grey(2, 2, [](int, int) { return 0; })); },
     given([](pictureoptions &o) { o.threshold = 101; }), "p: picture options out of range"},
    {"a fit box out of range", [] { return pngof(grey(2, 2, [](int, int) { return 0; })); },
     fitted(321, 240, pictureoptions::none), "p: picture options out of range"},
    {"a JPEG claiming 65500 x 65500",
     [] {
         return jpegclaiming(encodejpeg(greyjpeg(grey(8, 8, [](int, int) { return 0; }))),
                             "\xff\xc0", 65500, 65500);
     },
     fit,
     "p: a JPEG of 65500 x 65500 pixels, 4290250000 in all; lifeseed decodes one of at most 100 "
     "megapixels"},
    {"a JPEG 65501 pixels wide",
     [] {
         return jpegclaiming(encodejpeg(greyjpeg(grey(8, 8, [](int, int) { return 0; }))),
                             "\xff\xc0", 65501, 8);
     },
     fit, "p: a JPEG of 65501 x 8 pixels; lifeseed reads JPEGs of at most 65500 pixels a side"},
    {"a progressive JPEG 65535 pixels tall",
     [] {
         jpegimage j = greyjpeg(grey(8, 8, [](int, int) { return 0; }));
         j.progressive = true;
         return jpegclaiming(encodejpeg(j), "\xff\xc2", 8, 65535);
     },
     fit, "p: a JPEG of 8 x 65535 pixels; lifeseed reads JPEGs of at most 65500 pixels a side"},
    {"a progressive JPEG of 6000 x 5000",
     [] {
         jpegimage j = greyjpeg(grey(8, 8, [](int, int) { return 0; }));
         j.progressive = true;
         return jpegclaiming(encodejpeg(j), "\xff\xc2", 6000, 5000);
     },
     fit,
     "p: a progressive JPEG of 6000 x 5000 pixels, 30000000 in all; lifeseed decodes one of at "
     "most 24 megapixels"},
    {"a progressive JPEG costlier than a second's decoding",
     [] {
         // Grain in 100 scans, of a coefficient each, that claims four times its pixels: every
         // scan's blocks, its band's coefficients and its coded bytes, counted before decoding.
         jpegimage j;
         j.width = 3000, j.height = 2000, j.components = 1, j.progressive = true, j.scans = 100;
         std::mt19937 random(19);
         for (int i = 0; i < 3000 * 2000; i++)
             j.samples.push_back(uint8_t(random()));
         return jpegclaiming(encodejpeg(j), "\xff\xc2", 6000, 4000);
     },
     fit, "p: a progressive JPEG of 6000 x 4000 pixels in 100 scans, about "},
    {"a JPEG of 127 scans",
     [] {
         jpegimage j = greyjpeg(grey(16, 16, [](int x, int) { return x * 16; }));
         j.scans = 127;
         return encodejpeg(j);
     },
     {},
     "p: a JPEG of more than 100 scans"},
    {"a JPEG cut short in its header",
     [] { return encodejpeg(greyjpeg(grey(8, 8, [](int, int) { return 0; }))).substr(0, 100); },
     {},
     "p: unreadable JPEG: "},
    {"a JPEG that ends inside its EXIF data's TIFF header",
     [] {
         return std::string("\xff\xd8\xff\xe1\x00\x0c"
                            "Exif\0\0II*\0",
                            16);
     },
     {},
     "p: unreadable JPEG: "},
    {"a JPEG of two components",
     [] {
         jpegimage j;
         j.width = j.height = 8, j.components = 2;
         j.samples.assign(8 * 8 * 2, 0);
         return encodejpeg(j);
     },
     {},
     "p: a JPEG of 2 colour components; lifeseed reads grey, colour and CMYK ones"},
    {"a GIF screen of 65535 x 65535 around a pixel",
     [] {
         gifimage g;
         g.width = g.height = 65535;
         g.palette = {0, 0, 0, 255, 255, 255};
         g.indices = {0};
         return encodegif(g);
     },
     fit,
     "p: a GIF screen of 65535 x 65535 pixels, 4294836225 in all; lifeseed decodes one of at "
     "most 100 megapixels"},
    {"a GIF of no colour table",
     [] {
         gifimage g;
         g.palette = {0, 0, 0, 255, 255, 255};
         g.indices = {0};
         std::string gif = encodegif(g);
         gif[10] = char(gif[10] & 0x7f); // the screen's table taken away
         return gif.erase(13, 6);
     },
     {},
     "p: a GIF whose first frame has no colour table"},
    {"a GIF of no image",
     [] {
         gifimage g;
         g.palette = {0, 0, 0, 255, 255, 255};
         g.frameheight = 0;
         std::string gif = encodegif(g);
         return gif.substr(0, gif.find(',')) + ";";
     },
     {},
     "p: a GIF of no image"},
    {"a GIF cut short in its image data",
     [] {
         gifimage g;
         g.width = g.framewidth = 64, g.height = g.frameheight = 64;
         for (int i = 0; i < 64 * 3; i++)
             g.palette.push_back(uint8_t(i * 5));
         for (int i = 0; i < 64 * 64; i++)
             g.indices.push_back(uint8_t(i * 7919 % 64));
         const std::string gif = encodegif(g);
         return gif.substr(0, gif.size() / 2);
     },
     {},
     "p: unreadable GIF: "},
    {"an animated WebP",
     [] { return vp8x(0x02, 10, 10); },
     {},
     "p: an animated WebP; lifeseed reads still ones"},
    {"a WebP of 6000 x 5000", [] { return webpclaiming(6000, 5000); }, fit,
     "p: a WebP of 6000 x 5000 pixels, 30000000 in all; lifeseed decodes one of at most 24 "
     "megapixels"},
    {"a WebP cut short",
     [] {
         const image im = randomrgba(16, 16, 2);
         return encodewebp(im.rgba, 16, 16, true).substr(0, 40);
     },
     {},
     "p: unreadable WebP: "},
    {"a HEIC of 6000 x 5000", [] { return heifclaiming(false, 6000, 5000); }, fit,
     "p: a HEIF picture of 6000 x 5000 pixels, 30000000 in all; lifeseed decodes one of at most "
     "24 megapixels"},
    {"an AVIF of 70000 x 2", [] { return heifclaiming(true, 70000, 2); }, fit,
     "p: an AVIF picture of 70000 x 2 pixels; lifeseed reads pictures of at most 65535 pixels a "
     "side"},
    {"a HEIC costlier than a second's decoding", [] { return heifclaiming(false, 4500, 4000); },
     fit, "p: a HEIF picture of 4500 x 4000 pixels in "},
    {"a HEIC cut short",
     [] {
         const image im = randomrgba(16, 16, 2);
         const std::string heic = encodeheif(im.rgba, 16, 16, false, false);
         return heic.substr(0, heic.size() / 2);
     },
     {},
     "p: unreadable HEIF: "},
    {"a HEIC brand and nothing else",
     [] {
         return std::string("\0\0\0\x18"
                            "ftypheic",
                            12);
     },
     {},
     "p: unreadable HEIF: "},
    {"a TIFF of 6000 x 5000", [] { return tiffwith(tiffwith(smalltiff(), 256, 6000), 257, 5000); },
     fit,
     "p: a TIFF of 6000 x 5000 pixels, 30000000 in all; lifeseed decodes one of at most 24 "
     "megapixels"},
    {"a TIFF of 70000 x 1", [] { return tiffwith(tiffwith(smalltiff(), 256, 70000), 257, 1); }, fit,
     "p: a TIFF of 70000 x 1 pixels; lifeseed reads pictures of at most 65535 pixels a side"},
    {"a TIFF of 12-bit samples",
     [] { return tiffwith(smalltiff(), 258, 12); },
     {},
     "p: a TIFF that lifeseed cannot read: "},
    {"a TIFF of one strip of 96 MB",
     [] {
         tiffimage t;
         t.width = t.height = t.rowsperstrip = 16, t.channels = 4, t.compression = 8;
         t.samples.assign(16 * 16 * 4, 7);
         return tiffwith(tiffwith(tiffwith(encodetiff(t), 256, 6000), 257, 4000), 278, 4000);
     },
     fit, "p: a TIFF in strips of 96000000 bytes; lifeseed decodes ones of at most 64 MiB"},
    {"a TIFF cut short", [] { return smalltiff().substr(0, 60); }, {}, "p: unreadable TIFF: "},
    {"a TIFF header and nothing else",
     [] { return std::string("II*\0\x08\0\0\0", 8); },
     {},
     "p: unreadable TIFF: "},
    {"an interlaced PNG of 6000 x 4001", [] { return pngclaiming(6000, 4001, true); }, fit,
     "p: an interlaced PNG of 6000 x 4001 pixels, 24006000 in all; lifeseed decodes one of at "
     "most 24 megapixels"},
    {"a PNG of 20000 x 20000", [] { return pngclaiming(20000, 20000, false); }, fit,
     "p: a PNG of 20000 x 20000 pixels, 400000000 in all; lifeseed decodes one of at most 24 "
     "megapixels"},
    {"a PNG of 70000 x 1", [] { return pngclaiming(70000, 1, false); }, fit,
     "p: a PNG of 70000 x 1 pixels; lifeseed reads pictures of at most 65535 pixels a side"},
    {"a PNG signature followed by zeros",
     [] { return pngsignature() + std::string(32, '\0'); },
     {},
     "p: a PNG that does not begin with an IHDR chunk"},
    {"a PNG whose first chunk is not IHDR",
     [] { return pngsignature() + pngchunk("IDAT", "x") + pngheader(1, 1, 8, 0, false); },
     {},
     "p: a PNG that does not begin with an IHDR chunk"},
    {"a PNG whose image data ends early",
     [] {
         const std::string png = pngof(randomrgba(64, 64, 3));
         const size_t idat = png.find("IDAT") - 4;
         const uint32_t length = uint32_t(uint8_t(png[idat + 2])) << 8 | uint8_t(png[idat + 3]);
         return png.substr(0, idat) + pngchunk("IDAT", png.substr(idat + 8, length / 2)) +
                pngchunk("IEND", "");
     },
     {},
     "p: unreadable PNG: "},
};

void PrintTo(const refusal &r, std::ostream *os)
{
    *os << r.name;
}

class refused : public ::testing::TestWithParam<refusal>
{
};

TEST_P(refused, WithItsMessage)
{
    const refusal &r = GetParam();
    const std::string message = failure([&] { return read(r.make(), r.options); });
    const std::string want = r.message;
    if (want.back() != ' ') {
        EXPECT_EQ(message, want);
    } else {
        EXPECT_EQ(message.substr(0, want.size()), want);
        EXPECT_GT(message.size(), want.size()) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(cases, refused, ::testing::ValuesIn(refusals), [](const auto &info) {
    std::string name;
    for (char c : std::string(info.param.name))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

// A JPEG of 65500 pixels a side, libjpeg's most, is read: it is the limit that the refusals
// name, not one short of it.
TEST(limits, AJpegOf65500PixelsASideIsRead)
{
    const std::string small = encodejpeg(greyjpeg(grey(8, 8, [](int, int) { return 0; })));
    const pattern p = read(jpegclaiming(small, "\xff\xc0", 65500, 8), fit);
    EXPECT_EQ(p.width, 320);
    EXPECT_EQ(p.height, 1);
}

// A progressive JPEG cut anywhere is read as far as it goes, or refused saying that it is cut
// short, never in libjpeg's words alone about the segment that the cut leaves.
TEST(ends, AProgressiveJpegCutShortSaysSo)
{
    jpegimage j;
    j.width = 40, j.height = 24, j.progressive = true;
    std::mt19937 random(7);
    for (int i = 0; i < 40 * 24 * 3; i++)
        j.samples.push_back(uint8_t(random()));
    const std::string whole = encodejpeg(j);
    int refused = 0;
    for (size_t cut = 3; cut < whole.size(); cut++) {
        std::string message;
        try {
            read(whole.substr(0, cut));
            continue;
        } catch (const patternerror &e) {
            message = e.what();
        }
        refused++;
        EXPECT_EQ(message.rfind("p: unreadable JPEG: the file is cut short, or damaged (", 0), 0)
            << cut << ": " << message;
    }
    EXPECT_GT(refused, 0); // the cuts in its segments
}

// A picture too large for its decoder is refused from its first bytes: its writer, which has
// given them and holds the FIFO open, never giving its end, is answered while it still waits.
TEST(limits, APictureIsSizedFromItsFirstBytesBeforeTheRestIsRead)
{
    const image small = grey(8, 8, [](int, int) { return 0; });
    gifimage g;
    g.width = g.height = 60000, g.palette = {0, 0, 0, 255, 255, 255}, g.indices = {0};
    std::string progressive = encodejpeg(greyjpeg(small));
    const struct {
        std::string head;
        const char *message;
    } cases[] = {
        {pngclaiming(20000, 20000, false),
         "a PNG of 20000 x 20000 pixels, 400000000 in all; lifeseed decodes one of at most 24 "
         "megapixels"},
        {jpegclaiming(encodejpeg(greyjpeg(small)), "\xff\xc0", 65500, 2000),
         "a JPEG of 65500 x 2000 pixels, 131000000 in all; lifeseed decodes one of at most 100 "
         "megapixels"},
        {jpegclaiming(encodejpeg(greyjpeg(small)), "\xff\xc0", 65535, 8),
         "a JPEG of 65535 x 8 pixels; lifeseed reads JPEGs of at most 65500 pixels a side"},
        {encodegif(g), "a GIF screen of 60000 x 60000 pixels, 3600000000 in all; lifeseed "
                       "decodes one of at most 100 megapixels"},
        {webpclaiming(6000, 5000), "a WebP of 6000 x 5000 pixels, 30000000 in all; lifeseed "
                                   "decodes one of at most 24 megapixels"},
    };
    const tempdir dir;
    const std::string fifo = dir.path + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const auto &c : cases) {
        std::mutex m;
        std::condition_variable answered;
        bool done = false;
        std::atomic<bool> closed{false}, opened{false};
        // A reader of its own, which reads nothing, so that the writer's open need not wait for
        // lifeseed's, and lifeseed's finds a writer there.
        const int held = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(held, 0);
        std::thread writer([&] {
            const int fd = open(fifo.c_str(), O_WRONLY);
            opened = true;
            std::string head = c.head;
            head.resize(std::max<size_t>(head.size(), 64 << 10), '\0'); // the first 64 KiB
            for (size_t at = 0; fd >= 0 && at < head.size();) {
                const ssize_t n = write(fd, head.data() + at, head.size() - at);
                if (n <= 0)
                    break;
                at += size_t(n);
            }
            // Held open until the reader answers; should it wait for the end instead, a minute
            // later it gets it, and the test fails rather than hangs.
            std::unique_lock<std::mutex> lock(m);
            answered.wait_for(lock, std::chrono::minutes(1), [&] { return done; });
            closed = true;
            if (fd >= 0)
                close(fd);
        });
        while (!opened)
            std::this_thread::yield();
        const std::string message = failure([&] { return readpattern(fifo, fit); });
        const bool early = !closed;
        {
            std::lock_guard<std::mutex> lock(m);
            done = true;
        }
        answered.notify_all();
        writer.join();
        close(held);
        EXPECT_EQ(message, excerpt(fifo) + ": " + c.message);
        EXPECT_TRUE(early) << c.message;
    }
}

// What follows a picture's last row is never read, so trailing bytes change nothing.
TEST(ends, TrailingBytesAreNeverRead)
{
    const image im = blocks(32, 24, 23, false);
    gifimage g;
    g.width = g.framewidth = im.width, g.height = g.frameheight = im.height;
    g.palette = {0, 0, 0, 255, 255, 255};
    for (size_t i = 0; i < im.rgba.size(); i += 4)
        g.indices.push_back(im.rgba[i] ? 1 : 0);
    const std::string garbage(10000, '\xff');
    const std::string files[] = {encodejpeg(greyjpeg(im)), encodegif(g),
                                 encodewebp(im.rgba, im.width, im.height, true), pngof(im)};
    for (const std::string &file : files) {
        std::string cut = file;
        if (cut.compare(0, 3, "GIF") == 0)
            cut.pop_back(); // the trailer
        EXPECT_EQ(rows(read(cut + garbage)), rows(read(pngof(im)))) << excerpt(file.substr(0, 4));
    }
}

} // namespace
