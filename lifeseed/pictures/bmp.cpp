// SPDX-License-Identifier: MIT
// The BMP reader: a seed as life reads it, palette index 0 live, once life's own check passes it;
// else a picture by luminance, as the other decoders make one, for the BMPs that paint programs
// write and life does not read.
#include <stdio.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "rowsink.h"
#include "seedcheck.h"
#include "text.h"

namespace
{

// A picture of these many megapixels at most, streamed row by row from the bytes, as GIF's; an
// RLE picture's indices are held whole, a byte a pixel, up to the other.
constexpr long streamedpixels = 100, heldpixels = 24;

struct colour {
    uint8_t r = 0, g = 0, b = 0;
};

struct header {
    int64_t infosize = 0, width = 0, height = 0, bits = 0, compression = 0, offset = 0;
    bool os2 = false, topdown = false;
    uint32_t masks[4] = {}; // red, green, blue and alpha, for bit fields
    std::vector<colour> palette;
};

int64_t le(const std::string &b, size_t at, int n)
{
    int64_t v = 0;
    while (n--)
        v = v << 8 | uint8_t(b[at + size_t(n)]);
    return v;
}

// Reads what any BMP's headers say, bounded by the bytes; why not, when they cannot be read.
std::string readheader(const std::string &b, header *h)
{
    if (b.size() < 18)
        return "cut short in its headers";
    h->infosize = le(b, 14, 4);
    const int64_t info = h->infosize;
    if (info != 12 && info != 40 && info != 52 && info != 56 && info != 108 && info != 124)
        return "an info header of " + std::to_string(info) + " bytes, of no kind lifeseed reads";
    h->os2 = info == 12;
    if (int64_t(b.size()) < 14 + info)
        return "cut short in its headers";
    if (h->os2) {
        h->width = le(b, 18, 2);
        h->height = le(b, 20, 2);
        h->bits = le(b, 24, 2);
    } else {
        h->width = int32_t(uint32_t(le(b, 18, 4)));
        h->height = int32_t(uint32_t(le(b, 22, 4)));
        h->bits = le(b, 28, 2);
        h->compression = le(b, 30, 4);
    }
    h->topdown = h->height < 0;
    h->height = h->topdown ? -h->height : h->height;
    h->offset = le(b, 10, 4);
    if (h->width < 1 || h->height < 1 || h->width > 65535 || h->height > 65535)
        return "a picture of " + std::to_string(h->width) + " x " + std::to_string(h->height) +
               " pixels; lifeseed reads pictures of 1 to 65535 pixels a side";
    const int64_t bits = h->bits, c = h->compression;
    const bool fields = c == 3 || c == 6;
    if (!((c == 0 &&
           (bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32)) ||
          (c == 1 && bits == 8) || (c == 2 && bits == 4) || (fields && (bits == 16 || bits == 32))))
        return std::to_string(bits) + " bits a pixel with compression " + std::to_string(c) +
               ", which lifeseed does not read";
    if ((c == 1 || c == 2) && h->topdown)
        return "top-down rows in RLE, which no BMP may have";
    size_t at = size_t(14 + info);
    if (fields) {
        const int count = c == 6 ? 4 : 3;
        const size_t from = info >= 52 ? 54 : at; // in the header, or just after it
        if (b.size() < from + 4 * size_t(count))
            return "cut short in its bit fields";
        for (int i = 0; i < count; i++)
            h->masks[i] = uint32_t(le(b, from + 4 * size_t(i), 4));
        if (info >= 56)
            h->masks[3] = uint32_t(le(b, 66, 4));
        if (info < 52)
            at += 4 * size_t(count);
    } else if (bits == 16) {
        h->masks[0] = 0x7c00, h->masks[1] = 0x03e0, h->masks[2] = 0x001f; // 5 bits each
    } else if (bits > 8) {
        h->masks[0] = 0xff0000, h->masks[1] = 0xff00, h->masks[2] = 0xff;
    }
    if (h->offset < int64_t(at) || h->offset > int64_t(b.size()))
        return "its pixels' offset is outside the file";
    if (bits <= 8) {
        // The palette lies between the headers and the pixels: as many entries as the header
        // says, or the depth allows, that the gap holds.
        const int64_t entry = h->os2 ? 3 : 4;
        int64_t count = info >= 40 ? le(b, 46, 4) : 0;
        if (count == 0 || count > (1 << bits))
            count = 1 << bits;
        count = std::min(count, (h->offset - int64_t(at)) / entry);
        for (int64_t i = 0; i < count; i++) {
            const size_t e = at + size_t(i * entry);
            h->palette.push_back(colour{uint8_t(b[e + 2]), uint8_t(b[e + 1]), uint8_t(b[e])});
        }
    }
    if (c == 0 || fields) {
        const int64_t stride = (h->width * bits + 31) / 32 * 4;
        if (int64_t(b.size()) - h->offset < stride * h->height)
            return "it ends before its pixels do";
    }
    return "";
}

// The indices of an RLE picture, top row first; pixels the stream never reaches are 0, as life's
// reader leaves them. Every write is bounded by the picture and every read by the bytes.
std::vector<uint8_t> unrle(const std::string &b, const header &h)
{
    const int64_t width = h.width, height = h.height;
    std::vector<uint8_t> pixels(size_t(width * height), 0);
    const bool rle4 = h.compression == 2;
    int64_t x = 0, y = height - 1;
    const auto put = [&](int v) {
        if (x < width && y >= 0)
            pixels[size_t(y * width + x)] = uint8_t(v);
        x++;
    };
    for (size_t at = size_t(h.offset); at + 2 <= b.size() && y >= 0;) {
        const int count = uint8_t(b[at]), code = uint8_t(b[at + 1]);
        at += 2;
        if (count > 0) {
            for (int i = 0; i < count && x < width; i++)
                put(rle4 ? (i % 2 ? code & 15 : code >> 4) : code);
        } else if (code == 0) {
            x = 0;
            y--;
        } else if (code == 1) {
            break;
        } else if (code == 2) {
            if (at + 2 > b.size())
                break;
            x += uint8_t(b[at]);
            y -= uint8_t(b[at + 1]);
            at += 2;
        } else {
            const size_t literal = rle4 ? (size_t(code) + 3) / 4 * 2 : (size_t(code) + 1) / 2 * 2;
            for (int i = 0; i < code && at + size_t(rle4 ? i / 2 : i) < b.size(); i++) {
                const int v = uint8_t(b[at + size_t(rle4 ? i / 2 : i)]);
                put(rle4 ? (i % 2 ? v & 15 : v >> 4) : v);
            }
            at += literal;
        }
    }
    return pixels;
}

// The index of pixel x of an uncompressed row of at most 8 bits a pixel.
int indexat(const uint8_t *row, int64_t x, int64_t bits)
{
    const int64_t bit = x * bits;
    return row[bit / 8] >> (8 - bits - bit % 8) & ((1 << bits) - 1);
}

// A sample under mask, scaled to 16 bits; full when the mask is empty.
uint32_t sample(uint32_t pixel, uint32_t mask)
{
    if (mask == 0)
        return 65535;
    const int shift = __builtin_ctz(mask);
    const uint64_t top = mask >> shift;
    return uint32_t(uint64_t((pixel & mask) >> shift) * 65535 / top);
}

// The pattern of a picture, by luminance, as any decoder's.
pattern picture(const std::string &b, const header &h, const std::string &name,
                const pictureoptions &options)
{
    const bool rle = h.compression == 1 || h.compression == 2;
    picturelimit(h.width, h.height, rle ? heldpixels : streamedpixels, "a BMP", name);
    rowsink p = startpicture(h.width, h.height, 1, options, name);
    picturerows(p, int(h.width), int(h.height));
    std::vector<double> palette(256, luminance8(0, 0, 0, 255)); // indices past it are black
    for (size_t i = 0; i < h.palette.size(); i++)
        palette[i] = luminance8(h.palette[i].r, h.palette[i].g, h.palette[i].b, 255);
    const std::vector<uint8_t> held = rle ? unrle(b, h) : std::vector<uint8_t>();
    const int64_t stride = (h.width * h.bits + 31) / 32 * 4;
    const bool alpha = h.compression == 6 || (h.compression == 3 && h.infosize >= 56);
    std::vector<double> row(size_t(h.width));
    for (int64_t r = 0; r < h.height; r++) {
        const int64_t y = h.topdown || rle ? r : h.height - 1 - r; // rle is held top row first
        const uint8_t *from =
            rle ? nullptr : reinterpret_cast<const uint8_t *>(b.data()) + h.offset + r * stride;
        for (int64_t x = 0; x < h.width; x++) {
            if (rle) {
                row[size_t(x)] = palette[held[size_t(r * h.width + x)]];
            } else if (h.bits <= 8) {
                row[size_t(x)] = palette[size_t(indexat(from, x, h.bits))];
            } else {
                const int bytes = int(h.bits / 8);
                uint32_t v = 0;
                for (int k = bytes - 1; k >= 0; k--)
                    v = v << 8 | from[x * bytes + k];
                row[size_t(x)] =
                    luminance(sample(v, h.masks[0]), sample(v, h.masks[1]), sample(v, h.masks[2]),
                              alpha ? sample(v, h.masks[3]) : 65535);
            }
        }
        addrowpart(p, row.data(), int(y));
    }
    return picturecells(p);
}

} // namespace

pattern parsebmp(const std::string &bytes, const std::string &name, const pictureoptions &options)
{
    const std::string refusal =
        seedrefusal(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
    header h;
    const std::string unreadable = readheader(bytes, &h);
    if (!refusal.empty()) {
        // What paint programs write by default, and life does not read, is a picture.
        const bool painted =
            h.infosize >= 52 || h.compression == 3 || h.compression == 6 || h.topdown;
        if (!painted || !unreadable.empty())
            throw patternerror(name +
                               ": a BMP that life refuses: " + (painted ? unreadable : refusal));
        fprintf(stderr,
                "lifeseed: %s: life itself would not read this BMP (%s); read as a picture, by "
                "luminance\n",
                name.c_str(), refusal.c_str());
        return picture(bytes, h, name, options);
    }
    if (!unreadable.empty()) // the check passes less than this reader
        throw patternerror(name + ": " + unreadable);
    if (h.bits > 8 || options.given)
        return picture(bytes, h, name, options);

    // A seed, as life reads it: index 0 live.
    if (h.width > boardwidth || h.height > boardheight)
        throw patternerror(name + ": a seed of " + std::to_string(h.width) + " x " +
                           std::to_string(h.height) + " cells, larger than the " +
                           std::to_string(boardwidth) + " x " + std::to_string(boardheight) +
                           " board: life would show only its top-left " +
                           std::to_string(boardwidth) + " x " + std::to_string(boardheight) +
                           " and use the rest as a fixed border");
    pattern p = blankthatfits(h.width, h.height, name);
    p.seed = true;
    const bool rle = h.compression == 1 || h.compression == 2;
    const std::vector<uint8_t> held = rle ? unrle(bytes, h) : std::vector<uint8_t>();
    const int64_t stride = (h.width * h.bits + 31) / 32 * 4;
    for (int64_t y = 0; y < h.height; y++) {
        const uint8_t *from = reinterpret_cast<const uint8_t *>(bytes.data()) + h.offset +
                              (h.height - 1 - y) * stride;
        for (int64_t x = 0; x < h.width; x++) {
            const int v = rle ? held[size_t(y * h.width + x)] : indexat(from, x, h.bits);
            p.cells[size_t(y * h.width + x)] = v == live;
        }
    }
    if (!h.palette.empty()) {
        const colour c = h.palette[0];
        if (luminance8(c.r, c.g, c.b, 255) * 2 >= lumwhite)
            fprintf(
                stderr,
                "lifeseed: %s: its palette makes index 0 light, and life takes index 0 as live, "
                "so its light pixels are live; a picture modifier (such as :threshold) reads it "
                "by colour instead\n",
                name.c_str());
    }
    return p;
}
