// SPDX-License-Identifier: MIT
// The PNG reader: a picture whose dark pixels are live cells.
#include <algorithm>
#include <vector>

#include <png.h>

#include "pattern.h"

pattern readpng(const std::string &path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        throw patternerror(path + ": " + image.message);
    const std::string why = toolarge(int(std::min<png_uint_32>(image.width, 1 << 20)),
                                     int(std::min<png_uint_32>(image.height, 1 << 20)));
    if (!why.empty()) {
        png_image_free(&image);
        throw patternerror(path + ": " + why);
    }
    image.format = PNG_FORMAT_RGBA; // 8-bit sRGB, whatever the file holds
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr))
        throw patternerror(path + ": " + image.message);

    pattern p;
    p.width = int(image.width);
    p.height = int(image.height);
    p.cells.resize(size_t(p.width) * p.height);
    for (size_t i = 0; i < p.cells.size(); i++) {
        const int64_t r = rgba[4 * i], g = rgba[4 * i + 1], b = rgba[4 * i + 2],
                      a = rgba[4 * i + 3];
        // Rec. 709 luminance in 1/10000ths, composited over white by alpha; live below half.
        const int64_t luminance = 2126 * r + 7152 * g + 722 * b;
        const int64_t over = luminance * a + 10000 * 255 * (255 - a);
        p.cells[i] = 2 * over < int64_t(10000) * 255 * 255;
    }
    return p;
}
