// SPDX-License-Identifier: MIT
// Writes the pattern fuzzers' first inputs: the collection, small pictures of every kind, text in
// the dialects the readers take, in every format, gzipped too, and apgcodes.
//
// usage: patternseeds FOLDER
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "bmpcraft.h"
#include "bmpwrite.h"
#include "patterncheck.h"
#include "picturecraft.h"
#include "pngcraft.h"

namespace
{

pngimage kind(int width, int height, int depth, int colour, bool interlaced)
{
    pngimage image;
    image.width = width;
    image.height = height;
    image.depth = depth;
    image.colour = colour;
    image.interlaced = interlaced;
    const int top = colour == 3 ? 4 : 1 << depth;
    for (int i = 0; i < width * height * channels(colour); i++)
        image.samples.push_back(uint16_t((i * 7919) % top));
    if (colour == 3) {
        image.palette = {0, 0, 0, 255, 255, 255, 90, 90, 90, 200, 10, 10};
        image.trns = {255, 0};
    }
    return image;
}

// Small pictures of every kind the other decoders take, each a few hundred bytes to a few KiB.
std::vector<std::pair<std::string, std::string>> pictures()
{
    std::vector<uint8_t> rgba;
    for (int i = 0; i < 12 * 10; i++)
        rgba.insert(rgba.end(), {uint8_t(i * 37), uint8_t(i * 11), uint8_t(i * 5),
                                 uint8_t(i % 3 ? 255 : i * 2)});
    const auto jpeg = [](int components, auto change) {
        jpegimage j;
        j.width = 12, j.height = 10, j.components = components;
        for (int i = 0; i < 12 * 10 * components; i++)
            j.samples.push_back(uint8_t(i * 29));
        j.quality = 75;
        change(j);
        return encodejpeg(j);
    };
    const auto gif = [](auto change) {
        gifimage g;
        g.width = 14, g.height = 12, g.left = 1, g.top = 2, g.framewidth = 12, g.frameheight = 9;
        for (int i = 0; i < 8 * 3; i++)
            g.palette.push_back(uint8_t(i * 41));
        for (int i = 0; i < 12 * 9; i++)
            g.indices.push_back(uint8_t(i * 5 % 8));
        change(g);
        return encodegif(g);
    };
    const auto tiff = [](int channels, auto change) {
        tiffimage t;
        t.width = 12, t.height = 10, t.channels = channels, t.rowsperstrip = 3;
        for (int i = 0; i < 12 * 10 * channels; i++)
            t.samples.push_back(uint8_t(i * 23));
        change(t);
        if (t.depth == 16)
            for (uint16_t &v : t.samples)
                v = uint16_t(v * 257);
        return encodetiff(t);
    };
    return {
        {"baseline.jpg", jpeg(3, [](jpegimage &) {})},
        {"subsampled.jpg", jpeg(3, [](jpegimage &j) { j.subsampled = true; })},
        {"progressive.jpg", jpeg(3, [](jpegimage &j) { j.progressive = true; })},
        {"grey.jpg", jpeg(1, [](jpegimage &j) { j.app1 = exif(6); })},
        {"exif-big.jpg", jpeg(1, [](jpegimage &j) { j.app1 = exif(7, true); })},
        {"cmyk.jpg", jpeg(4, [](jpegimage &) {})},
        {"ycck.jpg", jpeg(4, [](jpegimage &j) { j.ycck = j.progressive = true; })},
        {"scans.jpg", jpeg(1, [](jpegimage &j) { j.scans = 127; })},
        {"plain.gif", gif([](gifimage &) {})},
        {"interlaced.gif", gif([](gifimage &g) { g.interlaced = true, g.transparent = 2; })},
        {"local.gif", gif([](gifimage &g) { g.local = true; })},
        {"lossless.webp", encodewebp(rgba, 12, 10, true)},
        {"lossy.webp", encodewebp(rgba, 12, 10, false, 80)},
        {"turned.heic", encodeheif(rgba, 12, 10, false, false, 50, 6)},
        {"lossless.heic", encodeheif(rgba, 12, 10, false, true)},
        {"mirrored.avif", encodeheif(rgba, 12, 10, true, false, 50, 2)},
        {"grey.tif", tiff(1, [](tiffimage &t) { t.orientation = 8; })},
        {"rgba.tif", tiff(4, [](tiffimage &t) { t.compression = 5; })},
        {"tiled.tif", tiff(3, [](tiffimage &t) { t.tile = 16, t.depth = 16; })},
        {"big.tif", tiff(2, [](tiffimage &t) { t.bigtiff = true, t.compression = 8; })},
    };
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: patternseeds FOLDER\n");
        return 2;
    }
    std::vector<std::pair<std::string, std::string>> seeds = {
        {"grey.png", encodepng(kind(5, 3, 8, 0, false))},
        {"rgba.png", encodepng(kind(4, 4, 8, 6, false))},
        {"palette.png", encodepng(kind(7, 2, 2, 3, false))},
        {"bits.png", encodepng(kind(9, 3, 1, 0, false))},
        {"grey-alpha-16.png", encodepng(kind(5, 5, 16, 4, true))},
        {"rgb-16.png", encodepng(kind(3, 6, 16, 2, true))},
        {"cr.rle", "#N cr\rx = 3, y = 2, rule = B3/S23\r3o$obo!\r"},
        {"letters.rle", "  #C letters\r\n  x = 4, y = 2\r\n xyAo$b.qo!\n"},
        {"grid.rle", "\xef\xbb\xbfx = 2, y = 2, rule = B3/S23:P320,240\n2o$2o!\n"},
        {"torus.rle", "x = 2, y = 1, rule = b3/s23:T72,48\n2o!\n"},
        {"empty.rle", "x = 0, y = 0, rule =\n!\n"},
        {"mixed.cells", "\xef\xbb\xbf!Name: mixed\r\n .O\r..O\nOOO\r\n!end\n"},
        {"headerless.rle", "#N glider\n#r b3s23\n\nbo$2bo$\r\n3o!\n"},
        {"keys.rle", "x = 0, y = 0, skip = 21, fps = 40, rule = B3S23:T0,0\n3o$bo$$4o!\n"},
        {"rules.rle", "#r 34/34\nx = 3, y = 1, rule = B3/S23\n#R 2/3\n3o\n#r 23/3\n!\n"},
        {"bare.lif", "#P 1 2\n**\n#P\n.*\n#P -4\n*\n#R 34/34\n#N\n"},
        {"acorn.lif", "#Life 1.05\n#D Acorn\n#P\n.*\n...*\n**..***\n"},
        {"mcell.mcl", "#MCell 4.20\n#GAME Generations\n#RULE 345/2/4\n#L .A$AA\n"},
        {"blocks.lif", "#Life 1.05\r\n#D two blocks\r\n#R 23/3\r\n#P -3 -2\r\n**\r\n**\r\n"
                       "#P 2 0\r\n.*\r\n..*\r\n***\r\n"},
        {"cells.lif", "\xef\xbb\xbf#Life 1.06\n#R B3/S23:P320,240\n0 -1\n1 0\r-1 1\n 0 1\n1 1\n"},
        {"glider.mc", "[M2] (golly 3.3)\n#R B3/S23\n$$$$$$$.*$\n..*$***$\n4 0 1 0 2\n"},
        {"tree.mc", macrocell({"OO......O", "O.O", "", "", "", "", "", "", "", "........O"})},
        {"deep.mc", "[M2]\n*\n4 1 0 0 0\n5 2 0 0 0\n6 0 0 0 3\n7 4 0 0 4\n"},
        {"torus.mc", "[M2]\n#R B3/S23:T72,48\n*\n4 1 0 0 0\n"},
        {"block.apg", "xs4_33"},
        {"pentadecathlon.apg", "xp15_4r4z4r4"},
        {"spaceship.apg", "xq4_6frcy01w1zx3"},
    };
    // BMPs: seeds of every depth life reads, RLE, OS/2, and the pictures paint programs write.
    for (const int bits : {1, 4, 8}) {
        bmpimage b;
        b.width = 9, b.height = 5, b.bits = bits, b.os2 = bits == 4;
        for (int i = 0; i < 45; i++)
            b.pixels.push_back(uint8_t(i * 7 % (1 << bits)));
        seeds.push_back({"seed-" + std::to_string(bits) + ".bmp", encodebmp(b)});
    }
    seeds.push_back({"rle8.bmp", craftbmp({40, 8, 4, 8, 1}, soundrle8())});
    seeds.push_back({"rle4.bmp", craftbmp({40, 8, 4, 4, 2}, soundrle4())});
    seeds.push_back({"rgb.bmp", craftbmp({40, 8, 4, 24, 0}, filled({40, 8, 4, 24, 0}, 90))});
    seeds.push_back({"v5.bmp", craftbmp({124, 8, 4, 32, 3}, filled({124, 8, 4, 32, 3}, 200))});
    seeds.push_back({"topdown.bmp", craftbmp({40, 8, -4, 8, 0}, filled({40, 8, 4, 8, 0}, 3))});
    // Every text gzipped, every other one in members of 20 bytes of it.
    const size_t texts = seeds.size();
    for (const auto &p : pictures())
        seeds.push_back(p);
    for (size_t i = 0; i < texts; i++)
        if (seeds[i].first.find(".png") == std::string::npos &&
            seeds[i].first.find(".apg") == std::string::npos)
            seeds.push_back(
                {seeds[i].first + ".gz", gzipped(seeds[i].second, i % 2 ? 20 : std::string::npos)});
    for (const auto &entry : std::filesystem::directory_iterator(SEEDS_DIR)) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".rle" || ext == ".cells") {
            std::ifstream in(entry.path(), std::ios::binary);
            seeds.push_back({entry.path().filename().string(),
                             std::string(std::istreambuf_iterator<char>(in), {})});
        }
    }
    for (const auto &seed : seeds) {
        const std::string path = std::string(argv[1]) + "/" + seed.first;
        FILE *f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(seed.second.data(), 1, seed.second.size(), f) != seed.second.size() ||
            std::fclose(f) != 0) {
            std::perror(path.c_str());
            return 1;
        }
    }
    return 0;
}
