// SPDX-License-Identifier: MIT
// Writes the pattern fuzzers' first inputs: the collection, small PNGs of every kind, and text in
// the dialects the readers take.
//
// usage: patternseeds FOLDER
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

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
        {"letters.rle", "  #C letters\r\n  x = 4, y = 2\r\n xyAo$b.Bo!\n"},
        {"grid.rle", "\xef\xbb\xbfx = 2, y = 2, rule = B3/S23:P320,240\n2o$2o!\n"},
        {"torus.rle", "x = 2, y = 1, rule = b3/s23:T72,48\n2o!\n"},
        {"empty.rle", "x = 0, y = 0, rule =\n!\n"},
        {"mixed.cells", "\xef\xbb\xbf!Name: mixed\r\n .O\r..O\nOOO\r\n!end\n"},
    };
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
