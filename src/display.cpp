// SPDX-License-Identifier: MIT
// life's watch on its X display: its window destroyed, a protocol error, its connection closed or
// its server gone, the video mode it found; and the window's icon.
#include "display.h"

#include <signal.h>

#include <allegro.h>

#ifdef ALLEGRO_WITH_XWINDOWS
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <initializer_list>

// xalleg.h, the library's X state (its display and windows), brings Xlib in first.
#include <xalleg.h>

#include <X11/Xatom.h>
#include <X11/extensions/xf86vmode.h>

// The pulsar of the default seed at the sizes the desktop asks for, as _NET_WM_ICON holds them:
// width, height, then the rows of 0xAARRGGBB pixels; drawn by lifeicon at build time.
static const unsigned long icon[] = {
#include "lifeicon.inc"
};

// life's own connection: it sees the window's DestroyNotify (the library's input thread takes
// every event on the library's connection) and answers for the video mode. Used by the main
// thread alone.
static Display *own = nullptr;
static bool watching = false; // the window's events asked for on own

// The display's name, kept for the broken connection's handler, which may not ask the dead
// connection.
static char displayname[256];

// An atom that life's own connection makes on the server, named for this run alone: a server that
// knows it is the one life ran on, not another that took its display's number since.
static char mark[64];

// The video mode found before the mode was set, to switch back to through a new connection.
struct videomode {
    bool known;
    int dotclock;
    XF86VidModeModeLine line;
    int x, y; // the viewport
};
static videomode found = {};

// The first fault noted, for the loop's check; later ones (the library's teardown on a window
// that has gone) are not. noted: 0 none, 1 being written, 2 written.
static char fault[512];
static std::atomic<int> noted{0};

static void note(const char *what)
{
    int none = 0;
    if (noted.compare_exchange_strong(none, 1)) {
        snprintf(fault, sizeof fault, "%s", what);
        noted.store(2);
    }
}

// Whether Xlib's error is about life's window: one of the library's three, which go together.
static bool aboutwindow(const XErrorEvent *e)
{
    const XID id = e->resourceid;
    return id != None && (id == _xwin.window || id == _xwin.wm_window || id == _xwin.fs_window);
}

// Xlib calls this on whichever thread reads a protocol error, in place of its own handler, which
// prints and exits under the main thread. Noted only: the loop ends at its next check, as on a
// close request, and the main thread gives the mode back. An error on life's own connection
// before it watches the window is its probe of the video mode failing, and says nothing.
static int protocolerror(Display *dpy, XErrorEvent *e)
{
    if ((dpy == own && !watching) || noted.load() != 0)
        return 0;
    if (dpy == own || aboutwindow(e)) {
        note("lost the window: another client destroyed it");
        return 0;
    }
    char text[256] = "";
    XGetErrorText(dpy, e->error_code, text, sizeof text);
    char line[400];
    snprintf(line, sizeof line, "X protocol error: %s (request %d.%d)", text, e->request_code,
             e->minor_code);
    note(line);
    return 0;
}

// In a child: connects to the display again and switches its mode back to the one found, if it
// shows another. Status 0 when the server answered.
[[noreturn]] static void givebackmode()
{
    // Nothing of the child's reaches life's stderr, and a fault ends it quietly.
    const int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0)
        dup2(devnull, STDERR_FILENO);
    XSetIOErrorHandler([](Display *) -> int { _exit(1); });
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    Display *dpy = mark[0] ? XOpenDisplay(displayname) : nullptr;
    if (!dpy || XInternAtom(dpy, mark, True) == None)
        _exit(1);
    const int screen = DefaultScreen(dpy);
    int dotclock, count = 0;
    XF86VidModeModeLine now;
    XF86VidModeModeInfo **modes = nullptr;
    if (found.known && XF86VidModeGetModeLine(dpy, screen, &dotclock, &now) &&
        (now.hdisplay != found.line.hdisplay || now.vdisplay != found.line.vdisplay) &&
        XF86VidModeGetAllModeLines(dpy, screen, &count, &modes)) {
        for (int i = 0; i < count; i++) {
            const XF86VidModeModeInfo *m = modes[i];
            if (int(m->dotclock) == found.dotclock && m->hdisplay == found.line.hdisplay &&
                m->vdisplay == found.line.vdisplay && m->htotal == found.line.htotal &&
                m->vtotal == found.line.vtotal) {
                XF86VidModeLockModeSwitch(dpy, screen, False);
                XF86VidModeSwitchToMode(dpy, screen, modes[i]);
                XF86VidModeSetViewPort(dpy, screen, found.x, found.y);
                break;
            }
        }
        XFree(modes);
    }
    XSync(dpy, False);
    _exit(0);
}

// How long the child may take: XOpenDisplay waits for ever on a server that has stopped. A server
// that answers does so within milliseconds (under 15 ms in ending_test's runs, all of the end);
// 500 ms keeps the end within the second a user waits, on a machine many times slower.
constexpr long reconnectms = 500;

// Whether the server still answers, tried in a child given reconnectms: it then also gives the
// mode back.
static bool serveranswers()
{
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0)
        givebackmode();
    const timespec tick = {0, 5000000};
    int status = 0;
    pid_t done = 0;
    for (long waited = 0; (done = waitpid(child, &status, WNOHANG)) == 0 && waited < reconnectms;
         waited += 5)
        nanosleep(&tick, nullptr);
    if (done == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return false;
    }
    return done == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Xlib calls this on whichever thread meets a broken connection to the server, the library's input
// thread as often as the main one, and nothing may wait on the dead connection. A server that
// still answers had the connection closed (a window tool's XKillClient): the mode is given back
// through a new connection. One that does not has gone, and the mode with it. Then one line, and
// out without exit handlers.
[[noreturn]] static int connectionbroke(Display *dpy)
{
    // Before life's own connection, the name is the library's (read from the Display, no request).
    if (!displayname[0])
        snprintf(displayname, sizeof displayname, "%s", DisplayString(dpy));
    static std::atomic<bool> ending{false};
    if (ending.exchange(true))
        for (;;)
            pause(); // the first thread here ends the process
    if (serveranswers())
        dprintf(STDERR_FILENO, "life: the connection to the X display %s was closed\n",
                displayname);
    else
        dprintf(STDERR_FILENO, "life: lost the X display %s\n", displayname);
    _exit(1);
}

void watchconnection()
{
    signal(SIGPIPE, SIG_IGN);
    // Xlib's own handlers call exit() on whichever thread meets the fault, and the library's exit
    // handler then tears the screen down under the main thread, or waits on a server that has
    // gone. The library sets none of its own, and these hold for every display.
    XSetIOErrorHandler(connectionbroke);
    XSetErrorHandler(protocolerror);
}

void namewindow()
{
    xwin_set_window_name("life", "life");
}

void recordmode()
{
    if (!_xwin.display)
        return;
    snprintf(displayname, sizeof displayname, "%s", DisplayString(_xwin.display));
    own = XOpenDisplay(displayname);
    if (!own)
        return;
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    snprintf(mark, sizeof mark, "_LIFE_RUN_%d_%lld_%ld", int(getpid()),
             static_cast<long long>(now.tv_sec), now.tv_nsec);
    XInternAtom(own, mark, False);
    int event, error;
    const int screen = DefaultScreen(own);
    if (XF86VidModeQueryExtension(own, &event, &error) &&
        XF86VidModeGetModeLine(own, screen, &found.dotclock, &found.line) &&
        XF86VidModeGetViewPort(own, screen, &found.x, &found.y)) {
        if (found.line.privsize > 0)
            XFree(found.line.c_private);
        found.line.c_private = nullptr;
        found.known = true;
    }
    XSync(own, False);
}

void watchwindow()
{
    if (!own)
        return;
    watching = true;
    for (Window w : {_xwin.wm_window, _xwin.window})
        if (w != None)
            XSelectInput(own, w, StructureNotifyMask);
    if (_xwin.wm_window != None) {
        XChangeProperty(own, _xwin.wm_window, XInternAtom(own, "_NET_WM_ICON", False), XA_CARDINAL,
                        32, PropModeReplace, reinterpret_cast<const unsigned char *>(icon),
                        int(sizeof icon / sizeof icon[0]));
    }
    XFlush(own);
}

const char *displayfault()
{
    // Events only come on life's own connection once it watches; reading them never waits.
    while (own && watching && XPending(own)) {
        XEvent e;
        XNextEvent(own, &e);
        if (e.type == DestroyNotify)
            note("lost the window: another client destroyed it");
    }
    return noted.load() == 2 ? fault : nullptr;
}

void unwatch()
{
    if (own)
        XCloseDisplay(own);
    own = nullptr;
}

#else

void watchconnection()
{
    signal(SIGPIPE, SIG_IGN);
}

void namewindow() {}

void recordmode() {}

void watchwindow() {}

const char *displayfault()
{
    return nullptr;
}

void unwatch() {}

#endif
