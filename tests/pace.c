// SPDX-License-Identifier: MIT
/* Test-only pacing for life, preloaded into the real program: it holds the program before the seed
 * loads and after every pause of the loop, until the test says go on, so that the test can read the
 * screen and send keys at known points. LIFE_PACE_FD names the test's end of the channel.
 *
 * The program writes 'l' (before load_bmp_pf, the seed read and checked) or 'r' (after rest); the
 * test then sends 'q' to ask whether a key is waiting (answer: two bytes, keypressed() and the
 * number of keys held down) or 'g' to go on. A closed channel lets the program run free. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <allegro.h>

static int channel = -2;

static void hold(char where)
{
    if (channel == -2) {
        const char *fd = getenv("LIFE_PACE_FD");
        channel = fd ? atoi(fd) : -1;
    }
    if (channel < 0 || write(channel, &where, 1) != 1) {
        channel = -1;
        return;
    }
    for (;;) {
        char c;
        if (read(channel, &c, 1) != 1) {
            channel = -1;
            return;
        }
        if (c == 'g')
            return;
        if (c == 'q') {
            int down = 0;
            for (int i = 0; i < KEY_MAX; i++)
                down += key[i] != 0;
            unsigned char answer[2] = {keypressed() ? 1 : 0, (unsigned char)down};
            if (write(channel, answer, 2) != 2)
                channel = -1;
        }
    }
}

BITMAP *load_bmp_pf(PACKFILE *f, RGB *pal)
{
    BITMAP *(*real)(PACKFILE *, RGB *) = dlsym(RTLD_NEXT, "load_bmp_pf");
    hold('l');
    return real(f, pal);
}

void rest(unsigned int time)
{
    static void (*real)(unsigned int);
    if (!real)
        real = dlsym(RTLD_NEXT, "rest");
    real(time);

    /* Only the program's own pause is held, not the library's rests inside its calls. */
    Dl_info caller, library;
    if (dladdr(__builtin_return_address(0), &caller) && dladdr((void *)real, &library) &&
        caller.dli_fbase == library.dli_fbase)
        return;
    hold('r');
}
