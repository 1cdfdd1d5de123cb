// SPDX-License-Identifier: MIT
// Crafting PNG files, sound or hostile, for lifeseed's tests and fuzz seeds, and reading them back.
#include "pngcraft.h"

#include <cstring>
#include <stdexcept>

#include <png.h>
#include <zlib.h>

namespace
{

// libpng requires that its error handler never return. This one saves the message in the caller's
// why and jumps to the setjmp of encodepng or decodepng.
void pngfail(png_structp png, png_const_charp message)
{
    *static_cast<std::string *>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}

void append(png_structp png, png_bytep data, size_t size)
{
    static_cast<std::string *>(png_get_io_ptr(png))->append(reinterpret_cast<char *>(data), size);
}

// A read position in a file held in memory. The string is only referred to, so it must outlive the
// reading; at never passes its size.
struct source {
    const std::string &bytes;
    size_t at = 0;
};

void take(png_structp png, png_bytep out, size_t size)
{
    source *s = static_cast<source *>(png_get_io_ptr(png));
    // Compares with what is left rather than adding to at, which cannot wrap: with 10 bytes and at
    // = 8, a request for 4 exceeds the 2 left. png_error does not return, so the copy is never
    // reached.
    if (size > s->bytes.size() - s->at)
        png_error(png, "the file ends early");
    std::memcpy(out, s->bytes.data() + s->at, size);
    s->at += size;
}

std::string be32(uint32_t v)
{
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

} // namespace

// Samples in a pixel: grey (0) and palette indices (3) have one.
int channels(int colour)
{
    return colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
}

// Packs the samples into rows, then lets libpng write them to a string; a libpng error comes out
// as an exception carrying its message.
std::string encodepng(const pngimage &image)
{
    std::string out, why;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &why, pngfail, nullptr);
    png_infop info = png_create_info_struct(png);
    // Packed rows: each sample at its depth, big-endian, rows whole bytes.
    const int n = channels(image.colour);
    // Rounded up to whole bytes: 10 grey pixels at depth 1 take 2.
    const size_t rowbytes = (size_t(image.width) * n * image.depth + 7) / 8;
    std::vector<uint8_t> pixels(rowbytes * image.height, 0);
    for (int y = 0; y < image.height; y++)
        for (size_t i = 0; i < size_t(image.width) * n; i++) {
            const uint16_t v = image.samples.at(size_t(y) * image.width * n + i);
            uint8_t *row = pixels.data() + rowbytes * y;
            if (image.depth == 16) {
                row[2 * i] = uint8_t(v >> 8);
                row[2 * i + 1] = uint8_t(v);
            } else {
                // The leftmost sample takes the highest bits: at depth 2, sample 5 starts at bit
                // 10, so it is shifted by 8 - 2 - 2 = 4 within byte 1. The OR relies on pixels
                // starting at zero and on v fitting its depth.
                const size_t bit = i * image.depth;
                row[bit / 8] |= uint8_t(v << (8 - image.depth - bit % 8));
            }
        }
    std::vector<png_bytep> rows;
    for (int y = 0; y < image.height; y++)
        rows.push_back(pixels.data() + rowbytes * y);
    std::vector<png_color> palette;
    for (size_t i = 0; i + 2 < image.palette.size(); i += 3)
        palette.push_back({image.palette[i], image.palette[i + 1], image.palette[i + 2]});
    const std::vector<png_byte> alphas(image.trns.begin(), image.trns.end());
    png_color_16 colour{};
    // For grey the first value is the transparent level, for RGB the three are the transparent
    // colour; both are filled in, and libpng uses those that suit the colour type. A palette takes
    // alphas instead.
    if (!image.trns.empty()) {
        colour.gray = image.trns[0];
        colour.red = image.trns[0];
        colour.green = image.trns.size() > 1 ? image.trns[1] : 0;
        colour.blue = image.trns.size() > 2 ? image.trns[2] : 0;
    }
    // Everything with a destructor is made before this point, which a failure jumps back to.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("encodepng: " + why);
    }
    png_set_write_fn(png, &out, append, nullptr);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), image.depth,
                 image.colour, image.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (!image.trns.empty() && image.colour == 3)
        png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
    else if (!image.trns.empty())
        png_set_tRNS(png, info, nullptr, 0, &colour);
    // These are the rows of the whole picture; png_write_png splits them into passes itself when
    // interlaced.
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::string pngsignature()
{
    return std::string("\x89PNG\r\n\x1a\n", 8);
}

// The length counts the data alone, while the CRC covers type and data. An empty chunk is thus 12
// bytes.
std::string pngchunk(const std::string &type, const std::string &data)
{
    const std::string body = type + data;
    const uint32_t crc =
        uint32_t(crc32(0, reinterpret_cast<const Bytef *>(body.data()), uInt(body.size())));
    return be32(uint32_t(data.size())) + body + be32(crc);
}

// Built without libpng, so its checks do not apply and any size or depth can be claimed.
std::string pngheader(uint32_t width, uint32_t height, int depth, int colour, bool interlaced)
{
    return pngchunk("IHDR", be32(width) + be32(height) +
                                std::string{char(depth), char(colour), 0, 0, char(interlaced)});
}

// Returns false on any libpng error. width and height may have been set by then; rgba is filled
// only on success.
bool decodepng(const std::string &bytes, int *width, int *height, std::vector<uint16_t> *rgba)
{
    std::string why;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &why, pngfail, nullptr);
    png_infop info = png_create_info_struct(png);
    source s{bytes};
    std::vector<uint8_t> pixels;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &s, take);
    png_read_info(png, info);
    // Every kind as 16-bit RGBA, gamma untouched.
    png_set_expand(png);
    png_set_expand_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xffff, PNG_FILLER_AFTER);
    // 7 for an interlaced file, else 1. It must be asked for before png_read_update_info, which
    // fixes the row size used below.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    *width = int(png_get_image_width(png, info));
    *height = int(png_get_image_height(png, info));
    const size_t rowbytes = png_get_rowbytes(png, info);
    if (rowbytes != size_t(*width) * 8)
        png_error(png, "not 16-bit RGBA after the transformations");
    pixels.resize(rowbytes * *height);
    // Each pass adds its pixels to those of earlier passes, so every pass gets the same rows.
    // Nothing after the last row is read.
    for (int pass = 0; pass < passes; pass++)
        for (int y = 0; y < *height; y++)
            png_read_row(png, pixels.data() + rowbytes * y, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    rgba->resize(pixels.size() / 2);
    for (size_t i = 0; i < rgba->size(); i++)
        (*rgba)[i] = uint16_t(pixels[2 * i] << 8 | pixels[2 * i + 1]);
    return true;
}

// Lays the pixel over white and tests whether its luminance is below half. The weights add up to
// 10000, and all is scaled by 10000 * full * full to stay in integers. Opaque grey is dark up to
// 32767, and black is dark from alpha 32768.
bool darkpixel(const uint16_t *p)
{
    // 64 bits are needed: the left side can reach about 8.6e13.
    const int64_t full = 65535;
    const int64_t luminance = 2126 * int64_t(p[0]) + 7152 * int64_t(p[1]) + 722 * int64_t(p[2]);
    return 2 * (luminance * p[3] + 10000 * full * (full - p[3])) < 10000 * full * full;
}
