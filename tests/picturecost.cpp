// SPDX-License-Identifier: MIT
// Writes the pictures that cost lifeseed the most to read, at and past each decoder's limits,
// to measure it on (/usr/bin/time -v lifeseed FILE:fit): a 64-megapixel photograph, headers that
// claim 65500 x 65500, a GIF screen of that size around one pixel, progressive JPEGs of a hundred
// and of thousands of scans, the largest GIF, WebP, PNG, HEIC, AVIF and TIFF each decoder takes,
// files cut short and files with garbage after them.
//
// usage: picturecost FOLDER
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <zlib.h>

#include "picturecraft.h"
#include "pngcraft.h"

namespace
{

bool save(const std::string &path, const std::string &bytes)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    const bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (!f || std::fclose(f) != 0 || !ok) {
        std::perror(path.c_str());
        return false;
    }
    std::printf("%-28s %10zu bytes\n", path.substr(path.rfind('/') + 1).c_str(), bytes.size());
    return true;
}

// A photograph's worth of detail: smooth light, edges and grain.
uint8_t scene(int x, int y, int width, int height, std::mt19937 &random)
{
    const int light = 255 * x / width / 2 + 255 * y / height / 3;
    const int edge = ((x / 97) + (y / 61)) % 3 == 0 ? 60 : 0;
    return uint8_t(std::min(255, light + edge + int(random() % 24)));
}

jpegimage photograph(int width, int height, int components, std::mt19937 &random)
{
    jpegimage j;
    j.width = width, j.height = height, j.components = components;
    j.samples.reserve(size_t(width) * height * components);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            for (int c = 0; c < components; c++)
                j.samples.push_back(scene(x + 31 * c, y, width, height, random));
    j.quality = 90;
    return j;
}

// The file with its last scan, from its SOS to the EOI, given again and again: each copy
// refines what the last did, which libjpeg warns of and reads on.
std::string repeatscans(const std::string &jpeg, int copies)
{
    const size_t last = jpeg.rfind("\xff\xda"), end = jpeg.size() - 2;
    std::string out = jpeg.substr(0, end);
    for (int i = 0; i < copies; i++)
        out += jpeg.substr(last, end - last);
    return out + "\xff\xd9";
}

// A PNG of width x height pixels at depth bits a sample of colour type colour, its rows
// compressed as they are made, each under the Paeth filter, the costliest to undo, and of bytes
// that it cannot predict (a pseudo-random 8 KiB run again and again, so that zlib still packs it).
std::string flatpng(uint32_t width, uint32_t height, int depth, int colour, bool interlaced)
{
    const int n = channels(colour);
    const size_t rowbytes = (size_t(width) * n * depth + 7) / 8;
    // The rows, or an interlaced picture's seven passes of rows, each led by its filter byte.
    std::vector<size_t> rows;
    const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                              {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    for (int pass = interlaced ? 0 : 6; pass < 7; pass++) {
        const int *p = passes[pass];
        const uint32_t w = interlaced ? (width - p[0] + p[2] - 1) / p[2] : width;
        const uint32_t h = interlaced ? (height - p[1] + p[3] - 1) / p[3] : height;
        for (uint32_t y = 0; w > 0 && y < h; y++)
            rows.push_back((size_t(w) * n * depth + 7) / 8 + 1);
    }
    z_stream z{};
    deflateInit(&z, 6);
    std::string idat, row(rowbytes + 1, 0);
    uint32_t random = 2;
    for (size_t i = 1; i < row.size(); i++)
        row[i] = char(i <= 8192 ? (random = random * 1103515245 + 12345) >> 24 : row[i - 8192]);
    row[0] = 4;
    std::vector<char> buffer(1 << 20);
    for (size_t r = 0; r <= rows.size(); r++) {
        z.next_in = reinterpret_cast<Bytef *>(row.data());
        z.avail_in = r < rows.size() ? uInt(rows[r]) : 0;
        do {
            z.next_out = reinterpret_cast<Bytef *>(buffer.data());
            z.avail_out = uInt(buffer.size());
            deflate(&z, r < rows.size() ? Z_NO_FLUSH : Z_FINISH);
            idat.append(buffer.data(), buffer.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return pngsignature() + pngheader(width, height, depth, colour, interlaced) +
           pngchunk("IDAT", idat) + pngchunk("IEND", "");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: picturecost FOLDER\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::mt19937 random(64);
    bool ok = true;

    // A phone's 64-megapixel photograph, and the worst a baseline JPEG can be: 100 megapixels.
    jpegimage photo = photograph(9800, 6531, 3, random);
    photo.subsampled = true;
    const std::string photo64 = encodejpeg(photo);
    ok = ok && save(dir + "/photo-64mp.jpg", photo64);
    ok = ok && save(dir + "/photo-64mp-cut.jpg", photo64.substr(0, photo64.size() / 2));
    ok = ok && save(dir + "/photo-64mp-garbage.jpg", photo64 + std::string(40 << 20, '\x5a'));
    photo = photograph(10000, 10000, 1, random);
    ok = ok && save(dir + "/baseline-100mp.jpg", encodejpeg(photo));
    ok = ok && save(dir + "/claims-65500.jpg", jpegclaiming(photo64, "\xff\xc0", 65500, 65500));
    // Grain at quality 100: as much entropy-coded data as 64 MiB holds.
    jpegimage dense = photograph(3300, 3300, 3, random);
    for (uint8_t &s : dense.samples)
        s = uint8_t(random());
    dense.quality = 100;
    ok = ok && save(dir + "/dense.jpg", encodejpeg(dense));

    // Progressive: 24 megapixels, in libjpeg's 10 scans and in 100, and thousands of scans.
    photo = photograph(6000, 4000, 3, random);
    photo.progressive = true;
    ok = ok && save(dir + "/progressive-24mp.jpg", encodejpeg(photo));
    photo.scans = 100;
    const std::string hundred = encodejpeg(photo);
    ok = ok && save(dir + "/progressive-100-scans.jpg", hundred);
    photo.scans = 101;
    ok = ok && save(dir + "/progressive-5000-scans.jpg", repeatscans(encodejpeg(photo), 4900));
    ok = ok && save(dir + "/progressive-claims-65500.jpg",
                    jpegclaiming(hundred, "\xff\xc2", 65500, 65500));

    // GIF: a screen of 65535 x 65535 around one pixel, and the largest screens and frames.
    gifimage g;
    g.width = g.height = 65535;
    g.palette = {0, 0, 0, 255, 255, 255};
    g.indices = {0};
    ok = ok && save(dir + "/gif-screen-65535.gif", encodegif(g));
    g.width = g.height = 10000;
    ok = ok && save(dir + "/gif-screen-100mp.gif", encodegif(g));
    g.framewidth = g.frameheight = 10000;
    g.indices.assign(size_t(10000) * 10000, 0);
    for (size_t i = 0; i < g.indices.size(); i += 7)
        g.indices[i] = 1;
    const std::string frame = encodegif(g);
    ok = ok && save(dir + "/gif-frame-100mp.gif", frame);
    ok = ok && save(dir + "/gif-frame-100mp-cut.gif", frame.substr(0, frame.size() / 2));
    g.width = g.height = g.framewidth = g.frameheight = 4898;
    g.indices.resize(size_t(4898) * 4898);
    g.interlaced = true;
    ok = ok && save(dir + "/gif-interlaced-24mp.gif", encodegif(g));

    // WebP: 24 megapixels, lossless and lossy.
    std::vector<uint8_t> rgba;
    rgba.reserve(size_t(6000) * 4000 * 4);
    for (int y = 0; y < 4000; y++)
        for (int x = 0; x < 6000; x++) {
            const uint8_t v = scene(x, y, 6000, 4000, random);
            rgba.insert(rgba.end(),
                        {v, uint8_t(v / 2), uint8_t(255 - v), uint8_t(x % 5 ? 255 : v)});
        }
    const std::string lossless = encodewebp(rgba, 6000, 4000, true);
    ok = ok && save(dir + "/webp-lossless-24mp.webp", lossless);
    ok = ok && save(dir + "/webp-lossless-24mp-cut.webp", lossless.substr(0, lossless.size() / 2));
    ok = ok && save(dir + "/webp-lossy-24mp.webp", encodewebp(rgba, 6000, 4000, false, 90));

    // HEIC and AVIF: 24 megapixels with alpha, each one image (libheif's encoder writes no grid
    // of tiles, as phones do; a grid's tiles are decoded one at a time into the same whole).
    ok = ok && save(dir + "/heic-24mp.heic", encodeheif(rgba, 6000, 4000, false, false, 90));
    const std::string heic = encodeheif(rgba, 6000, 4000, false, false, 50, 6);
    ok = ok && save(dir + "/heic-24mp-turned.heic", heic);
    ok = ok && save(dir + "/heic-24mp-cut.heic", heic.substr(0, heic.size() / 2));
    ok = ok && save(dir + "/avif-24mp.avif", encodeheif(rgba, 6000, 4000, true, false, 60));

    // TIFF: 24 megapixels of 8-bit RGBA in one strip (the band held whole), and of 16-bit RGB in
    // LZW tiles of 256, the costliest to undo per pixel.
    tiffimage t;
    t.width = 6000, t.height = 4000, t.channels = 4, t.rowsperstrip = 4000;
    t.samples.assign(rgba.begin(), rgba.end());
    ok = ok && save(dir + "/tiff-24mp-one-strip.tif", encodetiff(t));
    t.rowsperstrip = 0, t.compression = 8;
    ok = ok && save(dir + "/tiff-24mp-deflate.tif", encodetiff(t));
    tiffimage tiles;
    tiles.width = 6000, tiles.height = 4000, tiles.channels = 3, tiles.depth = 16;
    tiles.tile = 256, tiles.compression = 5;
    tiles.samples.reserve(size_t(6000) * 4000 * 3);
    for (size_t i = 0; i < rgba.size(); i += 4)
        for (int c = 0; c < 3; c++)
            tiles.samples.push_back(uint16_t(rgba[i + size_t(c)] * 257 + random() % 256));
    ok = ok && save(dir + "/tiff-24mp-lzw-tiles-16bit.tif", encodetiff(tiles));

    // PNG: 24 megapixels at 16-bit RGBA, interlaced or not.
    ok = ok && save(dir + "/png-24mp-rgba16.png", flatpng(6000, 4000, 16, 6, false));
    ok = ok && save(dir + "/png-interlaced-24mp-rgba16.png", flatpng(6000, 4000, 16, 6, true));
    return ok ? 0 : 1;
}
