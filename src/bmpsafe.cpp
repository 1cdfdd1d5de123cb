// SPDX-License-Identifier: MIT
// The check a seed passes before Allegro's BMP reader, which trusts its header, may read it.
#include "bmpsafe.h"

#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Walks an RLE stream from where f stands, as the reader decodes it: x and y are where its next
// pixel goes, y counting down from the bottom row. Every write must land inside the picture, and
// the stream must end (end of picture, or an end of line past the top row) before the file does.
static bool rlesound(FILE *f, int64_t width, int64_t height, bool rle4)
{
    int64_t x = 0, y = height - 1;
    for (;;) {
        const int count = getc(f), code = getc(f);
        if (code == EOF)
            return false;
        if (count > 0) { // a run of count pixels
            x += count;
            if (x > width)
                return false;
        } else if (code == 0) { // end of line
            x = 0;
            if (--y < 0)
                return true;
        } else if (code == 1) { // end of picture
            return true;
        } else if (code == 2) { // delta: right and down
            const int dx = getc(f), dy = getc(f);
            if (dy == EOF)
                return false;
            x += dx;
            y -= dy;
            if (x > width || y < 0)
                return false;
        } else { // a literal of code pixels, padded to 16 bits
            x += code;
            if (x > width)
                return false;
            const int bytes = rle4 ? (code + 3) / 4 * 2 : (code + 1) / 2 * 2;
            for (int i = 0; i < bytes; i++)
                if (getc(f) == EOF)
                    return false;
        }
    }
}

static bool sound(FILE *f)
{
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode))
        return false; // without a size, nothing says the file holds its pixels
    const int64_t size = st.st_size;

    unsigned char h[54];
    if (fread(h, 1, 18, f) != 18 || h[0] != 'B' || h[1] != 'M')
        return false;
    const int64_t infosize = le(h + 14, 4);
    if (infosize != 40 && infosize != 12)
        return false;
    const bool os2 = infosize == 12;
    const int64_t headers = 14 + infosize;
    if (fread(h + 18, 1, headers - 18, f) != size_t(headers - 18))
        return false;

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
        return false;

    // The reader takes the palette's length from the offset and reads the pixels straight after it.
    const int64_t offset = le(h + 10, 4), entry = os2 ? 3 : 4;
    if (offset < headers || offset > size || (offset - headers) % entry != 0 ||
        (offset - headers) / entry > 256)
        return false;

    const bool palette = bits == 1 || bits == 4 || bits == 8;
    if (compression == 0 && (palette || bits == 24 || (!os2 && (bits == 16 || bits == 32)))) {
        const int64_t stride = (width * bits + 31) / 32 * 4;
        return size >= offset + height * stride;
    }
    if (!os2 && ((bits == 8 && compression == 1) || (bits == 4 && compression == 2)))
        return fseek(f, long(offset), SEEK_SET) == 0 && rlesound(f, width, height, bits == 4);
    return false; // bit fields, and every other pairing of depth and compression
}

bool bmpsafe(const char *path)
{
    // Opened without blocking, so that a FIFO with no writer is refused rather than waited on.
    const int fd = open(path, O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    FILE *f = fdopen(fd, "rb");
    if (!f) {
        close(fd);
        return false;
    }
    const bool ok = sound(f);
    fclose(f);
    return ok;
}
