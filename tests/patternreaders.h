// SPDX-License-Identifier: MIT
// Every one of lifeseed's readers in one shape, bytes and a name to a pattern: what the fuzz
// targets are built on and what the replay hands each file to.
#pragma once

#include <cstdlib>
#include <string>

#include <zlib.h>

#include "formats.h"
#include "input.h"
#include "orient.h"
#include "readpattern.h"
#include "step.h"

// An apgcode as the command line gives it, the bytes its characters, checked by evolution. With
// a thousandth of the work bound: the fuzzers' instrumentation makes the stepper some 60 times
// slower, and every input must stay within their time limit.
inline pattern readapgcode(const std::string &bytes, const std::string &)
{
    return apgcodepattern(bytes, evolvework / 1000);
}

// Any pattern text read as the content sniffing reads it, after a first byte that says how many
// generations on (0 to 63) to take it: evolve's cells must be those of the same pattern stepped
// on a bounded board with room around it that no cell reaches, cell for cell. With a thousandth
// of the work bound, as the apgcodes.
inline pattern readevolved(const std::string &bytes, const std::string &name)
{
    if (bytes.empty())
        return parsepattern(bytes, name);
    const long n = uint8_t(bytes[0]) % 64, margin = n + 2;
    const pattern p = parsepattern(bytes.substr(1), name);
    long left, top;
    const pattern q = evolve(p, n, name, &left, &top, evolvework / 1000);
    pattern board;
    board.width = int(p.width + 2 * margin);
    board.height = int(p.height + 2 * margin);
    board.cells.assign(size_t(board.width) * size_t(board.height), 0);
    for (int y = 0; y < p.height; y++)
        for (int x = 0; x < p.width; x++)
            board.cells[size_t(y + margin) * size_t(board.width) + size_t(x + margin)] =
                p.cells[size_t(y) * size_t(p.width) + size_t(x)];
    universeptr u = boundedboard(board);
    long spent = 0;
    for (long g = 0; g < n; g++)
        if (!stepuniverse(*u, &spent, evolvework).empty())
            abort();
    long count = 0;
    for (uint8_t cell : q.cells)
        count += cell;
    const pattern seen = window(*u, margin + left, margin + top, q.width, q.height);
    if (population(*u) != count || seen.cells != q.cells)
        abort();
    return p;
}

// gzip data decompressed, which must stay within the cap, then read as whatever it holds.
inline pattern readgzip(const std::string &bytes, const std::string &name)
{
    const std::string text = gunzip(bytes, name);
    if (text.size() > maxinput)
        abort();
    return parsepattern(text, name);
}

// A picture fitted to the board and dithered, so that pictures of any size are decoded whole and
// every step from their pixels to cells is taken.
inline pictureoptions fitted()
{
    pictureoptions options;
    options.given = options.fit = true;
    options.dither = pictureoptions::diffusion;
    return options;
}

// The bytes with the CRC after each chunk that they hold whole made right, so that what the
// fuzzer changes in a PNG's header and image data reaches the decoder, not its CRC check alone.
inline std::string withcrcs(std::string png)
{
    for (size_t at = 8; at <= png.size() && png.size() - at >= 12;) {
        const size_t length = size_t(uint8_t(png[at])) << 24 | size_t(uint8_t(png[at + 1])) << 16 |
                              size_t(uint8_t(png[at + 2])) << 8 | uint8_t(png[at + 3]);
        if (length > png.size() - at - 12)
            break;
        const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(&png[at + 4]), uInt(4 + length));
        for (int i = 0; i < 4; i++)
            png[at + 8 + length + size_t(i)] = char(crc >> (24 - 8 * i));
        at += 12 + length;
    }
    return png;
}

inline pattern readpng(const std::string &bytes, const std::string &name)
{
    return parsepng(withcrcs(bytes), name, fitted());
}

inline pattern readjpeg(const std::string &bytes, const std::string &name)
{
    return parsejpeg(bytes, name, fitted());
}

// A JPEG as readpattern reads one from a file, from a source as it comes, its headers first;
// one of several scans goes on to be read whole.
inline pattern readjpegstream(const std::string &bytes, const std::string &name)
{
    return parsejpeg(memorysource(bytes), name, fitted());
}

inline pattern readgif(const std::string &bytes, const std::string &name)
{
    return parsegif(bytes, name, fitted());
}

inline pattern readwebp(const std::string &bytes, const std::string &name)
{
    return parsewebp(bytes, name, fitted());
}

inline pattern readheif(const std::string &bytes, const std::string &name)
{
    return parseheif(bytes, name, fitted());
}

inline pattern readtiff(const std::string &bytes, const std::string &name)
{
    return parsetiff(bytes, name, fitted());
}

// A BMP read both ways: as life reads it, when it does, then as a picture, fitted.
inline pattern readbmp(const std::string &bytes, const std::string &name)
{
    try {
        parsebmp(bytes, name, pictureoptions());
    } catch (const patternerror &) {
    }
    return parsebmp(bytes, name, fitted());
}

using reader = pattern (*)(const std::string &, const std::string &);

const reader everyreader[] = {
    parserle,    parseplaintext, parselife105, parselife106,   parsemacrocell, readgzip,
    readapgcode, readpng,        readjpeg,     readjpegstream, readgif,        readwebp,
    readheif,    readtiff,       readbmp,      parsepattern,   readevolved};
