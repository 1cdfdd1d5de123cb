// SPDX-License-Identifier: MIT
// life: Conway's Game of Life, full screen, seeded from life.bmp, until a key is pressed.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>

#include "bmpsafe.h"
#include "rule.h"

// Start-up failures get one line on stderr and status 1; a missing seed stays silent.
static int fail(const char *what, const char *why)
{
    fprintf(stderr, "life: %s: %s\n", what, why);
    return 1;
}

int main()
{
    constexpr int width = 320;
    constexpr int height = 240;

    // On X, a display that cannot be opened fails here with an empty allegro_error.
    if (install_allegro(SYSTEM_AUTODETECT, &errno, atexit) != 0)
        return fail("cannot start Allegro",
                    allegro_error[0] ? allegro_error : "no X display could be opened");
    if (install_timer() != 0)
        return fail("cannot install the timer", allegro_error);
    if (install_keyboard() != 0)
        return fail("cannot install the keyboard", allegro_error);
    if (set_gfx_mode(GFX_AUTODETECT, width, height, 0, 0) != 0)
        return fail("cannot set a 320x240 8-bit graphics mode", allegro_error);

    BITMAP *next = create_system_bitmap(width, height);
    if (!next) {
        set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
        return fail("cannot create the board", "out of memory");
    }
    // Board cells outside a seed smaller than the screen start dead.
    clear_to_color(next, dead);

    // The library's BMP reader trusts the file's header; it gets only files it reads soundly.
    const char *seed = "life.bmp";
    BITMAP *current = bmpsafe(seed) ? load_bitmap(seed, nullptr) : nullptr;
    if (!current) {
        destroy_bitmap(next);
        return 1;
    }
    blit(current, next, 0, 0, 0, 0, width, height);

    // The screen always shows the generation the sweep is about to read.
    while (!keypressed()) {
        blit(next, screen, 0, 0, 0, 0, width, height);
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                pixelstate(current, next, x, y);
        blit(next, current, 0, 0, 0, 0, width, height);
        rest(1);
    }

    destroy_bitmap(current);
    destroy_bitmap(next);
    return 0;
}
END_OF_MAIN()
