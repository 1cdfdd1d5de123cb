// SPDX-License-Identifier: MIT
// The TIFF reader, through libtiff: the first image, a band of strips or tiles at a time as
// RGBA, turned upright as its Orientation tag says.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <tiffio.h>

#include "input.h"
#include "rowsink.h"
#include "text.h"

namespace
{

// A band of rows is decoded at a time, as many as a strip or a row of tiles holds, so that each
// is decoded once (libtiff decodes a strip from its start for any of its rows), 4 bytes a pixel,
// with libtiff's own buffer of the strip or tile beside it; a picture stored as one strip is then
// held whole. Up to this many megapixels, and no buffer of libtiff's larger than maxalloc, which
// refuses a strip of more than 64 MiB (24 megapixels of RGBA in one strip took 197 MB at peak).
constexpr long heldpixels = 24;
constexpr tmsize_t maxalloc = 64L << 20;

struct source {
    const std::string &bytes;
    toff_t at = 0;
    std::string message; // libtiff's first error
};

tmsize_t readbytes(thandle_t user, void *out, tmsize_t length)
{
    source &s = *static_cast<source *>(user);
    if (length < 0 || s.at >= s.bytes.size())
        return 0;
    const size_t n = std::min(size_t(length), size_t(s.bytes.size() - s.at));
    std::memcpy(out, s.bytes.data() + s.at, n);
    s.at += n;
    return tmsize_t(n);
}

tmsize_t writebytes(thandle_t, void *, tmsize_t)
{
    return 0;
}

toff_t seekbytes(thandle_t user, toff_t offset, int whence)
{
    source &s = *static_cast<source *>(user);
    const toff_t from = whence == SEEK_CUR ? s.at : whence == SEEK_END ? s.bytes.size() : 0;
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END)
        return toff_t(-1);
    s.at = from + offset; // past the end a read gives nothing
    return s.at;
}

int closebytes(thandle_t)
{
    return 0;
}

toff_t sizebytes(thandle_t user)
{
    return static_cast<source *>(user)->bytes.size();
}

// libtiff's errors, of which the first says why; its warnings, of tags it does not know and the
// like, are not shown, as no viewer shows them.
int error(TIFF *, void *user, const char *, const char *format, va_list args)
{
    source &s = *static_cast<source *>(user);
    if (s.message.empty()) {
        char message[512];
        std::vsnprintf(message, sizeof message, format, args);
        s.message = message;
    }
    return 1;
}

int warning(TIFF *, void *, const char *, const char *, va_list)
{
    return 1;
}

// TIFFRGBAImageBegin's state, ended once it has begun.
struct rgbaimage {
    TIFFRGBAImage image{};
    bool begun = false;
    ~rgbaimage()
    {
        if (begun)
            TIFFRGBAImageEnd(&image);
    }
};

} // namespace

pattern parsetiff(const std::string &bytes, const std::string &name, const pictureoptions &options)
{
    source in{bytes, 0, {}};
    const auto fail = [&](const std::string &why) {
        throw patternerror(name + ": unreadable TIFF: " + (in.message.empty() ? why : in.message));
    };
    const std::unique_ptr<TIFFOpenOptions, releasewith<TIFFOpenOptionsFree>> opening(
        TIFFOpenOptionsAlloc());
    if (!opening)
        fail("out of memory");
    TIFFOpenOptionsSetErrorHandlerExtR(opening.get(), error, &in);
    TIFFOpenOptionsSetWarningHandlerExtR(opening.get(), warning, &in);
    TIFFOpenOptionsSetMaxSingleMemAlloc(opening.get(), maxalloc);
    // "m": read, never mapped into memory.
    const std::unique_ptr<TIFF, releasewith<TIFFClose>> tif(
        TIFFClientOpenExt(name.c_str(), "rm", &in, readbytes, writebytes, seekbytes, closebytes,
                          sizebytes, nullptr, nullptr, opening.get()));
    if (!tif)
        fail("not a TIFF that libtiff opens");
    uint32_t width = 0, height = 0;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    if (!TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height))
        fail("no width or height");
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ORIENTATION, &orientation);
    picturelimit(width, height, heldpixels, "a TIFF", name);
    // Orientation (274) is what EXIF's came from, of the same eight values.
    rowsink p = startpicture(width, height, orientation, options, name);

    char why[1024] = "";
    if (!TIFFRGBAImageOK(tif.get(), why))
        throw patternerror(name + ": a TIFF that lifeseed cannot read: " + why);
    rgbaimage rgba;
    if (!TIFFRGBAImageBegin(&rgba.image, tif.get(), 1, why))
        fail(why);
    rgba.begun = true;
    // Its rows as stored, top first; p turns them upright.
    rgba.image.req_orientation = rgba.image.orientation;
    // libtiff hands colour premultiplied by its alpha, an unassociated alpha's multiplied in, but
    // grey as it is stored: premultiplied only where its alpha is associated.
    const bool grey = rgba.image.photometric == PHOTOMETRIC_MINISBLACK ||
                      rgba.image.photometric == PHOTOMETRIC_MINISWHITE;
    const bool premultiplied = rgba.image.alpha == EXTRASAMPLE_ASSOCALPHA ||
                               (rgba.image.alpha == EXTRASAMPLE_UNASSALPHA && !grey);

    const bool tiled = TIFFIsTiled(tif.get());
    uint32_t band = height;
    if (tiled)
        TIFFGetField(tif.get(), TIFFTAG_TILELENGTH, &band);
    else
        TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ROWSPERSTRIP, &band);
    band = std::max<uint32_t>(1, std::min(band, height));
    const tmsize_t chunk = tiled ? TIFFTileSize(tif.get()) : TIFFStripSize(tif.get());
    if (chunk > maxalloc)
        throw patternerror(name + ": a TIFF in " + (tiled ? "tiles" : "strips") + " of " +
                           std::to_string(chunk) + " bytes; lifeseed decodes ones of at most " +
                           mebibytes(maxalloc));
    std::vector<uint32_t> raster(size_t(width) * band);
    picturerows(p, int(width), int(height));
    std::vector<double> row(width);
    for (uint32_t y = 0; y < height; y += band) {
        const uint32_t n = std::min(band, height - y);
        rgba.image.row_offset = int(y);
        if (!TIFFRGBAImageGet(&rgba.image, raster.data(), width, n))
            fail("its image data is damaged");
        for (uint32_t k = 0; k < n; k++) {
            const uint32_t *s = &raster[size_t(k) * width];
            for (uint32_t x = 0; x < width; x++) {
                const uint32_t r = TIFFGetR(s[x]), g = TIFFGetG(s[x]), b = TIFFGetB(s[x]);
                row[x] = premultiplied ? luminance8premultiplied(r, g, b, TIFFGetA(s[x]))
                                       : luminance8(r, g, b, TIFFGetA(s[x]));
            }
            addrow(p, row.data());
        }
    }
    return picturecells(p);
}
