// SPDX-License-Identifier: MIT
// The check a seed passes before Allegro's BMP reader, which trusts its header, may read it.
#include "seedcheck.h"

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

// Little-endian unsigned value of n bytes.
static int64_t le(const unsigned char *p, int n)
{
    int64_t v = 0;
    while (n--)
        v = v << 8 | p[n];
    return v;
}

static int64_t signed32(int64_t v)
{
    return v >= INT64_C(0x80000000) ? v - INT64_C(0x100000000) : v;
}

// Walks an RLE stream from offset, as the reader decodes it: x and y are where its next pixel
// goes, y counting down from the bottom row. Every write must land inside the picture, and the
// stream must end (end of picture, or an end of line past the top row) before the bytes do.
static std::string rlerefusal(const unsigned char *bytes, size_t size, size_t at, int64_t width,
                              int64_t height, bool rle4)
{
    const char *cut = "its RLE stream ends before its picture does";
    const char *outside = "its RLE stream writes outside its picture";
    int64_t x = 0, y = height - 1;
    for (;;) {
        if (size - at < 2)
            return cut;
        const int count = bytes[at], code = bytes[at + 1];
        at += 2;
        if (count > 0) { // a run of count pixels
            x += count;
            if (x > width)
                return outside;
        } else if (code == 0) { // end of line
            x = 0;
            if (--y < 0)
                return "";
        } else if (code == 1) { // end of picture
            return "";
        } else if (code == 2) { // delta: right and down
            if (size - at < 2)
                return cut;
            x += bytes[at];
            y -= bytes[at + 1];
            at += 2;
            if (x > width || y < 0)
                return outside;
        } else { // a literal of code pixels, padded to 16 bits
            x += code;
            if (x > width)
                return outside;
            const size_t literal = rle4 ? (code + 3) / 4 * 2 : (code + 1) / 2 * 2;
            if (size - at < literal)
                return cut;
            at += literal;
        }
    }
}

std::string seedrefusal(const unsigned char *bytes, size_t size)
{
    if (size < 18 || bytes[0] != 'B' || bytes[1] != 'M')
        return "not a BMP file";
    const int64_t infosize = le(bytes + 14, 4);
    if (infosize != 40 && infosize != 12)
        return "an info header of neither 40 (Windows) nor 12 (OS/2) bytes";
    const bool os2 = infosize == 12;
    const int64_t headers = 14 + infosize;
    if (int64_t(size) < headers)
        return "cut short in its headers";
    const unsigned char *h = bytes;

    int64_t width, height, bits, compression = 0;
    if (os2) {
        width = le(h + 18, 2);
        height = le(h + 20, 2);
        bits = le(h + 24, 2);
    } else {
        width = signed32(le(h + 18, 4));
        height = signed32(le(h + 22, 4)); // negative: top-down rows, which the reader gets wrong
        bits = le(h + 28, 2);
        compression = le(h + 30, 4);
    }
    if (width < 1 || width > bmpmaxside || height < 1 || height > bmpmaxside)
        return "a side not from 1 to " + std::to_string(bmpmaxside) + " pixels";

    // The reader takes the palette's length from the offset and reads the pixels straight after it.
    const int64_t offset = le(h + 10, 4), entry = os2 ? 3 : 4;
    if (offset < headers || offset > int64_t(size))
        return "its pixels' offset is outside the file";
    if ((offset - headers) % entry != 0 || (offset - headers) / entry > 256)
        return "its palette is not of 0 to 256 whole entries";

    const bool palette = bits == 1 || bits == 4 || bits == 8;
    if (compression == 0 && (palette || bits == 24 || (!os2 && (bits == 16 || bits == 32)))) {
        const int64_t stride = (width * bits + 31) / 32 * 4;
        if (int64_t(size) < offset + height * stride)
            return "it ends before its pixels do";
        return "";
    }
    if (!os2 && ((bits == 8 && compression == 1) || (bits == 4 && compression == 2)))
        return rlerefusal(bytes, size, size_t(offset), width, height, bits == 4);
    // Bit fields, and every other pairing of depth and compression.
    return "a depth and compression that the reader does not decode soundly";
}

std::string readseed(const char *path, std::vector<unsigned char> &bytes)
{
    bytes.clear();
    const int fd = open(path, O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return strerror(errno);
    struct stat st;
    std::string why;
    if (fstat(fd, &st) != 0)
        why = strerror(errno);
    else if (!S_ISREG(st.st_mode))
        why = "not a regular file"; // without a size, nothing says the file holds its pixels
    else if (uint64_t(st.st_size) > seedmaxbytes)
        why = "larger than any seed";
    // The size is a first guess: a file that grows meanwhile is read on, up to the limit.
    bytes.resize(why.empty() ? size_t(st.st_size) + 1 : 0);
    size_t got = 0;
    while (why.empty()) {
        if (got == bytes.size()) {
            if (got > seedmaxbytes) {
                why = "larger than any seed";
                break;
            }
            bytes.resize(std::min(got * 2, seedmaxbytes + 1));
        }
        const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            why = strerror(errno);
        else if (n == 0)
            break;
        else
            got += size_t(n);
    }
    close(fd);
    // Shrunk in place: a copy to fit would hold the file twice.
    if (why.empty())
        bytes.resize(got);
    else
        std::vector<unsigned char>().swap(bytes);
    return why;
}
