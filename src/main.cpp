// SPDX-License-Identifier: MIT
// life: Conway's Game of Life, full screen, seeded from life.bmp, until a key is pressed.
#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "bmpsafe.h"
#include "board.h"
#include "rule.h"

#ifdef ALLEGRO_WITH_XWINDOWS
#include <X11/Xlib.h>
#endif

// Start-up failures get one line on stderr and status 1; a missing seed stays silent.
static int fail(const char *what, const char *why)
{
    fprintf(stderr, "life: %s: %s\n", what, why);
    return 1;
}

// The signal by which the main thread tells endatonce to stop: a real-time one, which neither the
// library nor Xlib uses.
static const int handover = SIGRTMIN;

// SIGHUP, SIGINT, SIGQUIT and SIGTERM end a run. Blocked from the first line, before any thread
// starts, they reach no handler in any thread (the library's own, for three of them, runs its code
// in signal context and can leave the desktop at 320x240); they are taken instead, by endatonce
// until the mode is set and by the main thread's checks from then on. One that life was started
// with ignored, as under nohup, stays out of the set and so ignored. handover is blocked with them,
// so that only endatonce's wait takes it.
static sigset_t blockendings()
{
    const int signals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
    sigset_t all, endings;
    sigemptyset(&all);
    sigemptyset(&endings);
    for (int s : signals) {
        struct sigaction was;
        sigaddset(&all, s);
        if (sigaction(s, nullptr, &was) == 0 && was.sa_handler != SIG_IGN)
            sigaddset(&endings, s);
    }
    sigaddset(&all, handover);
    sigprocmask(SIG_BLOCK, &all, nullptr);
    return endings;
}

#ifdef ALLEGRO_WITH_XWINDOWS
// Xlib calls this on whichever thread meets a broken connection to the server, the library's input
// thread as often as the main one. The mode went with the server, so there is nothing to restore,
// and nothing may wait on the dead connection: one line, and out without exit handlers.
[[noreturn]] static int lostdisplay(Display *dpy)
{
    dprintf(STDERR_FILENO, "life: lost the X display %s\n", DisplayString(dpy));
    _exit(1);
}
#endif

// Ends the process by the ending signal's default action, from the thread that calls it.
static void dieby(int ending)
{
    signal(ending, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, ending);
    raise(ending);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
}

// Until the mode is set there is nothing to restore, and a start-up call can wait for ever on a
// server that does not answer. Meanwhile this thread takes an ending signal and ends life by it at
// once, past the handlers that install_allegro puts in.
static void *endatonce(void *endings)
{
    sigset_t waitfor = *static_cast<const sigset_t *>(endings);
    sigaddset(&waitfor, handover);
    int taken;
    if (sigwait(&waitfor, &taken) == 0 && taken != handover)
        dieby(taken);
    return nullptr;
}

// Stops endatonce: from here an ending signal waits for the main thread's next check, so that the
// mode is restored on the thread that set it. Not by cancelling the thread: glibc can act on a
// cancellation after sigwait has taken a signal, and the signal would be lost. handover goes to
// that thread alone, so an ending that comes meanwhile is either taken by it or left for the
// checks.
static void endatchecks(pthread_t starting)
{
    pthread_kill(starting, handover);
    pthread_join(starting, nullptr);
}

// The ending signal that has come, taken without waiting, or 0.
static int endingcame(const sigset_t &endings)
{
    const timespec now = {0, 0};
    const int ending = sigtimedwait(&endings, nullptr, &now);
    return ending > 0 ? ending : 0;
}

// The library calls this on its input thread when the window system asks the window to close. It
// puts an Escape in the key buffer, as that thread does for a key pressed, so that the loop ends on
// it as on a key.
static void closerequested()
{
    simulate_keypress(KEY_ESC << 8 | 27);
}

// Once the library has left the graphics mode, the signal that ended the run ends the process with
// its default action, so that whoever started life sees it killed by that signal.
static int endas(int ending)
{
    allegro_exit();
    dieby(ending);
    return 128 + ending; // a shell's status for it, should the action not end the process
}

int main()
{
    const sigset_t endings = blockendings();
    pthread_t starting;
    if (const int error =
            pthread_create(&starting, nullptr, endatonce, const_cast<sigset_t *>(&endings)))
        return fail("cannot start a thread", strerror(error));
    // A write to a broken connection fails, and the handler below ends the run, rather than
    // SIGPIPE killing it.
    signal(SIGPIPE, SIG_IGN);
#ifdef ALLEGRO_WITH_XWINDOWS
    // Xlib's own handler calls exit() on whichever thread meets the dead connection, and the
    // library's exit handler then tears the screen down under the main thread, or waits on the
    // server that has gone. The library sets none of its own, and this one holds for every display.
    XSetIOErrorHandler(lostdisplay);
#endif

    // On X, a display that cannot be opened fails here with an empty allegro_error.
    if (install_allegro(SYSTEM_AUTODETECT, &errno, atexit) != 0)
        return fail("cannot start Allegro",
                    allegro_error[0] ? allegro_error : "no X display could be opened");
    if (install_timer() != 0)
        return fail("cannot install the timer", allegro_error);
    if (install_keyboard() != 0)
        return fail("cannot install the keyboard", allegro_error);
    set_close_button_callback(closerequested);

    endatchecks(starting);
    if (set_gfx_mode(GFX_AUTODETECT, boardwidth, boardheight, 0, 0) != 0)
        return fail("cannot set a 320x240 8-bit graphics mode", allegro_error);
    if (const int ending = endingcame(endings))
        return endas(ending);

    BITMAP *next = create_system_bitmap(boardwidth, boardheight);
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
    blit(current, next, 0, 0, 0, 0, boardwidth, boardheight);

    // The screen always shows the generation the sweep is about to read. A key, a close request or
    // an ending signal stops it at the next check.
    int ending = 0;
    while (!keypressed() && !(ending = endingcame(endings))) {
        blit(next, screen, 0, 0, 0, 0, boardwidth, boardheight);
        for (int y = 0; y < boardheight; y++)
            for (int x = 0; x < boardwidth; x++)
                pixelstate(current, next, x, y);
        blit(next, current, 0, 0, 0, 0, boardwidth, boardheight);
        rest(1);
    }

    destroy_bitmap(current);
    destroy_bitmap(next);
    return ending ? endas(ending) : 0;
}
END_OF_MAIN()
