// SPDX-License-Identifier: MIT
// Crafting BMP files field by field, sound or not, for the seed check's tests and the fuzz seeds.
#include "bmpcraft.h"

namespace
{

// Little-endian, the low byte first. A negative value wraps to two's complement, so height -4 in 4
// bytes comes out as fc ff ff ff.
void put(std::string &out, uint64_t v, int n)
{
    for (int i = 0; i < n; i++)
        out += char(v >> 8 * i & 0xff);
}

} // namespace

std::string craftbmp(const bmpfields &f, const std::string &data)
{
    const bool os2 = f.infosize == 12;
    const int entries = f.entries >= 0 ? f.entries : f.bits <= 8 ? 1 << f.bits : 0;
    const int entrysize = os2 ? 3 : 4;
    // Windows at 8 bits gives 14 + 40 + 256 * 4 = 1078. A given offset changes only the header
    // fields; the palette and data stay where they are.
    const int64_t offset =
        f.offset >= 0 ? f.offset : 14 + f.infosize + int64_t(entries) * entrysize;

    std::string out = "BM";
    put(out, offset + data.size(), 4);
    put(out, 0, 4);
    put(out, offset, 4);
    put(out, f.infosize, 4);
    if (os2) {
        put(out, f.width, 2);
        put(out, f.height, 2);
        put(out, 1, 2);
        put(out, f.bits, 2);
    } else {
        put(out, f.width, 4);
        put(out, f.height, 4);
        put(out, 1, 2);
        put(out, f.bits, 2);
        put(out, f.compression, 4);
        put(out, data.size(), 4);
        put(out, 2835, 4);
        put(out, 2835, 4);
        put(out, entries, 4);
        put(out, 0, 4);
        // An infosize below 40, other than 12, still gets all 40 bytes.
        for (uint32_t i = 40; i < f.infosize; i++)
            out += '\0'; // the rest of a longer header
    }
    for (int i = 0; i < entries; i++) {
        const char grey = char(255 - i % 256);
        out.append(3, grey);
        if (!os2)
            out += '\0';
    }
    return out + data;
}

std::string filled(const bmpfields &f, uint8_t v)
{
    const int64_t stride = (f.width * f.bits + 31) / 32 * 4;
    std::string row(size_t(stride), '\0');
    if (f.bits >= 8) {
        row.replace(0, size_t(f.width * f.bits / 8), size_t(f.width * f.bits / 8), char(v));
    } else {
        // The leftmost pixel takes the highest bits, and only the low bits of v count: at 4 bits
        // 0x5a is stored as 0xa.
        const int perbyte = 8 / f.bits, mask = (1 << f.bits) - 1;
        for (int64_t x = 0; x < f.width; x++)
            row[size_t(x / perbyte)] |= char((v & mask) << (8 - f.bits * (x % perbyte + 1)));
    }
    std::string out;
    for (int64_t y = 0; y < f.height; y++)
        out += row;
    return out;
}

std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out += char(v);
    return out;
}

std::string soundrle8()
{
    // From the bottom row: four 9s, then 1 2 3 and a padding byte. On the next row the delta moves
    // 2 right and 1 up, to three 15s; the top row gets six 7s.
    return bytes({4, 9, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 2, 1, 3, 15, 0, 0, 6, 7, 0, 1});
}

std::string soundrle4()
{
    // A run alternates its byte's two nibbles, so 3, 0xf0 gives 15 0 15. The literal's two bytes
    // are already even and take no padding.
    return bytes({4, 0x12, 0, 3, 0x12, 0x30, 0, 0, 0, 2, 2, 1, 3, 0xf0, 0, 0, 6, 0x77, 0, 1});
}

std::string soundrlepixels(bool rle4)
{
    // Pixels the stream never reaches keep the reader's cleared value, 0.
    const std::string top = bytes({7, 7, 7, 7, 7, 7, 0, 0});
    const std::string second =
        rle4 ? bytes({0, 0, 15, 0, 15, 0, 0, 0}) : bytes({0, 0, 15, 15, 15, 0, 0, 0});
    const std::string bottom =
        rle4 ? bytes({1, 2, 1, 2, 1, 2, 3, 0}) : bytes({9, 9, 9, 9, 1, 2, 3, 0});
    return top + second + std::string(8, '\0') + bottom;
}
