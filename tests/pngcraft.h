// SPDX-License-Identifier: MIT
// Crafting PNG files, sound or hostile, for lifeseed's tests and fuzz seeds, and reading them back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct pngimage {
    int width = 1;
    int height = 1;
    int depth = 8;  // bits a sample: 1, 2, 4, 8 or 16
    int colour = 6; // PNG colour type: 0 grey, 2 RGB, 3 palette, 4 grey+alpha, 6 RGBA
    bool interlaced = false;
    std::vector<uint16_t> samples; // width * height * channels, top row first, each < 2^depth
    std::vector<uint8_t> palette;  // RGB triples, for colour type 3
    std::vector<uint16_t> trns;    // tRNS: an alpha for each palette entry, or the one transparent
                                   // grey (one value) or RGB (three) of types 0 and 2
};

// The samples of each pixel for a colour type: 1, 3, 1, 2 or 4.
int channels(int colour);

// A PNG file holding image, as libpng writes it.
std::string encodepng(const pngimage &image);

// A chunk: its length, type, data and CRC.
std::string pngchunk(const std::string &type, const std::string &data);

// The 8-byte PNG signature.
std::string pngsignature();

// An IHDR chunk.
std::string pngheader(uint32_t width, uint32_t height, int depth, int colour, bool interlaced);

// 16-bit RGBA samples of a PNG, as libpng's own reader expands them; false when it refuses.
bool decodepng(const std::string &png, int *width, int *height, std::vector<uint16_t> *rgba);

// Whether a 16-bit RGBA pixel is live, as lifeseed's reader says it is: luminance (Rec. 709),
// composited over white by alpha, below half.
bool darkpixel(const uint16_t *rgba);
