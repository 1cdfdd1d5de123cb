// SPDX-License-Identifier: MIT
// Allegro's BMP reader over a seed's bytes in memory, the bytes the seed check has passed.
#pragma once

#include <stddef.h>

struct BITMAP; // the library's bitmap, as <allegro.h> defines it

// The picture that load_bitmap("life.bmp", NULL) would make of a file holding these bytes: the
// same reader (load_bmp_pf), over a memory PACKFILE, with no palette asked for. Null when the
// reader refuses them. The bytes must outlive the call only.
BITMAP *loadseed(const unsigned char *bytes, size_t size);
