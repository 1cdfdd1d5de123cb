// SPDX-License-Identifier: MIT
// Writing palette BMP files (1, 4 or 8 bits a pixel, Windows or OS/2 headers).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using rgb = std::array<uint8_t, 3>;

struct bmpimage {
    int width = 0;
    int height = 0;
    int bits = 8;                // 1, 4 or 8
    bool os2 = false;            // 12-byte OS/2 info header instead of the 40-byte Windows one
    std::vector<uint8_t> pixels; // width * height palette indices, top row first
    std::vector<rgb> palette;    // padded with black to 2^bits entries; empty: vgapalette()
};

// The standard 16-colour palette: index 0 black, 15 white.
std::vector<rgb> vgapalette();

// The bytes of a BMP file holding image: rows bottom-up, each padded to 4 bytes.
std::string encodebmp(const bmpimage &image);

// Writes image to path; false, with errno set, when the file cannot be written.
bool writebmp(const std::string &path, const bmpimage &image);
