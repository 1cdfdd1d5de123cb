// SPDX-License-Identifier: MIT
// The GIF reader, through giflib: the first frame on the logical screen, row by row, the screen
// around it and its transparent pixels white.
#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

#include <gif_lib.h>

#include "rowsink.h"
#include "text.h"

namespace
{

// A screen streams row by row, up to this many megapixels; an interlaced frame, whose rows come
// in four passes, is held whole, a byte a pixel, up to the other.
constexpr long streamedpixels = 100, heldpixels = 24;

struct source {
    const bytesource &in;
    std::exception_ptr error; // what reading threw, for parsegif to throw again
};

int readbytes(GifFileType *gif, GifByteType *out, int length)
{
    source &s = *static_cast<source *>(gif->UserData);
    try {
        return length > 0 ? int(s.in(reinterpret_cast<char *>(out), size_t(length))) : 0;
    } catch (...) {
        // Nothing is thrown through giflib: it sees a short read and gives up.
        s.error = std::current_exception();
        return 0;
    }
}

struct closer {
    void operator()(GifFileType *gif) const
    {
        int error;
        DGifCloseFile(gif, &error);
    }
};

using gifptr = std::unique_ptr<GifFileType, closer>;

[[noreturn]] void fail(int e, const std::string &name)
{
    throw patternerror(
        name + ": unreadable GIF: " + (GifErrorString(e) ? GifErrorString(e) : "unknown error"));
}

// The records up to the first image: extensions and their sub-blocks, each read once. The
// transparent colour of the last graphic control block among them, or -1. Its block is 4 bytes,
// and ImageMagick reads the flags and index of a longer one where they stand in it, as here.
int readextensions(GifFileType *gif, const std::string &name)
{
    int transparent = -1;
    for (GifRecordType record = UNDEFINED_RECORD_TYPE; record != IMAGE_DESC_RECORD_TYPE;) {
        if (DGifGetRecordType(gif, &record) == GIF_ERROR)
            fail(gif->Error, name);
        if (record == TERMINATE_RECORD_TYPE)
            throw patternerror(name + ": a GIF of no image");
        if (record != EXTENSION_RECORD_TYPE)
            continue;
        int code;
        GifByteType *block;
        if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
            fail(gif->Error, name);
        if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
            transparent = block[1] & 0x01 ? block[4] : -1;
        while (block)
            if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
                fail(gif->Error, name);
    }
    return transparent;
}

// Each colour's luminance; indices past the table are black, the transparent one white.
void colourluminance(const ColorMapObject &colours, int transparent, double palette[256])
{
    for (int i = 0; i < 256; i++) {
        const GifColorType *c = i < colours.ColorCount ? &colours.Colors[i] : nullptr;
        palette[i] = i == transparent ? lumwhite
                     : c              ? luminance8(c->Red, c->Green, c->Blue, 255)
                                      : luminance8(0, 0, 0, 255);
    }
}

// An interlaced frame's rows, of which the first rows fall on the screen: its passes of every
// eighth row from 0, every eighth from 4, every fourth from 2, every second from 1, each read
// once; only the rows that fall on the screen are kept.
std::vector<GifPixelType> readinterlaced(GifFileType *gif, long rows, const std::string &name)
{
    const GifImageDesc &frame = gif->Image;
    const int passes[4][2] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
    std::vector<GifPixelType> held(size_t(rows) * frame.Width), line(size_t(frame.Width));
    for (const auto &pass : passes)
        for (long y = pass[0]; y < frame.Height; y += pass[1]) {
            GifPixelType *to = y < rows ? &held[size_t(y) * frame.Width] : line.data();
            if (DGifGetLine(gif, to, frame.Width) == GIF_ERROR)
                fail(gif->Error, name);
        }
    return held;
}

// The screen's rows into p, the frame's where it falls on them, white around it.
void screenrows(GifFileType *gif, rowsink &p, const double palette[256], const std::string &name)
{
    const GifImageDesc &frame = gif->Image;
    const long width = gif->SWidth, height = gif->SHeight;
    const long top = frame.Top, left = frame.Left;
    const long rows = std::max(0L, std::min<long>(frame.Height, height - top));
    const long columns = std::max(0L, std::min<long>(frame.Width, width - left));
    std::vector<GifPixelType> line(size_t(frame.Width));
    std::vector<GifPixelType> held;
    if (frame.Interlace && rows > 0 && columns > 0)
        held = readinterlaced(gif, rows, name);
    picturerows(p, int(width), int(height));
    std::vector<double> row(static_cast<size_t>(width));
    for (long y = 0; y < height; y++) {
        if (y < top || y >= top + rows || columns == 0) {
            addplainrow(p, lumwhite);
            continue;
        }
        const GifPixelType *pixels = line.data();
        if (frame.Interlace)
            pixels = &held[size_t(y - top) * frame.Width];
        else if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR)
            fail(gif->Error, name);
        std::fill(row.begin(), row.end(), lumwhite);
        for (long x = 0; x < columns; x++)
            row[size_t(left + x)] = palette[pixels[x]];
        addrow(p, row.data());
    }
}

pattern readgif(source &in, const std::string &name, const pictureoptions &options)
{
    int error = 0;
    const gifptr gif(DGifOpen(&in, readbytes, &error));
    if (!gif)
        fail(error, name);
    picturelimit(gif->SWidth, gif->SHeight, streamedpixels, "a GIF screen", name);
    rowsink p = startpicture(gif->SWidth, gif->SHeight, 1, options, name);
    const int transparent = readextensions(gif.get(), name);
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR)
        fail(gif->Error, name);
    const GifImageDesc &frame = gif->Image;
    const ColorMapObject *colours = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!colours)
        throw patternerror(name + ": a GIF whose first frame has no colour table");
    picturelimit(frame.Width, frame.Height, frame.Interlace ? heldpixels : streamedpixels,
                 frame.Interlace ? "an interlaced GIF frame" : "a GIF frame", name);
    double palette[256];
    colourluminance(*colours, transparent, palette);
    screenrows(gif.get(), p, palette, name);
    // The rest of the file, past the rows the screen shows, is never read.
    return picturecells(p);
}

} // namespace

void gifheader(std::string_view head, const std::string &name)
{
    // The signature, then the screen's width and height, little-endian.
    if (head.size() < 10 ||
        (head.compare(0, 6, "GIF87a") != 0 && head.compare(0, 6, "GIF89a") != 0))
        return;
    const auto le16 = [&](size_t at) {
        return long(uint8_t(head[at])) | long(uint8_t(head[at + 1])) << 8;
    };
    picturelimit(le16(6), le16(8), streamedpixels, "a GIF screen", name);
}

pattern parsegif(const std::string &bytes, const std::string &name, const pictureoptions &options)
{
    return parsegif(memorysource(bytes), name, options);
}

pattern parsegif(const bytesource &bytes, const std::string &name, const pictureoptions &options)
{
    source in{bytes, nullptr};
    try {
        return readgif(in, name, options);
    } catch (const patternerror &) {
        if (in.error)
            std::rethrow_exception(in.error);
        throw;
    }
}
