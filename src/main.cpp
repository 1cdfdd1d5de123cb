// SPDX-License-Identifier: MIT
// life: Conway's Game of Life, full screen, seeded from life.bmp, until a key is pressed.
//
// The tests hold, kill or signal the program by preloading libraries that interpose the calls it
// makes: load_bmp_pf and rest (tests/pace.c); set_close_button_callback and pthread_join
// (handover.c); install_keyboard, rest, destroy_bitmap and writev (killx.c); the opens and closes
// of life.bmp (seedrace.c). Renaming, moving or inlining one of these calls changes what those
// tests see.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include <allegro.h>

#include "board.h"
#include "display.h"
#include "endings.h"
#include "rule.h"
#include "seedcheck.h"
#include "seedload.h"

// Start-up failures get one line on stderr and status 1; a missing seed stays silent.
static int fail(const char *what, const char *why)
{
    fprintf(stderr, "life: %s: %s\n", what, why);
    return 1;
}

int main()
{
    const sigset_t endings = blockendingsignals();
    pthread_t starting;
    if (const int error = takeendingsatonce(endings, starting))
        return fail("cannot start a thread", strerror(error));
    watchconnection();
    namewindow();

    // On X, a display that cannot be opened fails here with an empty allegro_error.
    if (install_allegro(SYSTEM_AUTODETECT, &errno, atexit) != 0)
        return fail("cannot start Allegro",
                    allegro_error[0] ? allegro_error : "no X display could be opened");
    if (install_timer() != 0)
        return fail("cannot install the timer", allegro_error);
    if (install_keyboard() != 0)
        return fail("cannot install the keyboard", allegro_error);
    set_close_button_callback(closerequested);
    recordmode();

    if (const int error = takeendingsatchecks(starting, endings))
        return fail("cannot start a thread", strerror(error));
    if (set_gfx_mode(GFX_AUTODETECT, boardwidth, boardheight, 0, 0) != 0)
        return fail("cannot set a 320x240 8-bit graphics mode", allegro_error);
    watchwindow();
    if (const int ending = takeending(endings))
        return endbysignal(ending);

    BITMAP *next = create_system_bitmap(boardwidth, boardheight);
    if (!next) {
        set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
        return fail("cannot create the board", "out of memory");
    }
    // Board cells outside a seed smaller than the screen start dead.
    clear_to_color(next, dead);

    // The library's BMP reader trusts the file's header; it gets only bytes that it reads soundly,
    // the very bytes that were checked: the file is read once, so that one rewritten or replaced
    // meanwhile cannot slip past the check.
    busywithseed(true);
    std::vector<unsigned char> seed;
    BITMAP *current =
        readseed("life.bmp", seed).empty() && seedrefusal(seed.data(), seed.size()).empty()
            ? loadseed(seed.data(), seed.size())
            : nullptr;
    std::vector<unsigned char>().swap(seed);
    busywithseed(false);
    if (!current) {
        destroy_bitmap(next);
        return 1;
    }
    blit(current, next, 0, 0, 0, 0, boardwidth, boardheight);

    // The screen always shows the generation the sweep is about to read. A key, a close request,
    // an ending signal or a fault of the display (the window destroyed, a protocol error) stops it
    // at the next check.
    int ending = 0;
    const char *fault = nullptr;
    while (!keypressed() && !(ending = takeending(endings)) && !(fault = displayfault())) {
        blit(next, screen, 0, 0, 0, 0, boardwidth, boardheight);
        for (int y = 0; y < boardheight; y++)
            for (int x = 0; x < boardwidth; x++)
                pixelstate(current, next, x, y);
        blit(next, current, 0, 0, 0, 0, boardwidth, boardheight);
        rest(1);
    }

    destroy_bitmap(current);
    destroy_bitmap(next);
    if (ending)
        return endbysignal(ending);
    if (fault) {
        // The library gives the mode and the keyboard back; its errors on a window that has gone
        // are not noted again.
        allegro_exit();
        unwatch();
        fprintf(stderr, "life: %s\n", fault);
        return 1;
    }
    allegro_exit();
    unwatch();
    return 0;
}
END_OF_MAIN()
