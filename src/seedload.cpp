// SPDX-License-Identifier: MIT
// Allegro's BMP reader over a seed's bytes in memory, the bytes the seed check has passed.
#include "seedload.h"

#include <string.h>

#include <allegro.h>

namespace
{

// at never passes size, so size - at cannot wrap below zero. A byte given back is held apart in
// pushedback, without moving at, and counts as the next byte to be read.
struct reading {
    const unsigned char *bytes;
    size_t size, at;
    int pushedback; // a byte given back by ungetc, or EOF
};

reading &of(void *userdata)
{
    return *static_cast<reading *>(userdata);
}

int closeit(void *)
{
    return 0;
}

int getbyte(void *userdata)
{
    reading &r = of(userdata);
    if (r.pushedback != EOF) {
        const int c = r.pushedback;
        r.pushedback = EOF;
        return c;
    }
    return r.at < r.size ? r.bytes[r.at++] : EOF;
}

int ungetbyte(int c, void *userdata)
{
    // The mask keeps the held byte within 0 to 255, so that it is never taken for EOF, which here
    // means that nothing is held.
    of(userdata).pushedback = c & 0xff;
    return c;
}

long readbytes(void *p, long n, void *userdata)
{
    reading &r = of(userdata);
    unsigned char *to = static_cast<unsigned char *>(p);
    long got = 0;
    if (n > 0 && r.pushedback != EOF) {
        to[got++] = static_cast<unsigned char>(getbyte(userdata));
    }
    const size_t left = r.size - r.at, want = n > got ? size_t(n - got) : 0;
    const size_t take = want < left ? want : left;
    memcpy(to + got, r.bytes + r.at, take);
    r.at += take;
    return got + long(take);
}

int putbyte(int, void *)
{
    return EOF; // read only
}

long writebytes(const void *, long, void *)
{
    return 0;
}

// Forward from where the reading stands, as pack_fseek seeks.
int seekforward(void *userdata, int offset)
{
    reading &r = of(userdata);
    if (offset < 0)
        return -1;
    // A byte given back is the first one skipped: with at 10 and one held, an offset of 4 drops it
    // and moves at to 13.
    if (offset > 0 && r.pushedback != EOF) {
        r.pushedback = EOF;
        offset--;
    }
    // Measured against what is left, since a sum could overflow; a seek too far leaves the reading
    // at its end.
    if (size_t(offset) > r.size - r.at) {
        r.at = r.size;
        return -1;
    }
    r.at += size_t(offset);
    return 0;
}

int atend(void *userdata)
{
    const reading &r = of(userdata);
    return r.pushedback == EOF && r.at >= r.size;
}

int noerror(void *)
{
    return 0;
}

const PACKFILE_VTABLE inmemory = {closeit,    getbyte,     ungetbyte, readbytes, putbyte,
                                  writebytes, seekforward, atend,     noerror};

} // namespace

BITMAP *loadseed(const unsigned char *bytes, size_t size)
{
    // r lives in this call's frame and f works through its address, so f is closed before the
    // return.
    reading r = {bytes, size, 0, EOF};
    PACKFILE *f = pack_fopen_vtable(&inmemory, &r);
    if (!f)
        return nullptr;
    BITMAP *picture = load_bmp_pf(f, nullptr);
    pack_fclose(f);
    return picture;
}
