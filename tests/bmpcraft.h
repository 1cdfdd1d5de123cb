// SPDX-License-Identifier: MIT
// Crafting BMP files field by field, sound or not, for the seed check's tests and the fuzz seeds.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

struct bmpfields {
    uint32_t infosize = 40; // 40 Windows, 12 OS/2, or anything else
    int64_t width = 8;      // written as 32 bits (OS/2: 16)
    int64_t height = 4;
    int bits = 8;
    uint32_t compression = 0; // 1 RLE8, 2 RLE4, 3 bit fields
    int entries = -1;         // palette entries; -1: 2^bits up to 8 bits, else none
    int64_t offset = -1;      // pixel offset; -1: right after the palette
};

// Headers, a grey palette, then data verbatim.
std::string craftbmp(const bmpfields &f, const std::string &data);

// Bytes of a row-padded uncompressed picture, every pixel value v.
std::string filled(const bmpfields &f, uint8_t v);

// Bytes from a list of values 0 to 255, for RLE streams.
std::string bytes(std::initializer_list<int> values);

// Sound RLE streams for an 8 x 4 picture: a run, a literal with its padding, ends of line, a delta
// and the end of the picture. They decode, top row first, to soundrlepixels(rle4).
std::string soundrle8();
std::string soundrle4();
std::string soundrlepixels(bool rle4);
