// SPDX-License-Identifier: MIT
// The WebP reader, through libwebp: a still picture, lossy or lossless, decoded whole with its
// alpha.
#include <vector>

#include <webp/decode.h>

#include "rowsink.h"
#include "text.h"

namespace
{

// Decoded whole, 4 bytes a pixel (and a lossless one's 4 more inside the decoder), up to this
// many megapixels.
constexpr long heldpixels = 24;

// A lossy picture scaled by libwebp as it decodes is scaled to this many pixels a cell each way,
// which lifeseed then averages: libwebp scales the chroma planes on their own, without the
// smoothing of its whole decode, and a pixel a cell would differ by up to 9% of white from the
// whole decode averaged; at 4 x 4 a cell, by as little as JPEG's own scaled decoding does.
constexpr int scaledcells = 4;

const char *status(VP8StatusCode s)
{
    switch (s) {
    case VP8_STATUS_OUT_OF_MEMORY:
        return "out of memory";
    case VP8_STATUS_INVALID_PARAM:
        return "invalid parameter";
    case VP8_STATUS_BITSTREAM_ERROR:
        return "corrupt data";
    case VP8_STATUS_UNSUPPORTED_FEATURE:
        return "a feature libwebp does not support";
    case VP8_STATUS_NOT_ENOUGH_DATA:
        return "the file ends too soon";
    default:
        return "decoding failed";
    }
}

} // namespace

void webpheader(std::string_view head, const std::string &name)
{
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(reinterpret_cast<const uint8_t *>(head.data()), head.size(), &features) !=
        VP8_STATUS_OK)
        return;
    if (features.has_animation)
        throw patternerror(name + ": an animated WebP; lifeseed reads still ones");
    picturelimit(features.width, features.height, heldpixels, "a WebP", name);
}

pattern parsewebp(const std::string &bytes, const std::string &name, const pictureoptions &options)
{
    const auto data = reinterpret_cast<const uint8_t *>(bytes.data());
    const auto check = [&](VP8StatusCode s) {
        if (s != VP8_STATUS_OK)
            throw patternerror(name + ": unreadable WebP: " + status(s));
    };
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        throw patternerror(name + ": unreadable WebP: libwebp is not the version built for");
    check(WebPGetFeatures(data, bytes.size(), &config.input));
    if (config.input.has_animation)
        throw patternerror(name + ": an animated WebP; lifeseed reads still ones");
    const int width = config.input.width, height = config.input.height;
    picturelimit(width, height, heldpixels, "a WebP", name);
    rowsink p = startpicture(width, height, 1, options, name);

    // A lossy picture of no alpha that is to shrink is scaled by libwebp as it decodes, each
    // pixel of its output a cell, an area's mean as lifeseed's own is: it then holds a few rows,
    // not the picture. With alpha it is not, as libwebp averages colour and alpha apart, and the
    // colour of a pixel that is clear counts as much as that of one that is not; nor is a
    // lossless one, which libwebp holds whole whatever it is asked.
    const long sw = long(scaledcells) * p.outwidth, sh = long(scaledcells) * p.outheight;
    const bool scaled =
        config.input.format == 1 && !config.input.has_alpha && sw < width && sh < height;
    const int w = scaled ? int(sw) : width, h = scaled ? int(sh) : height;
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    config.output.colorspace = MODE_RGBA; // not premultiplied
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = rgba.data();
    config.output.u.RGBA.stride = w * 4;
    config.output.u.RGBA.size = rgba.size();
    if (scaled) {
        config.options.use_scaling = 1;
        config.options.scaled_width = w;
        config.options.scaled_height = h;
    }
    check(WebPDecode(data, bytes.size(), &config));

    picturerows(p, w, h);
    std::vector<double> row(static_cast<size_t>(w));
    for (int y = 0; y < h; y++) {
        const uint8_t *s = &rgba[size_t(y) * w * 4];
        for (int x = 0; x < w; x++, s += 4)
            row[size_t(x)] = luminance8(s[0], s[1], s[2], s[3]);
        addrow(p, row.data());
    }
    return picturecells(p);
}
