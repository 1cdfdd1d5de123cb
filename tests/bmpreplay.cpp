// SPDX-License-Identifier: MIT
// Hands BMP files to the library's reader as life does, each only if the seed check passes it.
//
// Under valgrind, it shows whether the reader stays within its memory on every accepted file.
// usage: bmpreplay FILE-OR-FOLDER...; status 1 when an accepted file does not load.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include <allegro.h>

#include "inputfiles.h"
#include "seedcheck.h"
#include "seedload.h"

int main(int argc, char **argv)
{
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
        fprintf(stderr, "bmpreplay: cannot start Allegro\n");
        return 2;
    }
    set_color_depth(8); // the depth life's screen mode gives every loaded picture
    set_color_conversion(COLORCONV_TOTAL);

    const std::vector<std::string> files = inputfiles(argc, argv);

    int accepted = 0, failed = 0;
    for (const std::string &file : files) {
        std::vector<unsigned char> bytes;
        if (!readseed(file.c_str(), bytes).empty() ||
            !seedrefusal(bytes.data(), bytes.size()).empty())
            continue;
        accepted++;
        BITMAP *picture = loadseed(bytes.data(), bytes.size());
        if (!picture) {
            fprintf(stderr, "bmpreplay: %s: accepted, but the reader did not load it\n",
                    file.c_str());
            failed++;
            continue;
        }
        destroy_bitmap(picture);
    }
    printf("bmpreplay: %d files, %d accepted and read, %d of them not loaded\n", int(files.size()),
           accepted, failed);
    return failed ? 1 : 0;
}
