// SPDX-License-Identifier: MIT
// libFuzzer target: any bytes as a seed, through the check and then the library's reader.
//
// Our code runs under ASan and UBSan; the library is not instrumented, so the inputs the check
// accepts are replayed under valgrind afterwards (tests/fuzz.sh).
#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <allegro.h>

#include "seedcheck.h"
#include "seedload.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        abort();
    set_color_depth(8);
    set_color_conversion(COLORCONV_TOTAL);
    return 0;
}

// Sides from a header the check has passed, to keep each run small: pictures beyond a few million
// pixels are checked but not read, for their size alone costs time and no new path.
static bool small(const uint8_t *data)
{
    // Past the check, each side is at most 16384, so its two low bytes hold it.
    const bool os2 = data[14] == 12;
    const uint32_t w = data[18] | data[19] << 8;
    const uint32_t h = os2 ? data[20] | data[21] << 8 : data[22] | data[23] << 8;
    return w * h <= (1u << 22);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (seedrefusal(data, size).empty() && small(data)) {
        BITMAP *picture = loadseed(data, size);
        if (!picture)
            abort(); // the check passed a file that the reader refuses: they disagree
        destroy_bitmap(picture);
    }
    return 0;
}
