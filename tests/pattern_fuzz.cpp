// SPDX-License-Identifier: MIT
// libFuzzer target: any bytes through one of lifeseed's readers, or through the content sniffing
// that picks one; which is set when it is built (PATTERN_READER).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "patternreaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    try {
        const pattern p = PATTERN_READER(bytes, "fuzz");
        // Whatever a reader gives must fit the board, cell for cell.
        if (p.width < 0 || p.width > boardwidth || p.height < 0 || p.height > boardheight ||
            p.cells.size() != size_t(p.width) * size_t(p.height))
            abort();
        for (uint8_t cell : p.cells)
            if (cell > 1)
                abort();
    } catch (const patternerror &) {
        // refused, with a message: as it should be for most of what the fuzzer makes
    }
    return 0;
}
