// SPDX-License-Identifier: MIT
// Writing palette BMP files (1, 4 or 8 bits a pixel, Windows or OS/2 headers).
#include "bmpwrite.h"

#include <cstdio>

namespace
{

// Builds a whole BMP in memory, then writes it to disk in one go. encodebmp works out every size
// from the image's dimensions and depth before it appends anything, so that the header fields
// agree with the palette and rows that follow them in file order. Numbers go out low byte first,
// whatever the machine's own byte order.
void put16(std::string &out, uint32_t v)
{
    out += char(v & 0xff);
    out += char(v >> 8 & 0xff);
}

void put32(std::string &out, uint32_t v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

} // namespace

std::vector<rgb> vgapalette()
{
    return {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
            {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
            {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
            {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
}

std::string encodebmp(const bmpimage &image)
{
    const uint32_t entries = 1u << image.bits;
    const uint32_t entrysize = image.os2 ? 3 : 4;
    const uint32_t infosize = image.os2 ? 12 : 40;
    // Bits rounded up to whole 32-bit words, in bytes: 10 pixels at 4 bits are 40 bits, so 71 / 32
    // * 4 = 8.
    const uint32_t stride = (uint32_t(image.width) * image.bits + 31) / 32 * 4;
    const uint32_t offset = 14 + infosize + entries * entrysize;
    const uint32_t datasize = stride * image.height;

    std::string out;
    out += "BM";
    put32(out, offset + datasize);
    put32(out, 0);
    put32(out, offset);
    put32(out, infosize);
    if (image.os2) {
        put16(out, image.width);
        put16(out, image.height);
        put16(out, 1);
        put16(out, image.bits);
    } else {
        put32(out, image.width);
        put32(out, image.height);
        put16(out, 1);
        put16(out, image.bits);
        put32(out, 0); // uncompressed
        put32(out, datasize);
        put32(out, 2835); // 72 dpi
        put32(out, 2835);
        put32(out, entries);
        put32(out, 0);
    }

    std::vector<rgb> palette = image.palette.empty() ? vgapalette() : image.palette;
    // Also cuts a longer palette, keeping offset true: at 1 bit the default one leaves black and
    // dark blue.
    palette.resize(entries, rgb{0, 0, 0});
    for (const rgb &c : palette) {
        out += char(c[2]); // stored blue, green, red
        out += char(c[1]);
        out += char(c[0]);
        if (!image.os2)
            out += '\0';
    }

    const int perbyte = 8 / image.bits;
    for (int y = image.height - 1; y >= 0; y--) {
        std::string row(stride, '\0');
        for (int x = 0; x < image.width; x++) {
            const uint8_t v = image.pixels[size_t(y) * image.width + x] & (entries - 1);
            // The leftmost pixel takes the highest bits: at 1 bit, x = 10 lands in byte 1 with
            // shift 8 - 3 = 5.
            const int shift = 8 - image.bits * (x % perbyte + 1);
            row[x / perbyte] = char(uint8_t(row[x / perbyte]) | v << shift);
        }
        out += row;
    }
    return out;
}

bool writebmp(const std::string &path, const bmpimage &image)
{
    const std::string bytes = encodebmp(image);
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a short write; it also reports
    // buffered bytes that fail to go out.
    return std::fclose(f) == 0 && written;
}
