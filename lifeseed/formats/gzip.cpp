// SPDX-License-Identifier: MIT
// gzip data decompressed through zlib, within the same cap as any input.
#include <zlib.h>

#include "formats.h"
#include "input.h"

std::string gunzip(const std::string &bytes, const std::string &name)
{
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) // gzip's wrapper only
        throw patternerror(name + ": cannot start zlib: out of memory");
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.data()));
    z.avail_in = uInt(bytes.size()); // maxinput at most
    std::string out, why;
    unsigned char chunk[1 << 16];
    for (;;) {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        const int rc = inflate(&z, Z_NO_FLUSH);
        const size_t made = sizeof chunk - z.avail_out;
        if (out.size() + made > maxinput) {
            why = "decompresses to more than " + mebibytes(maxinput) + ", too large for a pattern";
            break;
        }
        out.append(reinterpret_cast<const char *>(chunk), made);
        if (rc == Z_STREAM_END) {
            // Files joined by cat are one gzip file of several members; whatever else follows
            // is ignored, as zlib's own file reader does.
            if (z.avail_in >= 2 && z.next_in[0] == 0x1f && z.next_in[1] == 0x8b &&
                inflateReset(&z) == Z_OK)
                continue;
            break;
        }
        if (rc == Z_BUF_ERROR) { // no progress with room to write: the input is used up
            why = "the gzip data ends early";
            break;
        }
        if (rc != Z_OK) {
            why = std::string("gzip data: ") + (z.msg ? z.msg : "cannot be decompressed");
            break;
        }
    }
    inflateEnd(&z);
    if (!why.empty())
        throw patternerror(name + ": " + why);
    return out;
}
