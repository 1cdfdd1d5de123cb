// SPDX-License-Identifier: MIT
// How a run ends other than by a key: the ending signals, a close request, the X display lost.
#include "endings.h"

#include <stdio.h>
#include <unistd.h>

#include <allegro.h>

#ifdef ALLEGRO_WITH_XWINDOWS
#include <X11/Xlib.h>
#endif

// The signal by which the main thread tells the start-up thread to stop: a real-time one, which
// neither the library nor Xlib uses.
static const int handover = SIGRTMIN;

// Blocked from the first line, before any thread starts, the ending signals reach no handler in
// any thread (the library's own, for three of them, runs its code in signal context and can leave
// the desktop at 320x240); they are taken instead, by the start-up thread until the mode is set
// and by the main thread's checks from then on. One that life was started with ignored, as under
// nohup, stays out of the set and so ignored. handover is blocked with them, so that only the
// start-up thread's wait takes it.
sigset_t blockendingsignals()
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

// Ends the process by the ending signal's default action, from the thread that calls it.
static void diebysignal(int ending)
{
    signal(ending, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, ending);
    raise(ending);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
}

// The start-up thread: takes an ending signal and ends life by it at once, past the handlers that
// install_allegro puts in; or takes handover and returns.
static void *endatonce(void *endings)
{
    sigset_t waitfor = *static_cast<const sigset_t *>(endings);
    sigaddset(&waitfor, handover);
    int taken;
    if (sigwait(&waitfor, &taken) == 0 && taken != handover)
        diebysignal(taken);
    return nullptr;
}

int takeendingsatonce(const sigset_t &endings, pthread_t &starting)
{
    return pthread_create(&starting, nullptr, endatonce, const_cast<sigset_t *>(&endings));
}

// Not by cancelling the thread: glibc can act on a cancellation after sigwait has taken a signal,
// and the signal would be lost. handover goes to that thread alone, so an ending that comes
// meanwhile is either taken by it or left for the checks, where the mode is restored on the thread
// that set it.
void takeendingsatchecks(pthread_t starting)
{
    pthread_kill(starting, handover);
    pthread_join(starting, nullptr);
}

int takeending(const sigset_t &endings)
{
    const timespec now = {0, 0};
    const int ending = sigtimedwait(&endings, nullptr, &now);
    return ending > 0 ? ending : 0;
}

// Once the library has left the graphics mode, the signal that ended the run ends the process with
// its default action, so that whoever started life sees it killed by that signal.
int endbysignal(int ending)
{
    allegro_exit();
    diebysignal(ending);
    return 128 + ending; // a shell's status for it, should the action not end the process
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

void endonlostdisplay()
{
    signal(SIGPIPE, SIG_IGN);
#ifdef ALLEGRO_WITH_XWINDOWS
    // Xlib's own handler calls exit() on whichever thread meets the dead connection, and the
    // library's exit handler then tears the screen down under the main thread, or waits on the
    // server that has gone. The library sets none of its own, and this one holds for every display.
    XSetIOErrorHandler(lostdisplay);
#endif
}

// Called on the library's input thread when the window system asks the window to close. It puts
// an Escape in the key buffer, as that thread does for a key pressed, so that the loop ends on it
// as on a key.
void closerequested()
{
    simulate_keypress(KEY_ESC << 8 | 27);
}
