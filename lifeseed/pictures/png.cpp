// SPDX-License-Identifier: MIT
// The PNG reader, through libspng: the picture row by row as it inflates, an interlaced one each
// pass's rows as they come.
#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include <spng.h>

#include "rowsink.h"
#include "text.h"

namespace
{

// A picture of up to this many megapixels, its rows streamed as they inflate, an interlaced
// one's passes too. Its image data is as much as 8 bytes a pixel, and unfiltering samples that
// no filter predicts is most of the cost: about 50 ns a pixel, 1.2 s for the largest.
constexpr long megapixels = 24;

uint32_t bigendian(std::string_view s, size_t at)
{
    uint32_t v = 0;
    for (size_t i = 0; i < 4; i++)
        v = v << 8 | uint8_t(s[at + i]);
    return v;
}

// Whether a chunk can change a pixel: the critical ones (IHDR, PLTE, IDAT, IEND, and any other
// that the decoder must refuse) and tRNS. Text, colour profiles and the rest never change a cell,
// and the decoder never sees them, which spares it whatever their lengths claim.
bool imagechunk(std::string_view type)
{
    return (type[0] & 0x20) == 0 || type == "tRNS";
}

// The file as the decoder reads it, from in as it comes: the signature and the image chunks, the
// others passed over as it goes. Each chunk is checked as it is reached: the first is IHDR, as
// every PNG begins, and each lies within the file, up to IEND or the end.
struct imagestream {
    const bytesource &in;
    const std::string &name;
    char head[8] = {}; // the signature, or the chunk header being given
    size_t headat = 0, headlength = 0;
    size_t left = 0;                    // of the chunk's data and CRC being given
    std::string type = "";              // of the chunk being given
    bool first = true;                  // no chunk reached yet
    bool ended = false;                 // IEND reached, or the file's end
    std::exception_ptr error = nullptr; // what the reading threw, for parsepng to throw again
};

// Reads the next chunk's header into s.head, passing over those that are not image chunks; false
// at the file's end, or past IEND.
bool nextchunk(imagestream &s)
{
    while (!s.ended) {
        const size_t n = s.in(s.head, 8);
        if (n == 0 && !s.first) {
            s.ended = true;
            return false;
        }
        if (s.first && n == 8 && std::string_view(s.head + 4, 4) != "IHDR")
            throw patternerror(s.name + ": a PNG that does not begin with an IHDR chunk");
        if (n < 8)
            throw patternerror(s.name + ": the file ends inside a chunk's header");
        s.first = false;
        const uint32_t length = bigendian(std::string_view(s.head, 8), 0);
        s.type.assign(s.head + 4, 4);
        s.ended = s.type == "IEND";
        s.left = size_t(length) + 4;
        if (imagechunk(s.type)) {
            s.headat = 0, s.headlength = 8;
            return true;
        }
        // Passed over in blocks, never held.
        char skipped[4096];
        while (s.left > 0) {
            const size_t want = std::min(s.left, sizeof skipped);
            if (s.in(skipped, want) < want)
                throw patternerror(s.name + ": its " + excerpt(s.type) + " chunk claims " +
                                   std::to_string(length) + " bytes, more than the file holds");
            s.left -= want;
        }
    }
    return false;
}

// Gives length bytes of the image chunks into to, or fewer at their end.
size_t giveimage(imagestream &s, char *to, size_t length)
{
    size_t given = 0;
    while (given < length) {
        if (s.headat < s.headlength) {
            const size_t n = std::min(length - given, s.headlength - s.headat);
            std::copy_n(s.head + s.headat, n, to + given);
            s.headat += n, given += n;
        } else if (s.left > 0) {
            const size_t want = std::min(length - given, s.left);
            const size_t n = s.in(to + given, want);
            if (n < want)
                throw patternerror(s.name + ": its " + excerpt(s.type) + " chunk claims " +
                                   std::to_string(bigendian(std::string_view(s.head, 8), 0)) +
                                   " bytes, more than the file holds");
            s.left -= n, given += n;
        } else if (!nextchunk(s))
            break;
    }
    return given;
}

int readimage(spng_ctx *, void *user, void *out, size_t length)
{
    imagestream &s = *static_cast<imagestream *>(user);
    try {
        return giveimage(s, static_cast<char *>(out), length) == length ? 0 : SPNG_IO_EOF;
    } catch (...) {
        // Nothing is thrown through libspng: parsepng throws it again when libspng gives up.
        s.error = std::current_exception();
        return SPNG_IO_ERROR;
    }
}

// A row of RGBA pixels, 8 or 16 bits a sample, as luminance, at its pixels from first, every step.
void rowluminance(const uint8_t *rgba, int first, int step, int width, double *row)
{
    for (int x = first; x < width; x += step)
        row[x] = luminance8(rgba[4 * x], rgba[4 * x + 1], rgba[4 * x + 2], rgba[4 * x + 3]);
}

void rowluminance(const uint16_t *rgba, int first, int step, int width, double *row)
{
    for (int x = first; x < width; x += step)
        row[x] = luminance(rgba[4 * x], rgba[4 * x + 1], rgba[4 * x + 2], rgba[4 * x + 3]);
}

// Decodes the rows into p, as RGBA of the sample type: each row added as it comes, an interlaced
// one's passes as parts of their rows.
template <typename sample>
void decoderows(spng_ctx *ctx, const spng_ihdr &ihdr, rowsink &p,
                const std::function<int(int)> &check)
{
    // Interlaced rows come in seven passes, each row of a pass given its pixels where they fall
    // in the whole row, every eighth, fourth or second from its first: each is added as a part
    // of its row as it comes, so that no pass is held.
    const int passes[7][2] = {{0, 8}, {4, 8}, {0, 4}, {2, 4}, {0, 2}, {1, 2}, {0, 1}};
    const bool interlaced = ihdr.interlace_method != 0;
    const size_t rowsize = size_t(ihdr.width) * 4;
    std::vector<sample> rgba(rowsize);
    std::vector<double> row(ihdr.width);
    for (;;) {
        // The last row's answer is 0, not SPNG_EOI, when Adam7's last passes are empty (a
        // picture one pixel tall): the end shows in the next row's info, which no row follows.
        spng_row_info info;
        if (check(spng_get_row_info(ctx, &info)) == SPNG_EOI)
            break;
        const int e = check(spng_decode_row(ctx, rgba.data(), rowsize * sizeof(sample)));
        if (!interlaced) {
            rowluminance(rgba.data(), 0, 1, int(ihdr.width), row.data());
            addrow(p, row.data());
        } else {
            const int *pass = passes[info.pass];
            std::fill(row.begin(), row.end(), 0.0);
            rowluminance(rgba.data(), pass[0], pass[1], int(ihdr.width), row.data());
            addrowpart(p, row.data(), int(info.row_num));
        }
        if (e == SPNG_EOI)
            break;
    }
}

} // namespace

void pngheader(std::string_view head, const std::string &name)
{
    // The signature, then IHDR's length and type, its width, height, depth, colour type,
    // compression, filter and interlace method.
    if (head.size() < 29 || head.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
        head.compare(12, 4, "IHDR") != 0)
        return;
    picturelimit(bigendian(head, 16), bigendian(head, 20), megapixels,
                 head[28] != 0 ? "an interlaced PNG" : "a PNG", name);
}

pattern parsepng(const bytesource &in, const std::string &name, const pictureoptions &options)
{
    imagestream stream{in, name};
    if (in(stream.head, 8) < 8 || std::string_view(stream.head, 8) != "\x89PNG\r\n\x1a\n")
        throw patternerror(name + ": not a PNG");
    stream.headlength = 8;
    const std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(0), spng_ctx_free);
    const auto check = [&](int e) {
        if (stream.error)
            std::rethrow_exception(stream.error);
        if (e != 0 && e != SPNG_EOI)
            throw patternerror(name + ": unreadable PNG: " + spng_strerror(e));
        return e;
    };
    if (!ctx)
        check(SPNG_EMEM);
    check(spng_set_png_stream(ctx.get(), readimage, &stream));
    spng_ihdr ihdr;
    check(spng_get_ihdr(ctx.get(), &ihdr));
    picturelimit(ihdr.width, ihdr.height, megapixels,
                 ihdr.interlace_method != 0 ? "an interlaced PNG" : "a PNG", name);
    rowsink p = startpicture(ihdr.width, ihdr.height, 1, options, name);
    picturerows(p, int(ihdr.width), int(ihdr.height));

    // A picture of 8 bits a sample or fewer as 8-bit RGBA, one of 16 as 16-bit RGBA, so that it
    // keeps all its precision; gamma and colour profiles are not applied: the samples are taken
    // as they are stored. Decoding stops after the last row: image data that goes on past it is
    // never inflated.
    const bool sixteen = ihdr.bit_depth == 16;
    check(spng_decode_image(ctx.get(), nullptr, 0, sixteen ? SPNG_FMT_RGBA16 : SPNG_FMT_RGBA8,
                            SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE));
    if (sixteen)
        decoderows<uint16_t>(ctx.get(), ihdr, p, check);
    else
        decoderows<uint8_t>(ctx.get(), ihdr, p, check);
    // The chunks past the last row are checked as the rest were, passed over, not inflated.
    char rest[4096];
    while (giveimage(stream, rest, sizeof rest) == sizeof rest) {
    }
    return picturecells(p);
}

pattern parsepng(const std::string &bytes, const std::string &name, const pictureoptions &options)
{
    return parsepng(memorysource(bytes), name, options);
}
